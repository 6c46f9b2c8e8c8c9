// The built-in commands the Commands & Mentions card lists.
#pragma once

#include "composer/ComposerVocabulary.h"

#include <QList>

namespace SettingsCommandList {

/// The slash commands in their declared order that the composer offers now; "gmail" is never
/// listed (mail is reached by mention).
[[nodiscard]] QList<SlashCommand> listed(const SlashCommands::Availability &availability);

} // namespace SettingsCommandList
