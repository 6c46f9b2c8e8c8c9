/*
 * Maps the name of a tool to the short line a user reads while it runs. It is a single lookup in a
 * fixed table with a fallback, so it needs no setup, has no failure result and gives the same text
 * for the same name on every call.
 */
#include "conversation/ToolProgressLabels.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

QString toolProgressLabel(const QString &toolName)
{
    // Built once, on the first call, and only read after that; C++ makes the initialization of a
    // local static thread-safe. The keys must equal the tool names letter for letter. A renamed
    // tool raises no error here but silently falls back to the general label, so change its key
    // along with it. The reading tools are also keyed by name in TurnContext::sourceForTool, which
    // needs the same change. Keep each key unique, since a later duplicate would replace the
    // earlier label.
    static const QHash<QString, QString> labels {
        { u"list_calendar_events"_s, u"Checking your calendar…"_s },
        { u"create_calendar_event"_s, u"Adding to your calendar…"_s },
        { u"update_calendar_event"_s, u"Updating the event…"_s },
        { u"delete_calendar_event"_s, u"Removing the event…"_s },
        { u"send_email"_s, u"Preparing an email…"_s },
        { u"search_email"_s, u"Searching your email…"_s },
        { u"read_email"_s, u"Reading an email…"_s },
        { u"list_pull_requests"_s, u"Checking your pull requests…"_s },
        { u"get_pull_request"_s, u"Reading the pull request…"_s },
        { u"list_pull_request_comments"_s, u"Reading review comments…"_s },
        { u"list_recent_commits"_s, u"Checking recent commits…"_s },
        { u"search_vault"_s, u"Searching your notes…"_s },
        { u"read_note"_s, u"Reading a note…"_s },
        { u"save_note"_s, u"Drafting a note…"_s },
        { u"slack_list_channels"_s, u"Looking at your Slack channels…"_s },
        { u"slack_search_messages"_s, u"Searching Slack…"_s },
        { u"slack_read_channel"_s, u"Reading the channel…"_s },
        { u"slack_read_thread"_s, u"Reading the thread…"_s },
        { u"slack_post_message"_s, u"Preparing a Slack message…"_s },
        { u"notion_search"_s, u"Searching Notion…"_s },
        { u"notion_read_page"_s, u"Reading the Notion page…"_s },
        { u"notion_create_page"_s, u"Creating a Notion page…"_s },
        { u"notion_append_to_page"_s, u"Adding to the Notion page…"_s },
        { u"granola_query_meetings"_s, u"Looking across Granola meetings…"_s },
        { u"granola_list_meeting_folders"_s, u"Listing Granola meeting folders…"_s },
        { u"granola_list_meetings"_s, u"Finding Granola meetings…"_s },
        { u"granola_get_meetings"_s, u"Reading Granola meeting notes…"_s },
        { u"granola_get_meeting_transcript"_s, u"Reading the Granola transcript…"_s },
        { u"granola_get_account_info"_s, u"Checking the connected Granola account…"_s },
        { u"linear_search_issues"_s, u"Searching Linear…"_s },
        { u"linear_read_issue"_s, u"Reading the Linear issue…"_s },
        { u"linear_create_issue"_s, u"Drafting a Linear issue…"_s },
        { u"linear_comment_on_issue"_s, u"Drafting a Linear comment…"_s },
        { u"linear_update_issue"_s, u"Preparing a Linear update…"_s },
        { u"linear_list_teams"_s, u"Checking your Linear teams…"_s },
        { u"linear_list_projects"_s, u"Checking your Linear projects…"_s },
        { u"add_todo"_s, u"Adding to your list…"_s },
        { u"list_todos"_s, u"Checking your list…"_s },
        { u"complete_todo"_s, u"Ticking it off…"_s },
        { u"organize_note"_s, u"Filing a note…"_s },
        { u"list_workspaces"_s, u"Checking your workspaces…"_s },
        { u"move_notes"_s, u"Moving notes…"_s },
        { u"create_vault"_s, u"Working out where that would go…"_s },
        { u"delete_folder"_s, u"Checking what's in that folder…"_s },
        { u"review_inbox"_s, u"Opening your inbox…"_s },
        { u"block_source"_s, u"Updating what gets saved…"_s },
        { u"related_notes"_s, u"Finding related notes…"_s },
        { u"explain_note"_s, u"Checking where a note came from…"_s },
        { u"search_context"_s, u"Searching your sources…"_s },
    };
    // The lookup with a default does not insert the missing name, so unknown names never grow the
    // table. For example, "read_note" gives "Reading a note…", while "Read_Note" has no entry and
    // gives "Working…".
    return labels.value(toolName, u"Working…"_s);
}
