// A tiny speech model written on the fly, so tests load and run the real speech runtime.
#pragma once

#include <QByteArray>

/// @brief Writes a CTC speech model in ONNX form for the runtime's NeMo CTC path, and its token list.
///
/// It hears nothing but loudness: when the mean of all its input features (log-mel energies) is
/// above `threshold`, every frame says "▁hello" first and "▁world" after, which the decoder
/// collapses to "hello world"; otherwise every frame is blank. Silence (log of the smallest energy,
/// about -15.9) stays far below the default, spoken words far above.
namespace TinyOnnxCtcModel {

/// The model's bytes (80 features a frame, no subsampling).
[[nodiscard]] QByteArray modelBytes(float threshold = 0.0f);
/// tokens.txt: "<blk> 0", "▁hello 1", "▁world 2".
[[nodiscard]] QByteArray tokensText();

} // namespace TinyOnnxCtcModel
