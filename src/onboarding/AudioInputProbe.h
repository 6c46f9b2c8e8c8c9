// The microphone probe of the permission checks, through the media layer.
#pragma once

namespace AudioInputProbe {

/// Installs the process-wide probe: an audio input is listed by the media layer. Call on the main thread.
void install();

/// Whether the media layer lists an audio input now.
[[nodiscard]] bool hasAudioInput();

} // namespace AudioInputProbe
