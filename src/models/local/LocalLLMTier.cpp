/*
 * Picks the model size and maps it to its stored name, label and hub file. A valid stored choice
 * wins; otherwise physical memory decides. Nothing is cached, so a changed setting shows at the
 * next call.
 */
#include "models/local/LocalLLMTier.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace LocalLLMTiers {

QString rawValue(LocalLLMTier tier)
{
    switch (tier) {
    case LocalLLMTier::compact:
        return u"compact"_s;
    case LocalLLMTier::standard:
        return u"standard"_s;
    case LocalLLMTier::large:
        return u"large"_s;
    }
    return {};
}

std::optional<LocalLLMTier> fromRawValue(const QString &raw)
{
    // Compares against rawValue, so the stored names are spelled in one place and reading cannot
    // drift from writing.
    for (LocalLLMTier tier : all) {
        if (rawValue(tier) == raw)
            return tier;
    }
    return std::nullopt;
}

QString displayName(LocalLLMTier tier)
{
    switch (tier) {
    case LocalLLMTier::compact:
        return u"Qwen3.5 2B (4-bit)"_s;
    case LocalLLMTier::standard:
        return u"Qwen3 4B (4-bit)"_s;
    case LocalLLMTier::large:
        return u"Qwen3 8B (4-bit)"_s;
    }
    return {};
}

HubFile hubFile(LocalLLMTier tier)
{
    // The revision is the branch the files are fetched from; each download records the commit the
    // hub answered with, and every file is checked against the SHA-256 the hub publishes for it.
    switch (tier) {
    case LocalLLMTier::compact:
        return { u"unsloth/Qwen3.5-2B-GGUF"_s, u"main"_s, u"Qwen3.5-2B-Q4_K_M.gguf"_s };
    case LocalLLMTier::standard:
        return { u"Qwen/Qwen3-4B-GGUF"_s, u"main"_s, u"Qwen3-4B-Q4_K_M.gguf"_s };
    case LocalLLMTier::large:
        return { u"Qwen/Qwen3-8B-GGUF"_s, u"main"_s, u"Qwen3-8B-Q4_K_M.gguf"_s };
    }
    return {};
}

LocalLLMTier forPhysicalMemory(double bytes)
{
    const double gib = bytes / 1073741824.0;
    // The limits belong to the larger tier: exactly 12.0 gives standard and exactly 32.0 gives
    // large. A machine reporting 33285996544 bytes has 31.0 GiB and gets standard.
    if (gib < 12.0)
        return LocalLLMTier::compact;
    if (gib < 32.0)
        return LocalLLMTier::standard;
    return LocalLLMTier::large;
}

double physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 when it cannot tell; the 0.0 returned then leads forPhysicalMemory to the
    // compact tier.
    if (pages <= 0 || pageSize <= 0)
        return 0.0;
    // Converted before multiplying, so the product cannot overflow a long.
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

LocalLLMTier current(const Settings &settings, double memoryBytes)
{
    if (const auto chosen = Settings::convert<QString>(settings.storedValue(SettingsKeys::localLLMTier.name))) {
        // An unknown name, such as "Large" with a capital, is not an error: it falls through to
        // the choice by memory.
        if (const auto tier = fromRawValue(*chosen))
            return *tier;
    }
    return forPhysicalMemory(memoryBytes);
}

LocalLLMTier current()
{
    return current(Settings::shared(), physicalMemoryBytes());
}

} // namespace LocalLLMTiers
