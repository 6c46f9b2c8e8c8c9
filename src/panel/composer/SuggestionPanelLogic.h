// The suggestion panel under the bar: its height, the highlighted row that the keyboard and the
// pointer move, and what picking a row does to the query.
#pragma once

#include "composer/ComposerVocabulary.h"
#include "panel/composer/SpotlightViewLogic.h"

#include <limits>

namespace SuggestionPanelLogic {

inline constexpr double maxHeight = 372;

/// The source chooser: 52 per row + 64; the command palette: 54 per row + 52 + 28 per group + 8;
/// at most 372 either way.
[[nodiscard]] double suggestionPanelHeight(bool isSourceChooser, int rowCount, int groupCount);
/// A row's position in `rows` by its id; 0 when it is not there.
[[nodiscard]] int rowPosition(const QString &rowId, const QList<SlashSuggestion> &rows);
/// A pointer hover over the row at `position` (none: the hover ended). The highlight follows the
/// pointer only once it has moved more than half a point since the last report.
void hover(SuggestionHighlight &highlight, std::optional<std::pair<double, double>> pointer, int position);
/// Whether a change of the highlight to `index` scrolls the list to it: keyboard moves inside the list only.
[[nodiscard]] bool scrollsToHighlight(const SuggestionHighlight &highlight, int index, int rowCount);

/// @brief What picking a row does.
struct Pick {
    enum class Action {
        nothing, ///< a reasoning row while a reply streams
        setReasoning, ///< set `reasoning`, clear the query
        rewriteQuery, ///< the query becomes `query` (arms a command or skill, or inserts a mention)
        rewriteAndRoute, ///< the query becomes `query`, then the slash router runs it
    };
    Action action = Action::nothing;
    QString query;
    qsizetype cursor = 0; ///< where the cursor stands in `query` after a rewrite
    ReasoningChoice reasoning = ReasoningChoice::automatic;
    bool focusesComposer = false;
};
/// The pick of `row` with the composer's cursor at `cursor` (past the end: at the end); the highlight
/// goes back to the first row and the keyboard either way.
[[nodiscard]] Pick pick(const SlashSuggestion &row, const QString &query, bool isStreaming,
    SuggestionHighlight &highlight, qsizetype cursor = std::numeric_limits<qsizetype>::max());

} // namespace SuggestionPanelLogic
