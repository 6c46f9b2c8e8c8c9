#include "conversation/TurnContext.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

std::optional<TurnContext::Source> TurnContext::source(const QString &toolName)
{
    static const QHash<QString, Source> sources {
        { u"search_email"_s, Source::mail },
        { u"read_email"_s, Source::mail },
        { u"list_calendar_events"_s, Source::calendar },
        { u"slack_search_messages"_s, Source::slack },
        { u"slack_read_channel"_s, Source::slack },
        { u"slack_read_thread"_s, Source::slack },
        { u"slack_list_channels"_s, Source::slack },
        { u"notion_search"_s, Source::notion },
        { u"notion_read_page"_s, Source::notion },
        { u"granola_query_meetings"_s, Source::granola },
        { u"granola_list_meeting_folders"_s, Source::granola },
        { u"granola_list_meetings"_s, Source::granola },
        { u"granola_get_meetings"_s, Source::granola },
        { u"granola_get_meeting_transcript"_s, Source::granola },
        { u"granola_get_account_info"_s, Source::granola },
        { u"linear_search_issues"_s, Source::linear },
        { u"linear_read_issue"_s, Source::linear },
        { u"linear_list_teams"_s, Source::linear },
        { u"linear_list_projects"_s, Source::linear },
        { u"list_pull_requests"_s, Source::github },
        { u"get_pull_request"_s, Source::github },
        { u"list_pull_request_comments"_s, Source::github },
        { u"list_recent_commits"_s, Source::github },
        { u"search_vault"_s, Source::notes },
        { u"read_note"_s, Source::notes },
        { u"list_todos"_s, Source::todos },
        { u"search_memory"_s, Source::memory },
        { u"search_brain"_s, Source::memory },
    };
    const auto found = sources.constFind(toolName);
    if (found == sources.cend())
        return std::nullopt;
    return *found;
}
