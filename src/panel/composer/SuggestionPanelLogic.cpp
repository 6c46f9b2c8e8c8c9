#include "panel/composer/SuggestionPanelLogic.h"

#include "panel/composer/ComposerQueryLogic.h"

#include <algorithm>
#include <cmath>

namespace SuggestionPanelLogic {

double suggestionPanelHeight(bool isSourceChooser, int rowCount, int groupCount)
{
    const double h = isSourceChooser ? 52.0 * rowCount + 52 + 12 : 54.0 * rowCount + 52 + 28.0 * groupCount + 8;
    return std::min(h, maxHeight);
}

int rowPosition(const QString &rowId, const QList<SlashSuggestion> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id() == rowId)
            return i;
    }
    return 0;
}

void hover(SuggestionHighlight &highlight, std::optional<std::pair<double, double>> pointer, int position)
{
    if (!pointer)
        return;
    if (const auto &last = highlight.lastPointerLocation) {
        const bool moved
            = std::abs(last->first - pointer->first) > 0.5 || std::abs(last->second - pointer->second) > 0.5;
        if (moved && highlight.index != position) {
            highlight.source = SuggestionHighlight::Source::pointer;
            highlight.index = position;
        }
    }
    highlight.lastPointerLocation = pointer;
}

bool scrollsToHighlight(const SuggestionHighlight &highlight, int index, int rowCount)
{
    return highlight.source == SuggestionHighlight::Source::keyboard && index >= 0 && index < rowCount;
}

Pick pick(const SlashSuggestion &row, const QString &query, bool isStreaming, SuggestionHighlight &highlight,
    qsizetype cursor)
{
    using K = SlashSuggestion::Kind;
    using A = Pick::Action;
    highlight = SuggestionHighlight {};
    Pick out;
    out.focusesComposer = true;
    switch (row.kind) {
    case K::reasoning:
        if (isStreaming)
            return Pick {};
        out.action = A::setReasoning;
        out.reasoning = row.reasoning;
        break;
    case K::mention:
        out.action = A::rewriteQuery;
    {
        const ComposerQueryLogic::Edit edit = ComposerQueryLogic::insertingMentionAt(query, row.mention, cursor);
        out.query = edit.text;
        out.cursor = edit.cursor;
        break;
    }
    case K::command:
        // A command typed in full whose argument is optional opens on the pick, as one without.
        if (SlashCommands::runsWithoutArgument(row.command)
            || (SlashCommands::opensWithoutArgument(row.command)
                && query.trimmed().compare(SlashCommands::typedText(row.command), Qt::CaseInsensitive) == 0)) {
            out.action = A::rewriteAndRoute;
            out.query = u'/' + SlashCommands::keyword(row.command);
        } else {
            out.action = A::rewriteQuery;
            out.query = u'/' + SlashCommands::keyword(row.command) + u' ';
        }
        break;
    case K::zuzLink:
        out.action = A::rewriteAndRoute;
        out.query = u'/' + SlashSuggestions::commandSlug(row.zuzLink.name.toLower());
        break;
    case K::copilot:
        out.action = A::rewriteAndRoute;
        out.query = u'/' + SlashSuggestions::commandSlug(row.copilot.name.toLower());
        break;
    case K::skill:
        out.action = A::rewriteQuery;
        out.query = u'/' + SlashSuggestions::commandSlug(row.skill.name.toLower()) + u' ';
        break;
    }
    if (row.kind != K::mention)
        out.cursor = out.query.size();
    return out;
}

} // namespace SuggestionPanelLogic
