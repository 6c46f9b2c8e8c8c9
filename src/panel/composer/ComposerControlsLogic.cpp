/*
 * Computes what the composer's controls display and permit, from the model menu to the command
 * palette's headings. Each function derives its result from its arguments without keeping state,
 * so callers must ask again after a change. The model menu reaches routing and data rules through
 * callbacks in its inputs, and the mention and slash texts lean on the composer vocabulary for
 * tokens, hints and subtitles.
 */
#include "panel/composer/ComposerControlsLogic.h"

#include "models/ModelRouting.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace ModelMenuLogic {

QString googleBlockedNotice() { return googleDataModelNotice(); }

bool isGoogleBlocked(AIModel model, const Inputs &inputs)
{
    // A missing callback counts as "may not receive", so a conversation holding Google data blocks
    // every model until the callback is set. Without such data the callback is not consulted.
    return inputs.conversationHoldsGoogleData && !(inputs.takesGoogleData && inputs.takesGoogleData(model));
}

Row row(AIModel model, const Inputs &inputs)
{
    const bool blocked = isGoogleBlocked(model, inputs);
    // An unset callback means no route, which leaves the row disabled.
    const bool routed = inputs.hasRoute && inputs.hasRoute(model);
    Row r;
    r.model = model;
    const QString name = model.displayName();
    // The order sets which reason the label names when several apply: unavailable, then blocked,
    // then selected, then missing key. The checkmark is set only in the third branch, so a
    // selected model that is blocked loses it, and while Auto is on no row is checked.
    if (model == AIModel::claudeFable)
        r.label = name + u" (Unavailable)"_s;
    else if (blocked)
        r.label = name + u" (No Gmail/Calendar)"_s;
    else if (!inputs.autoModelEnabled && inputs.selectedModel == model) {
        r.label = name;
        r.checked = true;
    } else if (!routed)
        r.label = name + u" (Add key)"_s;
    else
        r.label = name;
    // Enabling is worked out apart from the label: a selected model without a route keeps its
    // plain name and checkmark but cannot be chosen.
    r.enabled = model != AIModel::claudeFable && routed && !blocked;
    if (blocked)
        r.tooltip = googleBlockedNotice();
    return r;
}

QList<Row> rows(const Inputs &inputs)
{
    QList<Row> result;
    for (const AIModel model : AIModel::allCases())
        result << row(model, inputs);
    return result;
}

QString menuLabel(const Inputs &inputs)
{
    return inputs.autoModelEnabled ? u"Auto"_s : inputs.selectedModel.shortName();
}

QString menuTooltip(bool autoModelEnabled)
{
    return autoModelEnabled ? u"Auto \u2014 picks the best model per question"_s : u"Model"_s;
}

} // namespace ModelMenuLogic

namespace ToolButtonLogic {

bool webSearchCovered(bool autoModelEnabled, AIModel selected, bool webSearchEnabled)
{
    // A Sonar model picked by hand counts as searching even with the web switch off; under Auto
    // the selected model is ignored and only the switch matters.
    if (!autoModelEnabled && selected.isSonar())
        return true;
    return webSearchEnabled && (autoModelEnabled || selected.searchesWebOnRequest());
}

State attach(bool isStreaming, bool canAttachMore, bool hasDocuments, int loadingDocumentCount)
{
    // The fields are enabled, busy, active, in that order. Loading documents turn on the spinner
    // but do not disable the button, so more can be attached meanwhile.
    return { !isStreaming && canAttachMore, loadingDocumentCount >= 1, hasDocuments };
}

State capture(bool isStreaming, bool canAttachMore, bool isCapturing, bool hasScreenCapture)
{
    // Unlike attaching, a running capture also disables its own button, so a second one cannot be
    // started from it.
    return { !isStreaming && canAttachMore && !isCapturing, isCapturing, hasScreenCapture };
}

State web(bool isStreaming, bool autoModelEnabled, AIModel selected, bool webSearchEnabled)
{
    // Streaming blocks clicks but leaves the glyph's brightness alone, so the button still shows
    // whether search is covered.
    return { (autoModelEnabled || selected.searchesWebOnRequest()) && !isStreaming, false,
        webSearchCovered(autoModelEnabled, selected, webSearchEnabled) };
}

State expand(bool isStreaming) { return { !isStreaming, false, false }; }

} // namespace ToolButtonLogic

namespace HeaderLogic {

QString historyTooltip(bool showingHistory)
{
    return showingHistory ? u"Back to conversation"_s : u"Conversation history"_s;
}

QString pinTooltip(bool isPinned) { return isPinned ? u"Unpin window"_s : u"Pin window on screen"_s; }

QString pinTitle(bool isPinned) { return isPinned ? u"Unpin"_s : u"Pin"_s; }

QString settingsTitle(bool updateAvailable)
{
    return updateAvailable ? u"Settings \u00b7 Update available"_s : u"Settings"_s;
}

} // namespace HeaderLogic

namespace ChipLogic {

QString displayName(MentionSource source)
{
    switch (source) {
    case MentionSource::gmail:
        return u"Gmail"_s;
    case MentionSource::calendar:
        return u"Calendar"_s;
    case MentionSource::todos:
        return u"To-dos"_s;
    case MentionSource::obsidian:
        return u"Obsidian"_s;
    case MentionSource::notion:
        return u"Notion"_s;
    case MentionSource::granola:
        return u"Granola"_s;
    case MentionSource::slack:
        return u"Slack"_s;
    case MentionSource::linear:
        return u"Linear"_s;
    case MentionSource::memory:
        return u"Memory"_s;
    }
    return {};
}

SourcesChip sourcesChip(const QList<MentionSource> &mentioned)
{
    SourcesChip chip;
    // Three sources or fewer are shown in full. Five become the first three plus "+2", with the
    // trailing padding reduced from 7 to 6.
    chip.shown = mentioned.size() >= 4 ? mentioned.first(3) : mentioned;
    if (chip.shown.size() < mentioned.size()) {
        chip.count = u"+"_s + QString::number(mentioned.size() - chip.shown.size());
        chip.trailingPadding = 6;
    }
    // The names come from the full list, so the tooltip and accessibility label also tell the
    // sources hidden behind "+N".
    QStringList names;
    for (const MentionSource source : mentioned)
        names << displayName(source);
    const QString joined = names.join(u", "_s);
    chip.tooltip = u"Sources for this message: "_s + joined;
    chip.accessibilityLabel = u"Sources attached to this message: "_s + joined;
    return chip;
}

QString commandTooltip(SlashCommand command)
{
    return SlashCommands::subtitle(command) + u". Press Delete on an empty prompt to remove it."_s;
}

} // namespace ChipLogic

namespace SuggestionTextLogic {

namespace {

QString matchCount(int rowCount, const QString &tail)
{
    return QString::number(rowCount) + u' ' + (rowCount == 1 ? u"match"_s : u"matches"_s) + tail;
}

} // namespace

QString chooserSubtitle(const QString &query, int rowCount)
{
    const QList<MentionSources::Token> tokens = MentionSources::tokens(query);
    // Only a last token that runs to the end of the query counts as still being typed. With "gm"
    // as that token and 2 rows the line reads "2 matches for @gm"; otherwise the general prompt is
    // returned.
    const QString typed = !tokens.isEmpty() && tokens.last().reachesEnd ? tokens.last().text : QString();
    if (typed.isEmpty())
        return u"Choose where Quorvel should look for this message"_s;
    return matchCount(rowCount, u" for @"_s + typed);
}

QString paletteSubtitle(const QString &query, int rowCount)
{
    // The first character is dropped unchecked, so the query is expected to start with the slash.
    // "/su" with 1 row gives "1 match for /su"; "/" alone or an empty query gives the general
    // prompt.
    const QString rest = query.mid(1);
    if (rest.isEmpty())
        return u"Choose an action, link, or skill"_s;
    return matchCount(rowCount, u" for /"_s + rest);
}

QString chooserTooltip(MentionSource source, const ComposerAvailability &availability)
{
    // The hint takes precedence, so a source that cannot be used explains why instead of offering
    // to be added.
    if (const auto hint = MentionSources::unavailableHint(source, availability))
        return *hint;
    return u"Add "_s + MentionSources::token(source) + u" to this message"_s;
}

QString groupTitle(SlashSuggestion::Kind kind)
{
    using K = SlashSuggestion::Kind;
    switch (kind) {
    case K::mention:
        return u"Sources"_s;
    case K::reasoning:
        return u"Reasoning effort"_s;
    case K::command:
        return u"Quorvel actions"_s;
    case K::zuzLink:
        return u"Zuz Links"_s;
    case K::copilot:
        return u"Dedorav"_s;
    case K::skill:
        return u"Skills"_s;
    }
    return {};
}

QString badge(SlashSuggestion::Kind kind)
{
    using K = SlashSuggestion::Kind;
    switch (kind) {
    case K::mention:
        return u"SOURCE"_s;
    case K::reasoning:
        return u"EFFORT"_s;
    case K::command:
        return u"ACTION"_s;
    case K::zuzLink:
        return u"OPEN"_s;
    case K::copilot:
        return u"FLOAT"_s;
    case K::skill:
        return u"SKILL"_s;
    }
    return {};
}

QList<Group> groups(const QList<SlashSuggestion> &rows)
{
    using K = SlashSuggestion::Kind;
    QList<Group> result;
    // This list sets the order of the headings, and a kind left out of it gets none. Each kind
    // scans all rows once: for skill, mention, skill the result is mention (count 1, first index
    // 1), then skill (count 2, first index 0).
    for (const K kind : { K::mention, K::reasoning, K::command, K::zuzLink, K::copilot, K::skill }) {
        // -1 marks "no row found yet", since 0 is a valid position.
        Group group { kind, 0, -1 };
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).kind != kind)
                continue;
            if (group.firstIndex < 0)
                group.firstIndex = int(i);
            ++group.count;
        }
        // Dropping empty groups also keeps the -1 marker from reaching callers. The rows
        // themselves are not reordered, so a group is one unbroken run from its first index only
        // if the caller's list is already sorted by kind.
        if (group.count > 0)
            result << group;
    }
    return result;
}

} // namespace SuggestionTextLogic
