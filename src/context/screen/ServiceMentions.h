// Whether a request names one of the connected services: each service's own test of the request's
// words. Pure functions of the text, safe on any thread.
#pragma once

#include <QtCore/QString>

#include <set>

enum class GoogleToolArea { calendar, mail };

namespace GoogleToolLogic {
/// The Google areas the request asks about, by fixed phrase lists (substrings of the lower-cased
/// text); empty when none.
[[nodiscard]] std::set<GoogleToolArea> requestedAreas(const QString &text);
/// True when the request asks about the user's own calendar, not only about a meeting or an event:
/// a calendar phrase that is personal by itself ("calendar", "am i free", "my week", "lunch with"),
/// or a bare calendar word ("meeting", "event", "schedule") beside the user's own words ("my", "i",
/// "me", "we", "our"). The notes that tell the user to connect Google follow this, not every phrase.
[[nodiscard]] bool asksAboutOwnCalendar(const QString &text);
} // namespace GoogleToolLogic

namespace TodoLogic {
/// True when the request is about the to-do list: one of its stock phrases, or the word "todo" or
/// "todos".
[[nodiscard]] bool mentionsTodoList(const QString &text);
} // namespace TodoLogic

namespace SlackToolLogic {
/// True for a Slack phrase, the words "slack", "dm", "dms", "dming", or a channel-like "#name".
[[nodiscard]] bool mentionsSlack(const QString &text);
} // namespace SlackToolLogic

namespace NotionToolLogic {
/// Notion's web host and the host of the sites it publishes; a text holding one is a link.
inline constexpr QLatin1StringView webHost { "notion.so" };
inline constexpr QLatin1StringView siteHost { "notion.site" };
/// True for a link on Notion's hosts or the word "notion" (whole).
[[nodiscard]] bool mentionsNotion(const QString &text);
} // namespace NotionToolLogic

namespace GranolaToolLogic {
/// True for the Granola web domain, the words "granola", "transcript" or "transcripts", or the
/// phrases "meeting notes", "call notes" and "meeting summary".
[[nodiscard]] bool mentionsMeetings(const QString &text);
} // namespace GranolaToolLogic

namespace GitHubToolLogic {
/// True when the request asks about GitHub work: pull requests, builds, commits and the like, or
/// "#" followed by digits.
[[nodiscard]] bool looksLikeGitHubRequest(const QString &text);
} // namespace GitHubToolLogic

namespace LinearToolLogic {
/// True for a link on Linear's host, an issue identifier such as ENG-123, or the word "linear"
/// beside a tracker word ("issue", "backlog", ...).
[[nodiscard]] bool mentionsLinear(const QString &text);
} // namespace LinearToolLogic
