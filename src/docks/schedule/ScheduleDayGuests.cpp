// How the schedule dock names guests and finds an event's call: names made from addresses, the
// guest summary, the invitation line and the join link (conference data or a meeting link).
#include "docks/schedule/ScheduleDayLogic.h"

#include "base/text/TextHelpers.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace ScheduleDayLogic {

namespace {

// The public hosts of the video-meeting services whose links count as calls: Google Meet, Zoom,
// Microsoft Teams (business and consumer), Whereby, Jitsi Meet and Webex.
const std::array<QString, 7> &meetingHosts()
{
    static const std::array<QString, 7> hosts { u"meet.google.com"_s, u"zoom.us"_s, u"teams.microsoft.com"_s,
        u"teams.live.com"_s, u"whereby.com"_s, u"meet.jit.si"_s, u"webex.com"_s };
    return hosts;
}

bool isMeetingHost(const QString &host)
{
    const QString lower = host.toLower();
    // The added dot limits the suffix test to real subdomains: a subdomain of zoom.us matches, but
    // notzoom.us doesn't.
    return std::any_of(meetingHosts().begin(), meetingHosts().end(),
        [&](const QString &entry) { return lower == entry || lower.endsWith(u'.' + entry); });
}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s);
}

} // namespace

// Makes a readable name from the part before the @, without its plus tag: "sales.team+eu" becomes
// "Sales Team". When no name can be made, the whole trimmed address is returned.
QString nameFromEmail(const QString &address)
{
    const QString trimmed = trimmedOfSpacesAndTabs(address);
    const QStringList atPieces = trimmed.split(u'@', Qt::SkipEmptyParts);
    if (atPieces.isEmpty())
        return trimmed;
    QString local = atPieces.front();
    const QStringList tagPieces = local.split(u'+', Qt::SkipEmptyParts);
    if (!tagPieces.isEmpty())
        local = tagPieces.front();
    static const QRegularExpression separators(u"[._-]"_s);
    QStringList pieces = local.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return trimmed;
    for (QString &piece : pieces) {
        // One piece without a letter rules out the name, so "team.42" shows the full address
        // instead of "Team 42".
        if (!std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetter(); }))
            return trimmed;
        // Only the first letter changes; capitals further on stay as written.
        piece = piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(u' ');
}

QString displayName(const GoogleToolLogic::Attendee &attendee)
{
    if (attendee.displayName) {
        const QString name = trimmedOfSpacesAndTabs(*attendee.displayName);
        // A name of blanks alone counts as missing and falls back to the address.
        if (!name.isEmpty())
            return name;
    }
    return nameFromEmail(attendee.email);
}

// Joins the names of everyone but the user, or returns nothing if no one else is listed. With a
// limit of 3, five names give the first three "and 2 others", and four give "and 1 other".
std::optional<QString> guestSummary(const CalendarEvent &event, int limit)
{
    QStringList names;
    for (const auto &attendee : event.attendees) {
        if (!attendee.isSelf)
            names.append(displayName(attendee));
    }
    if (names.isEmpty())
        return std::nullopt;
    if (names.size() > limit) {
        const qsizetype rest = names.size() - limit;
        // The arg call applies to the literal alone, so a percent sign in a guest's name is left
        // as it is.
        return names.mid(0, limit).join(u", "_s) + u" and %1 other"_s.arg(rest) + (rest == 1 ? QString() : u"s"_s);
    }
    return names.join(u", "_s);
}

std::optional<QString> invitedByLine(const CalendarEvent &event)
{
    if (!GoogleToolLogic::selfAttendee(event))
        return std::nullopt;
    const auto organizer = GoogleToolLogic::organizerAttendee(event);
    if (!organizer)
        return std::nullopt;
    return u"Invited by "_s + displayName(*organizer);
}

bool hasGuests(const CalendarEvent &event)
{
    // Rooms and other resources don't count. It takes two people, since a single attendee may be
    // just the user.
    return std::count_if(event.attendees.begin(), event.attendees.end(), [](const auto &a) { return !a.isResource; }) > 1;
}

bool isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s);
}

QList<QUrl> detectLinks(const QString &text)
{
    static const QRegularExpression pattern(uR"((?:\b[A-Za-z][A-Za-z0-9+.\-]*://|\bwww\.)[^\s<>"]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = u".,;:!?'\")]}"_s;
    QList<QUrl> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString found = it.next().captured(0);
        // Punctuation is stripped repeatedly, since a link closing a bracketed sentence can end in
        // ")." and must lose both characters.
        while (!found.isEmpty() && trailing.contains(found.back()))
            found.chop(1);
        // Without a scheme QUrl would read the text as a path with no host, and the check below
        // would drop it.
        if (found.startsWith(u"www."_s, Qt::CaseInsensitive))
            found.prepend(u"http://"_s);
        const QUrl url(found, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            links.append(url);
    }
    return links;
}

// The first matching link in text order wins; links to other hosts are passed over.
std::optional<QUrl> meetingLink(const QString &text)
{
    for (const QUrl &url : detectLinks(text)) {
        // Only a web link is ever opened, so only a web link counts as the call.
        if (isWebLink(url) && isMeetingHost(url.host()))
            return url;
    }
    return std::nullopt;
}

// Looks in order of reliability: the event's own conference link, then the location, then the
// description. Each step that yields nothing falls through to the next.
std::optional<QUrl> joinURL(const CalendarEvent &event)
{
    if (event.conferenceURL) {
        const QString text = event.conferenceURL->trimmed();
        const QUrl url(text, QUrl::StrictMode);
        // A conference link may be on any host, unlike links found in text, but it must be http or
        // https; a phone link, for example, is passed over.
        if (!text.isEmpty() && isWebLink(url))
            return url;
    }
    if (event.location && !event.location->isEmpty()) {
        if (auto link = meetingLink(*event.location))
            return link;
    }
    if (event.description && !event.description->isEmpty()) {
        if (auto link = meetingLink(*event.description))
            return link;
    }
    return std::nullopt;
}

} // namespace ScheduleDayLogic
