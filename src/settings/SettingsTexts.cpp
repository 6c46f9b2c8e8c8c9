/*
 * Words the settings window's texts from the values passed in, using fixed literals and keeping no
 * state, so a caller has to ask again whenever a count, name or tier changes. In OnDeviceModels a
 * stored override and the memory size are resolved to a tier by LocalLLMTiers, effectiveTier
 * combines the two, and tierNote compares that outcome with the automatic pick. The offer text
 * takes its figure from downloadSizeGB, so the number shown follows the table there.
 */
#include "settings/SettingsTexts.h"

#include "account/AccountTexts.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString SettingsTexts::searchSummary(int count, const QString &query)
{
    if (count <= 0)
        return u"Nothing matches \u201C"_s + query + u"\u201D"_s;
    // The query is joined on rather than filled into a placeholder, so a typed "%1" stays as it
    // is.
    return QString::number(count) + (count == 1 ? u" result"_s : u" results"_s) + u" for \u201C"_s + query
        + u"\u201D \u00B7 Return opens the first"_s;
}

QString SettingsTexts::noResultsTitle(const QString &query)
{
    return u"No settings match \u201C"_s + query + u"\u201D"_s;
}

QString SettingsTexts::versionText(const QString &version, const QString &build)
{
    // The two fallbacks work separately: an empty version with build "7" reads "Version 1.0 (7)".
    return u"Version "_s + (version.isEmpty() ? u"1.0"_s : version) + u" ("_s + (build.isEmpty() ? u"1"_s : build)
        + u")"_s;
}

QString SettingsTexts::connectedServiceCount(int count)
{
    if (count <= 0)
        return u"None connected"_s;
    return QString::number(count) + u" connected"_s;
}

QString SettingsTexts::clearMemoriesMessage(int count)
{
    return u"Quorvel will forget all "_s + QString::number(count) + (count == 1 ? u" thing"_s : u" things"_s)
        + u" it has learned about you on this computer. This cannot be undone."_s;
}

QString SettingsTexts::accountName(const QString &displayName, const QString &email)
{
    if (!displayName.isEmpty())
        return displayName;
    if (!email.isEmpty())
        return email;
    return u"Your account"_s;
}

QString SettingsTexts::wipePartialFailure()
{
    return u"Everything on this computer was deleted, but some conversations in your synced folder couldn't be "
           u"reached. Quorvel will finish removing them the next time it starts \u2014 or press the button again now."_s;
}

QString SettingsTexts::keySaveFailure()
{
    // Borrows the account texts' constant, so a rejected key is worded the same in both places.
    return AccountTexts::keyNotStored;
}

QString SettingsTexts::teamKeyHelp()
{
    return u"Your team's key is in use. A key saved here counts only when the team has none."_s;
}

double OnDeviceModels::downloadSizeGB(LocalLLMTier tier)
{
    switch (tier) {
    case LocalLLMTier::compact:
        return 1.75;
    case LocalLLMTier::standard:
        return 2.3;
    case LocalLLMTier::large:
        return 4.6;
    }
    // Reached only by a value outside the three enumerators. With no default label, the compiler
    // can warn when a new tier lacks a size.
    return 0;
}

LocalLLMTier OnDeviceModels::effectiveTier(const QString &tierOverride, double memoryBytes)
{
    // An override that names no tier falls back to the automatic one. The argument of value_or is
    // evaluated either way, so the memory lookup also runs when the override wins.
    return LocalLLMTiers::fromRawValue(tierOverride).value_or(LocalLLMTiers::forPhysicalMemory(memoryBytes));
}

QString OnDeviceModels::tierNote(const QString &tierOverride, double memoryBytes)
{
    const LocalLLMTier automatic = LocalLLMTiers::forPhysicalMemory(memoryBytes);
    // Counts in units of 2^30 bytes and rounds to the nearest whole number, so 15.6 units of
    // usable memory read as 16 GB.
    const QString gigabytes = QString::number(qint64(std::llround(memoryBytes / double(1ULL << 30))));
    if (tierOverride.isEmpty()) {
        return u"Automatic picked "_s + LocalLLMTiers::displayName(automatic) + u" for this computer's "_s + gigabytes
            + u" GB of memory."_s;
    }
    // Compares enumerator values, so LocalLLMTier has to list its tiers from smallest to largest.
    // An equal or smaller choice, or an override that names no tier, gets the text below.
    if (int(effectiveTier(tierOverride, memoryBytes)) > int(automatic)) {
        return u"Larger than the "_s + LocalLLMTiers::displayName(automatic) + u" recommended for "_s + gigabytes
            + u" GB. It will work, but expect Quorvel to hold more memory while a background job runs."_s;
    }
    return u"Changing this downloads the new model the next time a background job runs. The previous one stays on "
           u"disk until you remove on-device processing."_s;
}

QString OnDeviceModels::llmOfferText(LocalLLMTier tier)
{
    // The size is rounded to one decimal: 1.75 shows as 1.8, while 2.3 and 4.6 show unchanged.
    return u"Run the quiet background work \u2014 extracting what to remember, summarizing long chats, tidying "
           u"dictation \u2014 on this computer instead of in the cloud. It also reads the screen suggestion, so the "
           u"offer names what's actually in front of you. Your conversations stay local. About "_s
        + QString::asprintf("%.1f", downloadSizeGB(tier))
        + u" GB to download. Chat itself keeps using the model you pick."_s;
}

QString OnDeviceModels::llmInstalledText(LocalLLMTier tier)
{
    return LocalLLMTiers::displayName(tier)
        + u" is handling memory extraction, summaries, dictation cleanup, and screen suggestions on this computer."_s;
}

QString OnDeviceModels::percentText(double fraction)
{
    // Cuts off instead of rounding: 0.999 becomes 99.9 and then 99, where rounding would show 100%
    // before the end.
    return QString::number(qint64(std::trunc(fraction * 100.0))) + u"%"_s;
}

QString OnDeviceModels::dictationInstalledText()
{
    return u"Parakeet TDT 0.6B is handling dictation \u2014 offline, and more accurate than the cloud model it "
           u"replaced."_s;
}

QString OnDeviceModels::dictationOfferText()
{
    return u"Transcribe with Parakeet TDT 0.6B on this computer instead of sending audio to a provider. About 470 MB "
           u"download once; dictation then runs offline."_s;
}

bool OnDeviceModels::showsTierSection(bool llmInstalled, const QString &tierOverride)
{
    // A stored override keeps the section visible without an installed model, so the choice can
    // still be seen and changed.
    return llmInstalled || !tierOverride.isEmpty();
}
