// The three sizes of the on-device language model and how one is chosen.
#pragma once

#include <QString>

#include <array>
#include <optional>

class Settings;

/// @brief A size of the on-device model. Raw values are stored in "localLLMTier".
enum class LocalLLMTier { compact, standard, large };

namespace LocalLLMTiers {

/// Every tier, smallest first.
inline constexpr std::array<LocalLLMTier, 3> all { LocalLLMTier::compact, LocalLLMTier::standard, LocalLLMTier::large };

/// "compact", "standard", "large".
[[nodiscard]] QString rawValue(LocalLLMTier tier);
/// The tier whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
[[nodiscard]] std::optional<LocalLLMTier> fromRawValue(const QString &raw);
/// The label the settings show, e.g. "Qwen3 4B (4-bit)".
[[nodiscard]] QString displayName(LocalLLMTier tier);

/// Where a tier's weights live on the model hub: a repository, the revision pinned for it and the
/// 4-bit GGUF file taken from it.
struct HubFile {
    QString repositoryID;
    QString revision;
    QString fileName;
};
[[nodiscard]] HubFile hubFile(LocalLLMTier tier);

/// The tier a machine with this much physical memory gets: below 12 GiB compact, below 32 GiB
/// standard, else large (GiB with a fractional part).
[[nodiscard]] LocalLLMTier forPhysicalMemory(double bytes);
/// This machine's physical memory in bytes.
[[nodiscard]] double physicalMemoryBytes();

/// The tier in force: the one named in "localLLMTier" when it names one, else the one for
/// `memoryBytes`.
[[nodiscard]] LocalLLMTier current(const Settings &settings, double memoryBytes);
/// The tier in force now, from the shared settings and this machine's memory; read anew each call.
[[nodiscard]] LocalLLMTier current();

} // namespace LocalLLMTiers
