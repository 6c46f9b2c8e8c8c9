// The schedule dock's edits: the event editor's draft, drags on the spine, and the writes with
// their one guard, which counts the writes in flight.
#include "docks/ui/ScheduleDockModel.h"

#include "docks/schedule/ScheduleStore.h"

#include "base/text/Graphemes.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
using GoogleToolLogic::CalendarEvent;

namespace {

// Lengths in minutes, offered by durationChoices() in this order. A draft may have another length,
// for example one made by a drag.
constexpr std::array<int, 9> durationMenu { 15, 30, 45, 60, 90, 120, 180, 240, 480 };

// Counted with Graphemes::count, not in UTF-16 units. Exactly 2000 is still within the limit; 2001
// sets notesOver.
constexpr qsizetype notesLimit = 2000;
// Up to 1599 the counter text is empty; at 1600 it reads "1600 / 2000".
constexpr qsizetype notesCounterFrom = 1600;

// The form in which guest addresses are compared: case and outer spaces make no difference.
QString guestKey(const QString &address)
{
    return address.trimmed().toLower();
}

} // namespace

// Runs one store write as a task and hands the outcome to done: no value means success, a string
// is the message to show. The count goes up and changed() is emitted before the task starts, so
// the view already shows the work when the write begins.
void ScheduleDockModel::runWrite(std::function<QCoro::Task<std::optional<QString>>()> write,
    std::function<void(ScheduleDockModel &, const std::optional<QString> &)> done)
{
    ++m_writesInFlight;
    Q_EMIT changed();
    // The model may be gone when the write returns; the result is then dropped without touching
    // it.
    QPointer<ScheduleDockModel> self(this);
    // Handles of finished writes are cleared here, at the next write, so the list does not grow
    // with every edit.
    std::erase_if(m_writes, [](const TaskHandle &h) { return !h.isRunning(); });
    m_writes.push_back(TaskHandle::start(
        [self, write = std::move(write), done = std::move(done)](std::stop_token) -> QCoro::Task<void> {
            const std::optional<QString> failure = co_await write();
            if (!self)
                co_return;
            // A count, not a flag: another write still in flight keeps the guard up.
            --self->m_writesInFlight;
            // Runs after the count has dropped and before changed(), so the view sees the end of
            // the write and its outcome in one update.
            done(*self, failure);
            Q_EMIT self->changed();
        }));
}

// --- The selection panel's writes -------------------------------------------------------------

void ScheduleDockModel::askToDelete()
{
    // Nothing is deleted yet. The id only records which event the question is about; keepEvent()
    // clears it, and deleteSelected() starts the write.
    if (const auto event = selectedEvent()) {
        m_pendingDeleteID = event->id;
        Q_EMIT changed();
    }
}

void ScheduleDockModel::keepEvent()
{
    m_pendingDeleteID.clear();
    Q_EMIT changed();
}

void ScheduleDockModel::deleteSelected()
{
    const auto event = selectedEvent();
    if (!event || isWorking())
        return;
    ScheduleStore *store = &m_store;
    // The id is copied into the write, so its target stays the same if the selection moves while
    // it runs.
    runWrite([store, id = event->id] { return store->deleteEvent(id); },
        [](ScheduleDockModel &model, const std::optional<QString> &failure) {
            // Cleared on failure too, so another attempt starts with the question again. The
            // selection is given up only on success.
            model.m_pendingDeleteID.clear();
            if (failure) {
                model.m_actionError = *failure;
            } else {
                model.m_selectedID.clear();
                model.m_actionError.clear();
            }
        });
}

void ScheduleDockModel::respondToSelected(const QString &reply)
{
    const auto event = selectedEvent();
    const auto parsed = GoogleToolLogic::replyFromName(reply);
    // A reply name that does not parse is ignored, as is an answer given while a write is in
    // flight.
    if (!event || !parsed || isWorking())
        return;
    // The answer already on the event is not sent a second time.
    if (const auto self = GoogleToolLogic::selfAttendee(*event); self && self->reply == *parsed)
        return;
    m_actionError.clear();
    ScheduleStore *store = &m_store;
    runWrite([store, event = *event, answer = *parsed] { return store->respond(event, answer); },
        [](ScheduleDockModel &model, const std::optional<QString> &failure) { model.m_actionError = failure.value_or(QString()); });
}

void ScheduleDockModel::editSelected()
{
    const auto event = selectedEvent();
    if (!event)
        return;
    m_actionError.clear();
    m_pendingDeleteID.clear();
    // The draft is a copy, so edits do not touch the shown event until save(), which picks update
    // over create by the draft's eventID.
    m_draft = ScheduleDayLogic::Draft::fromEvent(*event, m_store.zone());
    m_didAttemptSave = false;
    m_guestProblem.clear();
    Q_EMIT changed();
}

// --- The editor -------------------------------------------------------------------------------

void ScheduleDockModel::beginDraft(double startMinute, int durationMinutes)
{
    resetForDayChange();
    const QTimeZone zone = m_store.zone();
    ScheduleDayLogic::Draft draft = ScheduleDayLogic::Draft::forDay(m_store.day(), m_store.now(), zone);
    // Keeps the length between 5 minutes and a full day; a duration of 0 becomes 5.
    draft.durationMinutes = std::clamp<qint64>(durationMinutes, 5, 1440);
    // A negative or non-finite minute means that no start was chosen, and the draft keeps the one
    // forDay() gave it.
    if (startMinute >= 0 && std::isfinite(startMinute)) {
        // Pulls the start back so that the event ends by minute 1440: 60 minutes from 1430 start
        // at 1380 instead, and a full-day length starts at 0.
        const double s = std::max(std::min(startMinute, 1440.0 - double(draft.durationMinutes)), 0.0);
        draft.start = ScheduleDockLayout::dateOfMinute(s, window(), zone);
    }
    m_draft = draft;
    m_didAttemptSave = false;
    m_guestProblem.clear();
    Q_EMIT changed();
}

void ScheduleDockModel::cancelEditing()
{
    m_draft.reset();
    m_actionError.clear();
    Q_EMIT changed();
}

void ScheduleDockModel::setDraftTitle(const QString &title)
{
    // Equal text emits nothing, so a field that writes back the value it has just been given does
    // not set off another round of updates.
    if (m_draft && m_draft->title != title) {
        m_draft->title = title;
        Q_EMIT changed();
    }
}

void ScheduleDockModel::setDraftAllDay(bool allDay)
{
    if (m_draft && m_draft->isAllDay != allDay) {
        m_draft->isAllDay = allDay; // start and duration stay for the way back
        Q_EMIT changed();
    }
}

bool ScheduleDockModel::setDraftDate(const QString &text)
{
    // Only the form that editor() gives out as dateText is accepted. On false the draft is
    // unchanged.
    const QDate date = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
    if (!m_draft || !date.isValid())
        return false;
    const QTimeZone zone = m_store.zone();
    // The time of day is read in the store's zone and kept: moving a 09:30 start to another date
    // leaves it at 09:30 there.
    const QTime time = m_draft->start.toTimeZone(zone).time();
    const QDateTime start = ScheduleDayLogic::wallClock(date, time, zone);
    if (!start.isValid())
        return false;
    m_draft->start = start;
    Q_EMIT changed();
    return true;
}

bool ScheduleDockModel::setDraftTime(const QString &text)
{
    if (!m_draft)
        return false;
    QTime time;
    // The first format that fits wins: "14:05", "2:05 PM", "2:05PM" and "2 PM" match the four in
    // turn. The text is upper-cased first, so "2 pm" is read like "2 PM".
    for (const QString &format : { u"H:mm"_s, u"h:mm AP"_s, u"h:mmAP"_s, u"h AP"_s }) {
        time = QTime::fromString(text.trimmed().toUpper(), format);
        if (time.isValid())
            break;
    }
    if (!time.isValid())
        return false;
    const QTimeZone zone = m_store.zone();
    const QDateTime start = ScheduleDayLogic::wallClock(m_draft->start.toTimeZone(zone).date(), time, zone);
    if (!start.isValid())
        return false;
    m_draft->start = start;
    Q_EMIT changed();
    return true;
}

void ScheduleDockModel::setDraftDuration(int minutes)
{
    if (m_draft) {
        m_draft->durationMinutes = minutes;
        Q_EMIT changed();
    }
}

void ScheduleDockModel::setDraftLocation(const QString &location)
{
    if (m_draft && m_draft->location != location) {
        m_draft->location = location;
        Q_EMIT changed();
    }
}

void ScheduleDockModel::setDraftNotes(const QString &notes)
{
    if (m_draft && m_draft->notes != notes) {
        m_draft->notes = notes;
        Q_EMIT changed();
    }
}

void ScheduleDockModel::setDraftAddsMeet(bool on)
{
    if (m_draft && m_draft->addsGoogleMeet != on) {
        m_draft->addsGoogleMeet = on;
        Q_EMIT changed();
    }
}

bool ScheduleDockModel::commitGuests(const QString &text)
{
    if (!m_draft)
        return false;
    // An empty entry counts as accepted and removes an old complaint, so submit() can pass a blank
    // guest field.
    if (text.trimmed().isEmpty()) {
        if (!m_guestProblem.isEmpty()) {
            m_guestProblem.clear();
            Q_EMIT changed();
        }
        return true;
    }
    // Guests are added to a copy, so a refused entry leaves the draft's list as it was, whatever
    // addGuests did before it found the problem.
    ScheduleDayLogic::Draft copy = *m_draft;
    if (const auto problem = ScheduleDayLogic::addGuests(text, copy)) {
        m_guestProblem = *problem;
        Q_EMIT changed();
        return false;
    }
    m_draft = copy;
    m_guestProblem.clear();
    Q_EMIT changed();
    return true;
}

// Commits what stands before the last comma or semicolon and returns what should stay in the
// field. "first, sec" commits "first" and returns " sec"; if "first" is refused, the whole text
// comes back for correction.
QString ScheduleDockModel::splitGuestEntry(const QString &text)
{
    const qsizetype cut = std::max(text.lastIndexOf(u','), text.lastIndexOf(u';'));
    if (cut < 0)
        return text;
    const QString head = text.left(cut);
    // A blank head, as in ",abc", is skipped and the separator dropped, which leaves "abc".
    if (!head.trimmed().isEmpty() && !commitGuests(head))
        return text;
    return text.mid(cut + 1);
}

void ScheduleDockModel::removeGuest(const QString &address)
{
    if (!m_draft)
        return;
    const QString key = guestKey(address);
    // Removes each entry with the same key, also one that differs only in case or outer spaces.
    m_draft->attendees.removeIf([&](const QString &entry) { return guestKey(entry) == key; });
    m_guestProblem.clear();
    Q_EMIT changed();
}

std::optional<QString> ScheduleDockModel::visibleProblem() const
{
    if (!m_draft)
        return std::nullopt;
    auto problem = ScheduleDayLogic::validationMessage(*m_draft, m_store.now(), m_store.zone());
    // While the title is blank, any problem is held back until the first save attempt, so a newly
    // opened editor does not greet the user with a complaint.
    if (problem && m_draft->title.trimmed().isEmpty() && !m_didAttemptSave)
        return std::nullopt;
    return problem;
}

// The result says whether the guest entry was taken, not whether the event was saved: it is also
// true when validation stops the save.
bool ScheduleDockModel::submit(const QString &guestEntry)
{
    if (!m_draft)
        return false;
    // Set before the checks, so that visibleProblem() stops holding back, even when the guest
    // entry is refused.
    m_didAttemptSave = true;
    if (!commitGuests(guestEntry)) {
        Q_EMIT changed();
        return false;
    }
    // The message is not stored here; editor() works it out again through visibleProblem() after
    // changed().
    if (ScheduleDayLogic::validationMessage(*m_draft, m_store.now(), m_store.zone())) {
        Q_EMIT changed();
        return true;
    }
    save(*m_draft);
    return true;
}

// Taken by value and copied into the write, so later changes to the open draft do not reach a save
// in progress.
void ScheduleDockModel::save(ScheduleDayLogic::Draft draft)
{
    if (isWorking())
        return;
    m_actionError.clear();
    ScheduleStore *store = &m_store;
    runWrite(
        [store, draft] { return draft.eventID ? store->update(draft) : store->create(draft); },
        [](ScheduleDockModel &model, const std::optional<QString> &failure) {
            if (failure) {
                // The draft stays open with its contents, so the user can try again.
                model.m_actionError = *failure;
                return;
            }
            model.m_actionError.clear();
            model.m_draft.reset();
            model.m_selectedID.clear();
        });
}

void ScheduleDockModel::joinDraftCall()
{
    if (m_draft && m_draft->conferenceURL)
        openLink(QUrl(m_draft->conferenceURL->trimmed(), QUrl::StrictMode));
}

QVariantList ScheduleDockModel::durationChoices() const
{
    QVariantList list;
    for (const int minutes : durationMenu)
        list.append(QVariantMap { { u"minutes"_s, minutes }, { u"label"_s, ScheduleDayLogic::durationLabel(minutes) } });
    return list;
}

QVariantMap ScheduleDockModel::editor() const
{
    if (!m_draft)
        return {};
    const ScheduleDayLogic::Draft &d = *m_draft;
    const QTimeZone zone = m_store.zone();
    const QDateTime local = d.start.toTimeZone(zone);
    QVariantList guests;
    for (const QString &address : d.attendees) {
        const QString name = ScheduleDayLogic::nameFromEmail(address);
        // When no name could be drawn from the address the two are equal, and the address need not
        // be shown twice.
        guests.append(QVariantMap { { u"address"_s, address }, { u"name"_s, name }, { u"showsAddress"_s, name != address } });
    }
    QString invite;
    // A new event gets the note as soon as it has guests, an existing one only when its guest list
    // differs from the original.
    if (!d.eventID && !d.attendees.isEmpty())
        invite = u"Google emails the invite when you add this."_s;
    else if (d.eventID && !ScheduleDayLogic::attendeesUnchanged(d.attendees, d.originalAttendees))
        invite = u"Google emails the invite when you save."_s;
    const qsizetype notes = Graphemes::count(d.notes);
    // A visible draft problem takes the notice line ahead of the last write's error.
    const auto problem = visibleProblem();
    const QUrl call = d.conferenceURL ? QUrl(d.conferenceURL->trimmed(), QUrl::StrictMode) : QUrl();
    // A bare word parses as a valid relative URL, so a scheme is required before the text counts
    // as a call link.
    const bool hasCall = call.isValid() && !call.isEmpty() && !call.scheme().isEmpty();
    return { { u"isNew"_s, !d.eventID }, { u"heading"_s, d.eventID ? u"EDIT EVENT"_s : u"NEW EVENT"_s },
        { u"saveLabel"_s, d.eventID ? u"Save"_s : u"Add to calendar"_s }, { u"title"_s, d.title },
        { u"allDay"_s, d.isAllDay }, { u"startLabel"_s, d.isAllDay ? u"Date"_s : u"Starts"_s },
        { u"dateText"_s, local.toString(u"yyyy-MM-dd"_s) }, { u"timeText"_s, local.toString(u"HH:mm"_s) },
        { u"duration"_s, d.durationMinutes }, { u"durationLabel"_s, ScheduleDayLogic::durationLabel(d.durationMinutes) },
        { u"location"_s, d.location }, { u"notes"_s, d.notes }, { u"guests"_s, guests },
        { u"addsMeet"_s, d.addsGoogleMeet }, { u"hasCall"_s, hasCall }, { u"callText"_s, hasCall ? call.toString() : QString() },
        { u"inviteNote"_s, invite }, { u"guestProblem"_s, m_guestProblem },
        { u"notice"_s, problem.value_or(m_actionError) },
        { u"titleRuleCoral"_s, m_didAttemptSave && d.title.trimmed().isEmpty() },
        { u"notesCounter"_s, notes >= notesCounterFrom ? u"%1 / %2"_s.arg(notes).arg(notesLimit) : QString() },
        { u"notesOver"_s, notes > notesLimit } };
}

// --- Drags on the spine -----------------------------------------------------------------------

double ScheduleDockModel::dragStep() const
{
    // Alt for 5-minute steps; Shift as well, since some window managers take Alt+drag.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    // A supplied m_modifiers function takes precedence. The keyboard is queried only under a
    // QGuiApplication; without one no key counts as held and the step is 15.
    if (m_modifiers)
        held = m_modifiers();
    else if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        held = QGuiApplication::queryKeyboardModifiers();
    return held & (Qt::AltModifier | Qt::ShiftModifier) ? 5 : 15;
}

void ScheduleDockModel::dragChanged(TimelineDrag::Kind kind, const QString &id, double startY, double y)
{
    const ScheduleTimeline t = timeline();
    // The first movement, or one for another event or kind, starts a new drag. Later movements
    // keep its anchor and original times and only update the pointer's minute.
    if (!m_drag || !m_drag->sameKind(kind, id)) {
        TimelineDrag drag;
        drag.kind = kind;
        drag.eventID = id;
        // The anchor comes from where the press began, not from the current y, so the distance
        // covered before this first call counts too.
        drag.anchor = t.minuteForY(startY);
        if (kind != TimelineDrag::Kind::create) {
            const auto event = eventByID(id);
            if (!event)
                return;
            const auto [s, length] = minutesOf(*event);
            drag.originStart = s;
            // A shorter event enters the drag as 15 minutes long.
            drag.originDuration = std::max(length, 15.0);
        }
        m_drag = drag;
        m_dragStartY = startY;
    }
    m_drag->raw = t.minuteForY(y);
    // Read again at every movement, so pressing or releasing the key in mid-drag changes the step
    // at once.
    m_drag->step = dragStep();
    // Up to 3 pixels still count as a click. Once set, moved stays set, so dragging back to the
    // start does not turn into a click.
    if (std::abs(y - m_dragStartY) > 3)
        m_drag->moved = true;
    Q_EMIT changed();
}

void ScheduleDockModel::eventDragChanged(const QString &id, const QString &kind, double startY, double y)
{
    // Any kind other than "resize" is taken as a move.
    dragChanged(kind == u"resize"_s ? TimelineDrag::Kind::resize : TimelineDrag::Kind::move, id, startY, y);
}

void ScheduleDockModel::eventDragEnded(const QString &id, const QString &kind)
{
    // The drag is copied and cleared first, so none stays active whichever way this method
    // returns.
    const std::optional<TimelineDrag> ended = m_drag;
    m_drag.reset();
    const auto k = kind == u"resize"_s ? TimelineDrag::Kind::resize : TimelineDrag::Kind::move;
    if (!ended || !ended->sameKind(k, id)) {
        Q_EMIT changed();
        return;
    }
    // A press without real movement is a click and toggles the selection.
    if (!ended->moved) {
        toggleSelection(id);
        return;
    }
    const auto [start, length] = ScheduleDockLayout::dragResult(*ended);
    // The event may have left the store during the drag; the drag then ends without a write.
    if (const auto event = eventByID(id))
        commitEventDrag(*event, start, length);
    Q_EMIT changed();
}

void ScheduleDockModel::commitEventDrag(const CalendarEvent &event, double start, double duration)
{
    const double startMinute = std::round(start);
    const double length = std::max(std::round(duration), 5.0);
    const auto [shownStart, shownLength] = minutesOf(event);
    // Compared in whole minutes, so an event dropped back at its shown place and length causes no
    // write.
    if (startMinute == std::round(shownStart) && length == std::round(shownLength))
        return;
    const PendingWrite pending { event.id, start, duration };
    m_writing = pending;
    m_actionError.clear();
    m_pendingDeleteID.clear();
    ScheduleDayLogic::Draft draft = ScheduleDayLogic::Draft::fromEvent(event, m_store.zone());
    draft.start = ScheduleDockLayout::dateOfMinute(std::clamp(startMinute, 0.0, 1440.0), window(), m_store.zone());
    draft.durationMinutes = qint64(length);
    ScheduleStore *store = &m_store;
    // A drag commit does not wait for other writes: the guard counts them all.
    runWrite([store, draft] { return store->update(draft); },
        [pending](ScheduleDockModel &model, const std::optional<QString> &failure) {
            // A later drag may have put its own entry here while this write ran; that entry has to
            // stay until its own write returns.
            if (model.m_writing == pending)
                model.m_writing.reset();
            model.m_actionError = failure.value_or(QString());
        });
}

// Says what a press at this point would act on: a row gives "move" or "tap", a bar "resize" or
// "move", and free space "create" with an empty id.
QVariantMap ScheduleDockModel::hitTest(double x, double y) const
{
    using namespace ScheduleDockLayout;
    const ScheduleTimeline t = timeline();
    const auto hit = [](const QString &id, const QString &kind) { return QVariantMap { { u"id"_s, id }, { u"kind"_s, kind } }; };
    // The rows are drawn in front of the bars.
    for (const ScheduleRow &row : layoutRows()) {
        const auto event = row.isNow ? std::nullopt : eventByID(row.id);
        if (!event)
            continue;
        // The row's target is 16 pixels high, centred on its position: from 8 above to 8 below.
        const double top = t.top + row.top - 8;
        // A row with a join link gives up the last 26 pixels of its width, so a press there is not
        // taken by the row.
        const double width = columnWidth() - (ScheduleDayLogic::joinURL(*event) ? 26 : 0);
        // An event that reaches beyond the day can only be tapped, not dragged.
        if (x >= rowX && x < rowX + width && y >= top && y < top + 16)
            return hit(row.id, liesWithinDay(*event, t.window) ? u"move"_s : u"tap"_s);
    }
    const auto laneMap = lanes();
    const ScheduleLaneRail rail { spineX, rowX };
    const auto events = ScheduleDayLogic::timedEvents(m_store.events(), t.window);
    // Walked from the end, so where two bars overlap the later event in the list gets the press.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (!liesWithinDay(*it, t.window))
            continue;
        const ScheduleDayLogic::Lane lane = laneMap.value(it->id, {});
        const auto [s, length] = minutesOf(*it);
        // Minutes are scaled to the span: with 960 pixels for the day, 9:00 is minute 540 and lies
        // at 360.
        const double y0 = t.span * std::clamp(s, 0.0, 1440.0) / 1440.0;
        const double height = std::max(t.span * std::clamp(s + length, 0.0, 1440.0) / 1440.0 - y0, 5.0);
        const double box = std::max(height, 16.0);
        // The resize strip is 30 percent of the target, held between 5 and 12 pixels. With a
        // 960-pixel span, 15 minutes are 10 pixels high, the target grows to 16 and its lowest 5
        // resize; one hour is 40 pixels with a strip of 12.
        const double strip = std::min(std::max(0.3 * box, 5.0), 12.0);
        const auto [bandX, bandWidth] = rail.band(lane.index, lane.count);
        const double barTop = t.top + y0;
        if (x >= bandX && x < bandX + bandWidth && y >= barTop && y < barTop + box)
            return hit(it->id, y >= barTop + box - strip ? u"resize"_s : u"move"_s);
    }
    return hit(QString(), u"create"_s);
}

void ScheduleDockModel::createDragChanged(double startY, double y)
{
    dragChanged(TimelineDrag::Kind::create, QString(), startY, y);
}

void ScheduleDockModel::createDragEnded(double y)
{
    const std::optional<TimelineDrag> ended = m_drag;
    m_drag.reset();
    if (!ended || ended->kind != TimelineDrag::Kind::create) {
        Q_EMIT changed();
        return;
    }
    if (ended->moved) {
        const auto [start, length] = ScheduleDockLayout::dragResult(*ended);
        // beginDraft() applies the length limits and emits changed() itself, so this path emits
        // nothing.
        beginDraft(start, int(std::round(length)));
        return;
    }
    const double minute = timeline().minuteForY(y);
    // A plain click proposes one hour from the nearest quarter: minute 547 gives 540 and 548 gives
    // 555. Minute 1435 rounds to 1440, which beginDraft() pulls back to 1380.
    beginDraft(15 * std::round(minute / 15), 60);
}
