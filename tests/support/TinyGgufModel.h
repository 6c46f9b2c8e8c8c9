// A tiny language model written on the fly, so tests load and run a real model.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// @brief Writes a one-layer llama-architecture model in GGUF form (byte-level tokenizer plus the
/// given pieces, random attention and feed-forward weights).
///
/// Its attention and feed-forward outputs are zeroed, so each next token depends on the last one
/// only: asked anything, its likeliest answer is `script`'s pieces in order, then end of text
/// (`loop`: the pieces again and again, for timing). The chat template is a ChatML one.
namespace TinyGgufModel {

struct Spec {
    QStringList script; ///< distinct pieces, at most 15
    bool loop = false;
    QByteArray chatTemplate = "{% for message in messages %}{{'<|im_start|>' + message['role'] + '\\n' + "
                              "message['content'] + '<|im_end|>\\n'}}{% endfor %}"
                              "{% if add_generation_prompt %}{{'<|im_start|>assistant\\n'}}{% endif %}";
    quint32 seed = 1;
    quint32 contextLength = 2048; ///< the trained context the model reports
};

/// Whether this build has llama.cpp (without it there is no writer and nothing to run).
[[nodiscard]] bool available();

/// The model file's bytes; empty when the writer failed.
[[nodiscard]] QByteArray bytes(const Spec &spec);

} // namespace TinyGgufModel
