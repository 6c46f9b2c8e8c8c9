// The text an assistant turn shows: citation markers dropped, wikilinks that only trail a sentence or
// fill a line removed, the rest turned into their readable names; code is left exactly as written.
// Runs on every redraw, also while the answer streams, so half-written markers and links at the very
// end disappear too.
#pragma once

#include <QString>

namespace AssistantDisplayText {

/// Display text of an assistant turn. Total: never fails.
QString cleaned(const QString &text);

/// Cleans the prose between code blocks and spans; only the final piece may lose an unfinished link.
QString cleanOutsideCode(const QString &text);
QString cleanWikilinks(const QString &segment, bool isFinalSegment);
/// "[[target|alias]]" to the alias, "[[Note#Heading]]" to "Note › Heading".
QString renderWikilinks(const QString &text);

} // namespace AssistantDisplayText
