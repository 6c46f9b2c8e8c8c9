// What the row under an answer shows of the sources a turn read: chips, the open panel's lines, the
// spelling line, and each source's mark and tint.
#pragma once

#include "conversation/TurnContext.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace TurnContextRowLogic {

/// The panel lists this many items; the rest are counted in one line.
inline constexpr int shownItemLimit = 6;

/// "Nothing found" without items, else the count and the source's noun ("1 email", "3 events").
[[nodiscard]] QString itemSummary(TurnContext::Source source, int count);
/// The corrections of all contexts in order, each (typed, meant) pair once (compared exactly).
[[nodiscard]] QList<QuerySpelling::Replacement> uniqueCorrections(const QList<TurnContext> &contexts);
/// The colour of a source's chip, panel and symbol tile.
[[nodiscard]] QColor tint(TurnContext::Source source);
/// The chip's tooltip: the activities one per line, else "Read from " and the source title.
[[nodiscard]] QString chipTooltip(const TurnContext &context);
/// The panel header's subtitle: the last activity, else "Matched your question".
[[nodiscard]] QString panelSubtitle(const TurnContext &context);
/// The activity lines under the header: with no items and two or more activities, all but the last.
[[nodiscard]] QStringList panelActivityLines(const TurnContext &context);
/// "+N more" when more than the shown items exist, else empty.
[[nodiscard]] QString moreItemsText(int itemCount);
/// The item's address when it may be opened (http, https, mailto, the vault's scheme).
[[nodiscard]] std::optional<QUrl> openableUrl(const TurnContext::Item &item);
/// "Open “title”" for an openable item, else the title.
[[nodiscard]] QString itemTooltip(const TurnContext::Item &item);
/// "Spelling corrected: " and "typed searched as meant" per correction, joined by ", ".
[[nodiscard]] QString spellingAccessibilityLabel(const QList<QuerySpelling::Replacement> &corrections);
/// The source open after a chip of `source` is activated while `expanded` is open.
[[nodiscard]] std::optional<TurnContext::Source> toggled(
    std::optional<TurnContext::Source> expanded, TurnContext::Source source);

/// The row for QML: { contexts: [ { source, title, logoAsset, symbol, tint, tooltip,
/// accessibilityLabel, summary, count, subtitle, activityLines, moreText, items: [ { id, title,
/// detail, url ("" when not openable), tooltip } ] } ], corrections: [ { typed, meant } ],
/// spellingLabel }.
[[nodiscard]] QVariantMap describe(const QList<TurnContext> &contexts);

} // namespace TurnContextRowLogic
