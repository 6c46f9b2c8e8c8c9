#include "models/ToolActivityText.h"

#include "conversation/TurnContext.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;

QString joinedList(const QStringList &items)
{
    if (items.isEmpty())
        return {};
    if (items.size() == 1)
        return items.first();
    return items.mid(0, items.size() - 1).join(u", "_s) % u" and "_s % items.last();
}

std::optional<QString> sourceLabel(const QString &toolName)
{
    const std::optional<TurnContext::Source> source = TurnContext::sourceForTool(toolName);
    if (!source)
        return std::nullopt;
    switch (*source) {
    case TurnContext::Source::mail:
        return u"Mail"_s;
    case TurnContext::Source::calendar:
        return u"Calendar"_s;
    case TurnContext::Source::slack:
        return u"Slack"_s;
    case TurnContext::Source::notion:
        return u"Notion"_s;
    case TurnContext::Source::granola:
        return u"Granola"_s;
    case TurnContext::Source::linear:
        return u"Linear"_s;
    case TurnContext::Source::github:
        return u"GitHub"_s;
    case TurnContext::Source::notes:
        return u"notes"_s;
    case TurnContext::Source::todos:
        return u"to-dos"_s;
    case TurnContext::Source::memory:
        return u"memory"_s;
    }
    return std::nullopt;
}

std::optional<QString> activityText(const QStringList &toolNames)
{
    if (toolNames.size() < 2)
        return std::nullopt;
    QStringList labels;
    for (const QString &name : toolNames) {
        const std::optional<QString> label = sourceLabel(name);
        if (label && !labels.contains(*label))
            labels.append(*label);
    }
    if (labels.isEmpty())
        return u"Checking "_s % QString::number(toolNames.size()) % u" sources…"_s;
    return u"Checking "_s % joinedList(labels) % u"…"_s;
}

ToolCallSplit splitReadOnlyToolCalls(const QList<ToolCallRequest> &calls)
{
    static const QSet<QString> readOnly {
        u"list_calendar_events"_s, u"search_email"_s, u"read_email"_s, // Google
        u"list_pull_requests"_s, u"get_pull_request"_s, u"list_pull_request_comments"_s,
        u"list_recent_commits"_s, // GitHub
        u"search_vault"_s, u"read_note"_s, // vault
        u"slack_list_channels"_s, u"slack_search_messages"_s, u"slack_read_channel"_s, u"slack_read_thread"_s,
        u"notion_search"_s, u"notion_read_page"_s, // Notion
        u"linear_search_issues"_s, u"linear_read_issue"_s, u"linear_list_teams"_s, u"linear_list_projects"_s,
        u"list_todos"_s, // to-dos
        u"list_workspaces"_s, u"review_inbox"_s, u"related_notes"_s, u"explain_note"_s, // workspaces
        u"search_context"_s, u"search_brain"_s, // context and second brain
    };
    ToolCallSplit split;
    for (int position = 0; position < calls.size(); ++position) {
        const ToolCallRequest &call = calls.at(position);
        (readOnly.contains(call.name) ? split.readOnly : split.others).append({ position, call });
    }
    return split;
}
