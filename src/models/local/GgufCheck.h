// A reading of a GGUF file's structure before llama.cpp sees it: llama.cpp trusts parts of a
// model file (its tokenizer arrays among them) and aborts the process on some damaged files.
#pragma once

#include <QString>

#include <optional>

namespace GgufCheck {

/// What is wrong with the GGUF file at `path`, as a short label for the log ("file cut short in
/// the tensor table"); nothing when the file is sound.
///
/// Checks the magic and version, that the key-value pairs and the tensor table lie inside the file,
/// that there is at least one tensor, that every tensor's shape and type are valid and its data
/// lies inside the file, and that the tokenizer's lists are consistent: a non-empty token list of
/// distinct texts, with scores and token types (when present) of the same length. Blocking; reads
/// the header and metadata only (through a memory mapping), not the weights.
[[nodiscard]] std::optional<QString> problem(const QString &path);

} // namespace GgufCheck
