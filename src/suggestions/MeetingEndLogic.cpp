/*
 * Turns microphone polls into finished calls and words the offer that follows one. The tracker
 * gathers polls into a session and hands out a closed one as a value; that value is matched
 * against calendar events, and the call with its match, if there is one, becomes the prompt and
 * notification texts. The tracker's own fields are the sole state that changes between calls, so
 * polls must be fed to it in time order.
 */
#include "suggestions/MeetingEndLogic.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace MeetingEndLogic {

std::optional<EndedCall> SessionTracker::update(const QSet<QString> &activeApps, const QDateTime &now)
{
    // An active poll extends the session, so a pause shorter than the quiet limit stays inside one
    // call. The set of applications grows over the whole session, even if one of them stops
    // recording earlier.
    if (!activeApps.isEmpty()) {
        if (!startedAt)
            startedAt = now;
        lastActiveAt = now;
        apps.unite(activeApps);
        return std::nullopt;
    }
    if (isIdle())
        return std::nullopt;
    // With polls ten seconds apart and the last activity at second 100, the quiet polls at 110 and
    // 120 keep the session open and the one at 130 closes it.
    if (lastActiveAt->secsTo(now) < quietSeconds)
        return std::nullopt;
    // The call is copied out before the reset, and the reset comes before the length test, so a
    // session too short to report is cleared as well and cannot leak its start time into the next
    // one.
    const EndedCall call { *startedAt, *lastActiveAt, apps };
    *this = SessionTracker();
    if (call.start.secsTo(call.end) >= minimumCallSeconds)
        return call;
    return std::nullopt;
}

const QStringList &callAppMarkers()
{
    static const QStringList markers { u"zoom"_s, u"teams"_s, u"slack"_s, u"webex"_s, u"facetime"_s,
        u"avconferenced"_s, u"granola"_s, u"whatsapp"_s, u"telegram"_s, u"signal-desktop"_s, u"skype"_s,
        u"gotomeeting"_s, u"ringcentral"_s, u"dialpad"_s, u"aircall"_s, u"amazon-chime"_s, u"chrome"_s, u"safari"_s,
        u"webkit"_s, u"firefox"_s, u"edgemac"_s, u"thebrowser"_s, u"brave"_s, u"vivaldi"_s, u"opera"_s,
        // The browsers of this platform that carry none of the names above.
        u"chromium"_s, u"microsoft-edge"_s, u"msedge"_s, u"epiphany"_s };
    return markers;
}

bool isCallApp(const QString &identifier)
{
    const QString lower = identifier.toLower();
    // Markers match anywhere in the identifier, so "com.google.chrome" counts through "chrome".
    // The markers must stay lower-case, since the identifier is lowered before the comparison.
    for (const QString &marker : callAppMarkers()) {
        if (lower.contains(marker))
            return true;
    }
    return false;
}

std::optional<CalendarCandidate> bestMatch(const EndedCall &call, const QList<CalendarCandidate> &among)
{
    std::optional<CalendarCandidate> best;
    qint64 bestOverlap = 0;
    for (const CalendarCandidate &candidate : among) {
        // An all-day event would cover the whole call and beat the real meeting.
        if (candidate.allDay)
            continue;
        const QDateTime from = std::max(call.start, candidate.start);
        const QDateTime to = std::min(call.end, candidate.end);
        // The overlap runs from the later start to the earlier end and is negative when the two do
        // not meet. For a call from 10:05 to 10:35, an event from 10:00 to 10:15 scores 10 minutes
        // and one from 10:15 to 11:00 scores 20, so the second wins.
        const qint64 overlap = from.msecsTo(to);
        if (overlap > 0 && (!best || overlap > bestOverlap)) {
            best = candidate;
            bestOverlap = overlap;
        }
    }
    return best;
}

Request request(const EndedCall &call, const std::optional<CalendarCandidate> &event, const QTimeZone &zone,
    const QLocale &locale)
{
    const auto time = [&](const QDateTime &at) { return locale.toString(at.toTimeZone(zone).time(), QLocale::ShortFormat); };
    // Rounds to the nearest minute, halves upwards: 200 seconds show as 3 min, 210 as 4. The floor
    // of 1 keeps a very short call from reading as "0 min".
    const double minutes = std::round(double(call.start.msecsTo(call.end)) / 60000.0);
    const qint64 shown = minutes <= 1 ? 1 : qint64(minutes);
    const QString timeRange
        = u"from "_s + time(call.start) + u" to "_s + time(call.end) + u" ("_s + QString::number(shown) + u" min)"_s;

    // A blank title counts as no title, but the guests of such an event are still named.
    const QString title = event ? event->title.trimmed() : QString();
    const QStringList guests = event ? event->guests : QStringList();
    QString subject = title.isEmpty() ? u"My call"_s : u"My call \""_s + title + u'"';
    if (!guests.isEmpty())
        subject += u" with "_s + guests.mid(0, maxGuests).join(u", "_s);

    // Starts with a space and "today." because it is appended straight after the time range to
    // finish that sentence.
    static const QString closing = u" today.\n\nRead my Granola meeting notes for it: find the most recent meeting in "
        u"Granola that matches this call and read it. Granola can take a minute or two to finish the notes after a call "
        u"\u2014 if the notes are missing but a transcript tool is available, work from the transcript. If you can't "
        u"find the meeting at all, say so plainly \u2014 don't guess at what was said.\n\nI'm a sales / business "
        u"development rep. From the notes, plan exactly what I should do in the next hour:\n1. Recap in 2\u20133 "
        u"lines: who they are, the pain or goal they described, where the deal stands.\n2. Commitments: everything I "
        u"or they promised, each with an owner and a due date.\n3. Next steps in priority order \u2014 the follow-up "
        u"email, the next meeting to book, what to log in the CRM (stage, next step, objections, "
        u"budget/timeline/decision-makers if mentioned), and anyone to loop in.\n4. Draft the follow-up email: short, "
        u"specific to what they actually said, one clear ask. Leave it for me to review \u2014 do not send it.\n\nThen "
        u"add my own action items to my to-do list with due dates."_s;

    Request offer;
    offer.prompt = subject + u" just ended \u2014 it ran "_s + timeRange + closing;
    offer.displayText = title.isEmpty() ? u"Plan follow-ups from my last call"_s
                                        : u"Plan follow-ups from \""_s + title + u'"';
    offer.notificationTitle = title.isEmpty() ? u"Your call ended"_s : u"\""_s + title + u"\" ended"_s;
    offer.notificationBody = u"Plan follow-ups from your Granola notes \u2014 recap, next steps, and a draft email."_s;
    return offer;
}

} // namespace MeetingEndLogic
