/*
 * Turns the store's events and the view's own state (selection, hover, drag, open picker) into the
 * maps and lists that the dock displays. Positions and labels are not cached: the getters work
 * them out again on each read, and changed() tells the view to read again. A timed event's place
 * comes from minutesOf, which bars, lanes and label rows share, so they move together during a
 * drag. The label layout in turn feeds the rows, the connectors and the selection panel. Actions
 * that change the day first clear the state tied to the old day, then move the store, then emit
 * changed().
 */
#include "docks/ui/ScheduleDockModel.h"

#include "docks/schedule/ScheduleStore.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using GoogleToolLogic::CalendarEvent;

namespace {

bool isUnansweredInvite(const CalendarEvent &event)
{
    // An event without an own attendee entry is not an invitation, so it is never unanswered.
    const auto self = GoogleToolLogic::selfAttendee(event);
    return self && self->reply == GoogleToolLogic::Attendee::Reply::needsAction;
}

double clampMinute(double minute)
{
    return std::clamp(minute, 0.0, 1440.0);
}

QString replyWord(GoogleToolLogic::Attendee::Reply reply)
{
    using Reply = GoogleToolLogic::Attendee::Reply;
    switch (reply) {
    case Reply::accepted:
        return u"Going"_s;
    case Reply::tentative:
        return u"Maybe"_s;
    case Reply::declined:
        return u"Not going"_s;
    // Leaving the switch here lets needsAction share the final return with any value outside the
    // listed ones.
    case Reply::needsAction:
        break;
    }
    return u"Not replied"_s;
}

QString replyGlyph(GoogleToolLogic::Attendee::Reply reply)
{
    using Reply = GoogleToolLogic::Attendee::Reply;
    if (reply == Reply::accepted)
        return u"checkmark.circle"_s;
    if (reply == Reply::declined)
        return u"xmark.circle"_s;
    // Tentative and unanswered share this glyph; only the word beside it tells them apart.
    return u"questionmark.circle"_s;
}

QVariantMap detailLine(const QString &glyph, const QString &text, int lines)
{
    return { { u"glyph"_s, glyph }, { u"text"_s, text }, { u"lines"_s, lines } };
}

} // namespace

ScheduleDockModel::ScheduleDockModel(QObject *parent)
    : ScheduleDockModel(ScheduleStore::shared(), nullptr, parent)
{
}

// Both the store and a clock passed in are used by reference or pointer for as long as the model
// lives, so they must outlive it. With a null clock, startClock falls back to the system clock.
ScheduleDockModel::ScheduleDockModel(ScheduleStore &store, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
{
    // The first tick comes only after 30 seconds, so the present moment needs a value before then.
    m_now = m_store.now();
    connect(&m_store, &ScheduleStore::changed, this, &ScheduleDockModel::changed);
    startClock();
}

ScheduleDockModel::~ScheduleDockModel() = default;

void ScheduleDockModel::startClock()
{
    // The present moment advances in 30-second steps, not continuously.
    QPointer<ScheduleDockModel> self(this);
    Clock *clk = m_clock ? m_clock : &systemClock();
    // The loop holds the model through a QPointer, since the model may be destroyed while the task
    // sleeps. That is why the pointer and the stop request are checked after each sleep and before
    // a member is touched.
    m_tick = TaskHandle::start([self, clk](std::stop_token stop) -> QCoro::Task<void> {
        while (true) {
            co_await clk->sleep(std::chrono::seconds(30), stop);
            if (!self || stop.stop_requested())
                co_return;
            self->m_now = self->m_store.now();
            Q_EMIT self->changed();
        }
    });
}

bool ScheduleDockModel::connected() const
{
    return m_store.hasGoogleAccount();
}

QString ScheduleDockModel::dayTitle() const { return m_store.dayTitle(); }
QString ScheduleDockModel::dayLine() const { return m_store.dayLine(); }
bool ScheduleDockModel::isLoading() const { return m_store.isLoading(); }

QString ScheduleDockModel::longDate() const
{
    return ScheduleDayLogic::dayTitle(m_store.day(), m_store.zone(), QLocale());
}

QString ScheduleDockModel::dayKey() const
{
    // The day is a date with a time, so the key carries the time of day as well as the date.
    return m_store.day().toString(Qt::ISODate);
}

QString ScheduleDockModel::errorText() const
{
    // An error from an action in the dock hides the store's own error until it is cleared, which
    // happens on a day change or a selection toggle.
    return m_actionError.isEmpty() ? m_store.errorText() : m_actionError;
}

QString ScheduleDockModel::moreNote() const
{
    return m_store.hasMoreEvents() ? ScheduleDayLogic::moreEventsNote(m_store.events().size()) : QString();
}

ScheduleDayLogic::DayWindow ScheduleDockModel::window() const
{
    return m_store.window();
}

bool ScheduleDockModel::isToday() const
{
    // This asks the store for the time instead of using m_now, which can be as old as the last
    // tick.
    return ScheduleDayLogic::dayOffset(m_store.now(), m_store.day(), m_store.zone()) == 0;
}

bool ScheduleDockModel::showsEmptyHint() const
{
    const auto w = window();
    // The hint waits until loading has ended without an error; otherwise an unfinished or failed
    // load would look like a free day.
    return ScheduleDayLogic::timedEvents(m_store.events(), w).isEmpty()
        && ScheduleDayLogic::allDayEvents(m_store.events(), w).isEmpty() && !m_store.isLoading() && !m_store.errorMessage();
}

void ScheduleDockModel::setLayerHeight(double height)
{
    // An unchanged height emits nothing, so a view that reports its height again after a refresh
    // does not start another one.
    if (qFuzzyCompare(height, m_layerHeight))
        return;
    m_layerHeight = height;
    Q_EMIT changed();
}

double ScheduleDockModel::timelineTop() const
{
    // All-day events push the timeline down by 14 points; the span shrinks by the same amount,
    // unless it is already at its minimum.
    return ScheduleDayLogic::allDayEvents(m_store.events(), window()).isEmpty() ? 64 : 78;
}

double ScheduleDockModel::span() const
{
    // A layer 700 high without all-day events gives 700 - 64 - 24 = 612. The minimum of 120 keeps
    // the span positive while the layer height is still zero or very small.
    return std::max(m_layerHeight - timelineTop() - ScheduleDockLayout::padBottom, 120.0);
}

ScheduleTimeline ScheduleDockModel::timeline() const
{
    return { window(), span(), timelineTop(), m_store.zone() };
}

double ScheduleDockModel::elapsed() const
{
    // Other days give 0, past ones included. On the current day, noon with a span of 612 gives
    // 306.
    if (!isToday())
        return 0;
    return span() * clampMinute(ScheduleTimeline::minuteOfDay(m_now, m_store.zone())) / 1440.0;
}

QVariantList ScheduleDockModel::ticks() const
{
    const ScheduleTimeline t = timeline();
    QVariantList list;
    for (int h = 0; h < 24; ++h) {
        // The test for 6 must come before the test for 3, because multiples of 6 are also
        // multiples of 3. Hours 0, 6, 12 and 18 get width 8, hours 3, 9, 15 and 21 get 5, the rest
        // 3.
        const double width = h % 6 == 0 ? 8 : h % 3 == 0 ? 5 : 3;
        const double opacity = h % 6 == 0 ? 1.0 : h % 3 == 0 ? 0.75 : 0.5;
        // Rounding half the width keeps x on whole points: width 5 gives 62 - 3 = 59.
        list.append(QVariantMap { { u"x"_s, ScheduleDockLayout::spineX - std::round(width / 2) },
            { u"y"_s, t.yForMinute(h * 60) }, { u"width"_s, width }, { u"opacity"_s, opacity } });
    }
    return list;
}

QVariantList ScheduleDockModel::hourLabels() const
{
    const ScheduleTimeline t = timeline();
    const QLocale locale;
    QVariantList list;
    for (int h = 0; h < 24; h += 3)
        list.append(QVariantMap { { u"text"_s, ScheduleDayLogic::hourLabel(h, locale) }, { u"y"_s, t.yForMinute(h * 60) - 7 } });
    return list;
}

// Returns a copy, so the result stays usable after the store replaces its list. An empty id means
// no event and is turned away before the search.
std::optional<CalendarEvent> ScheduleDockModel::eventByID(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    for (const CalendarEvent &event : m_store.events()) {
        if (event.id == id)
            return event;
    }
    return std::nullopt;
}

std::optional<CalendarEvent> ScheduleDockModel::selectedEvent() const
{
    // This can be empty while m_selectedID is still set, for instance when a reload no longer
    // contains the event.
    return eventByID(m_selectedID);
}

bool ScheduleDockModel::isHighlighted(const QString &id) const
{
    // A dragged event stays lit even when the pointer has left its bar and the hover is gone.
    if (m_drag && m_drag->moved && m_drag->kind != TimelineDrag::Kind::create && m_drag->eventID == id)
        return true;
    // The emptiness checks keep an empty id from matching when nothing is hovered or selected.
    return (!m_hoveredID.isEmpty() && m_hoveredID == id) || (!m_selectedID.isEmpty() && m_selectedID == id);
}

bool ScheduleDockModel::isPast(const CalendarEvent &event) const
{
    // Only the current day dims its finished events; on earlier days this is false for all of
    // them.
    return isToday() && event.end < m_now;
}

// Takes the first source that applies: the live drag, then the result being written, then the
// stored times. The middle one keeps a dropped bar where it was released instead of letting it
// jump back while the write is pending. A press without movement is not yet a drag, and a create
// drag belongs to no event.
std::pair<double, double> ScheduleDockModel::minutesOf(const CalendarEvent &event) const
{
    if (m_drag && m_drag->moved && m_drag->kind != TimelineDrag::Kind::create && m_drag->eventID == event.id)
        return ScheduleDockLayout::dragResult(*m_drag);
    if (m_writing && m_writing->eventID == event.id)
        return { m_writing->start, m_writing->duration };
    return ScheduleDockLayout::minutes(event, window(), m_store.zone());
}

QHash<QString, ScheduleDayLogic::Lane> ScheduleDockModel::lanes() const
{
    QList<ScheduleDayLogic::Span> spans;
    for (const CalendarEvent &event : ScheduleDayLogic::timedEvents(m_store.events(), window())) {
        // Using the drawn minutes instead of the stored ones lets the lanes rearrange while an
        // event is dragged over others.
        const auto [s, length] = minutesOf(event);
        spans.append({ event.id, s, s + length });
    }
    return ScheduleDayLogic::lanes(spans, 10);
}

QVariantList ScheduleDockModel::bars() const
{
    const ScheduleTimeline t = timeline();
    const auto laneMap = lanes();
    const ScheduleLaneRail rail { ScheduleDockLayout::spineX, ScheduleDockLayout::rowX };
    QVariantList list;
    for (const CalendarEvent &event : ScheduleDayLogic::timedEvents(m_store.events(), t.window)) {
        const ScheduleDayLogic::Lane lane = laneMap.value(event.id, {});
        const auto [s, length] = minutesOf(event);
        // Both ends are clamped before scaling. With span 720, an event from 9:00 to 10:00 runs
        // from 270 to 300.
        const double y0 = t.span * clampMinute(s) / 1440.0;
        const double y1 = t.span * clampMinute(s + length) / 1440.0;
        // Short events stay visible: five minutes on a span of 720 would be 2.5 points and is
        // drawn as 5.
        const double height = std::max(y1 - y0, 5.0);
        const bool lit = isHighlighted(event.id);
        const double width = rail.barWidth(lane.index, lane.count, lit);
        const double centre = ScheduleDockLayout::spineX + rail.step(lane.count) * double(lane.index);
        double opacity = 0;
        // The invitation test comes first, so an unanswered invitation that is over keeps 0.24 and
        // does not take the value for past events.
        if (isUnansweredInvite(event))
            opacity = lit ? 0.6 : 0.24;
        else
            opacity = lit ? 0.92 : (isPast(event) ? 0.275 : 0.5);
        const auto band = rail.band(lane.index, lane.count);
        // The grab area is at least 16 high even if the bar is thinner. The resize strip is 30
        // percent of it, held between 5 and 12: a box of 16 gives 5, one of 30 gives 9, one of 60
        // gives 12.
        const double box = std::max(height, 16.0);
        list.append(QVariantMap { { u"id"_s, event.id }, { u"x"_s, centre - width / 2 }, { u"y"_s, t.top + y0 },
            { u"centre"_s, centre }, { u"width"_s, width }, { u"height"_s, height },
            { u"color"_s, ScheduleDayLogic::hasGuests(event) ? u"#7C9BD4"_s : u"#74B394"_s }, { u"opacity"_s, opacity },
            { u"highlighted"_s, lit }, { u"editable"_s, ScheduleDockLayout::liesWithinDay(event, t.window) },
            { u"bandX"_s, band.first }, { u"bandWidth"_s, band.second }, { u"handleBox"_s, box },
            { u"resizeHeight"_s, std::min(std::max(0.3 * box, 5.0), 12.0) } });
    }
    return list;
}

double ScheduleDockModel::detailHeight() const
{
    // The view's measurement replaces the estimate. It is dropped whenever the selection is
    // toggled or the day changes, so it never carries over to another event's panel.
    if (m_measuredDetailHeight)
        return *m_measuredDetailHeight;
    const auto event = selectedEvent();
    return event ? ScheduleDockLayout::estimatedPanelHeight(*event) : 0;
}

// Gathers the timed events and the present moment as unplaced rows and lets the layout rules set
// their tops. The tops are relative to the timeline, so callers add its top themselves.
QList<ScheduleRow> ScheduleDockModel::layoutRows() const
{
    const ScheduleTimeline t = timeline();
    QList<ScheduleRow> rows;
    for (const CalendarEvent &event : ScheduleDayLogic::timedEvents(m_store.events(), t.window)) {
        const auto [s, length] = minutesOf(event);
        rows.append({ event.id, s, s + length, 0, false });
    }
    if (isToday()) {
        const double minute = ScheduleTimeline::minuteOfDay(m_now, t.timeZone);
        // This row ends where it starts, so at an equal minute it sorts after an event that has a
        // length.
        rows.append({ u"now"_s, minute, minute, 0, true });
    }
    const auto selected = selectedEvent();
    const double room = selected ? detailHeight() + 18 : ScheduleDockLayout::unselectedRoom;
    std::optional<double> floor;
    // An all-day event has no label row, so its panel pushes the first row down instead. The
    // panel's bottom is converted to timeline coordinates and 6 is added as a gap; 18 comes off
    // because the layout adds one row pitch to the floor. With height 101 and top 78 the floor is
    // 79, and the first row starts at 97 or lower.
    if (selected && selected->allDay)
        floor = detailHeight() + ScheduleDockLayout::allDayPanelY - t.top + 6 - 18;
    return ScheduleDockLayout::layoutRows(rows, t.span, m_selectedID, room, floor);
}

QVariantList ScheduleDockModel::connectors() const
{
    const ScheduleTimeline t = timeline();
    const auto laneMap = lanes();
    const ScheduleLaneRail rail { ScheduleDockLayout::spineX, ScheduleDockLayout::rowX };
    QVariantList list;
    for (const ScheduleRow &row : layoutRows()) {
        // Only lit events get a connector. The present moment is skipped because it has no bar to
        // link to.
        if (row.isNow || !isHighlighted(row.id) || !laneMap.contains(row.id))
            continue;
        const auto event = eventByID(row.id);
        if (!event)
            continue;
        const ScheduleDayLogic::Lane lane = laneMap.value(row.id);
        const double x = ScheduleDockLayout::spineX + rail.step(lane.count) * double(lane.index);
        const double y = t.span * clampMinute(row.at) / 1440.0;
        const double d = std::abs(row.top - y);
        // A label within 3 points of its true place needs no link if the event has the rail to
        // itself. With several lanes the link is kept even at equal height.
        if (d <= 3 && lane.count <= 1)
            continue;
        // The vertical part spans the distance between bar start and label, whichever is higher.
        // The horizontal part runs at label height and stops 5 short of the text: from x 62 it is
        // 78 - 5 - 62 = 11 wide.
        list.append(QVariantMap { { u"id"_s, row.id }, { u"x"_s, x }, { u"y"_s, t.top + std::min(row.top, y) },
            { u"height"_s, d }, { u"lineY"_s, t.top + row.top },
            { u"lineWidth"_s, std::max(ScheduleDockLayout::rowX - 5 - x, 0.0) },
            { u"color"_s, ScheduleDayLogic::hasGuests(*event) ? u"#7C9BD4"_s : u"#74B394"_s } });
    }
    return list;
}

QVariantList ScheduleDockModel::rows() const
{
    const ScheduleTimeline t = timeline();
    const QLocale locale;
    QVariantList list;
    for (const ScheduleRow &row : layoutRows()) {
        QVariantMap map { { u"id"_s, row.id }, { u"y"_s, t.top + row.top - 8 }, { u"isNow"_s, row.isNow } };
        // The present moment's map has only the id, y, isNow and the time, so a reader must check
        // isNow before using the other keys.
        if (row.isNow) {
            map.insert(u"timeLabel"_s, ScheduleDayLogic::timeLabel(m_now, t.timeZone, locale));
            list.append(map);
            continue;
        }
        const auto found = eventByID(row.id);
        if (!found)
            continue;
        const CalendarEvent &event = *found;
        // The time is taken from the row's minute and not from the event's start, so the label
        // follows a drag. An event that began the day before shows the start of this day.
        const QString time = ScheduleDayLogic::timeLabel(
            ScheduleDockLayout::dateOfMinute(clampMinute(std::round(row.at)), t.window, t.timeZone), t.timeZone, locale);
        const bool unanswered = isUnansweredInvite(event);
        const auto call = ScheduleDayLogic::joinURL(event);
        map.insert(u"timeLabel"_s, time);
        map.insert(u"title"_s, event.title);
        map.insert(u"selected"_s, row.id == m_selectedID);
        map.insert(u"hovering"_s, row.id == m_hoveredID);
        map.insert(u"isPast"_s, isPast(event));
        map.insert(u"unanswered"_s, unanswered);
        map.insert(u"draggable"_s, ScheduleDockLayout::liesWithinDay(event, t.window));
        // A call link takes 26 points from the text column, leaving 180 of 206.
        map.insert(u"width"_s, ScheduleDockLayout::columnWidth() - (call ? 26 : 0));
        map.insert(u"accessibleName"_s,
            QString(time + u", "_s + event.title + (unanswered ? u", invitation, not replied"_s : QString())));
        map.insert(u"hasJoin"_s, call.has_value());
        if (call) {
            // A call is live from ten minutes before the start up to and including the end: 10:00
            // to 10:30 is live from 9:50. As m_now moves in steps, the switch can come up to about
            // 30 seconds late.
            const bool live = !event.allDay && event.start.addSecs(-600) <= m_now && m_now <= event.end;
            const bool attended = row.id == m_selectedID || row.id == m_hoveredID;
            // The order matters: live wins over ended, and ended wins over attended, so hovering a
            // finished call does not change its state.
            map.insert(u"joinState"_s, live ? u"live"_s : event.end < m_now ? u"ended"_s : attended ? u"attended"_s : u"rest"_s);
            const QString host = call->host();
            map.insert(u"joinHelp"_s,
                live ? QString(u"Join now — "_s + (host.isEmpty() ? u"video call"_s : host)) : QString(u"Join "_s + event.title));
            map.insert(u"joinName"_s, QString(u"Join "_s + event.title));
        }
        list.append(map);
    }
    return list;
}

QVariantMap ScheduleDockModel::dragPreview() const
{
    // The map stays empty until the pointer has really moved, so a plain click shows no preview.
    if (!m_drag || !m_drag->moved)
        return {};
    const ScheduleTimeline t = timeline();
    const auto [s, d] = ScheduleDockLayout::dragResult(*m_drag);
    // The bar's top and both ends are limited to the day. Start 600 and length 45 on a span of 720
    // put the bar 300 below the timeline's top with a height of 22.5.
    const double f = s <= 0 ? 0 : std::min(s, 1440.0) / 1440.0;
    const double c = clampMinute(s);
    const double e = s + d <= 0 ? 0 : std::min(s + d, 1440.0);
    const QLocale locale;
    // An end at minute 1440 becomes the day window's end, so a range that reaches midnight still
    // gets a label.
    const QString range = ScheduleDayLogic::timeLabel(ScheduleDockLayout::dateOfMinute(std::round(c), t.window, t.timeZone), t.timeZone, locale)
        + u" – "_s
        + ScheduleDayLogic::timeLabel(ScheduleDockLayout::dateOfMinute(std::round(clampMinute(s + d)), t.window, t.timeZone), t.timeZone, locale);
    return { { u"visible"_s, true }, { u"isCreate"_s, m_drag->kind == TimelineDrag::Kind::create },
        { u"barY"_s, t.top + t.span * f }, { u"barHeight"_s, std::max(t.span * (e - c) / 1440.0, 5.0) },
        { u"tagY"_s, t.top + t.span * f - 22 }, { u"range"_s, range },
        { u"duration"_s, ScheduleDayLogic::durationLabel(qint64(std::round(d))) } };
}

QVariantList ScheduleDockModel::allDay() const
{
    QVariantList list;
    const auto events = ScheduleDayLogic::allDayEvents(m_store.events(), window());
    // Two all-day events are listed at most; allDayMore counts the rest with the same 2, so the
    // two numbers must change together. Three events show two titles and "+1".
    for (qsizetype i = 0; i < std::min<qsizetype>(events.size(), 2); ++i) {
        const CalendarEvent &event = events[i];
        list.append(QVariantMap { { u"id"_s, event.id }, { u"title"_s, event.title },
            { u"selected"_s, event.id == m_selectedID }, { u"unanswered"_s, isUnansweredInvite(event) } });
    }
    return list;
}

QString ScheduleDockModel::allDayMore() const
{
    const auto count = ScheduleDayLogic::allDayEvents(m_store.events(), window()).size();
    return count >= 3 ? u"+%1"_s.arg(count - 2) : QString();
}

// Expects rows laid out from the current state. A timed event's panel hangs 9 below its label's
// top; an all-day event has no row and uses a fixed y. An empty result means the selected event
// has no place on this day.
std::optional<double> ScheduleDockModel::panelY(const QList<ScheduleRow> &rows) const
{
    const auto event = selectedEvent();
    if (!event)
        return std::nullopt;
    for (const ScheduleRow &row : rows) {
        if (!row.isNow && row.id == event->id)
            return timelineTop() + row.top + 9;
    }
    if (event->allDay)
        return ScheduleDockLayout::allDayPanelY;
    return std::nullopt;
}

QVariantMap ScheduleDockModel::selected() const
{
    const auto event = selectedEvent();
    if (!event)
        return {};
    const auto y = panelY(layoutRows());
    // Without a place for the panel the map is empty, just as with no selection.
    if (!y)
        return {};
    const QTimeZone zone = m_store.zone();
    QVariantList lines { detailLine(u"clock"_s, ScheduleDayLogic::timeAndDurationLabel(*event, zone, QLocale()), 1) };
    // Text made of blanks counts as absent. estimatedPanelHeight applies the same tests, so a line
    // added or dropped here needs the same change there, or the first layout will reserve the
    // wrong room.
    if (const QString place = event->location.value_or(QString()).trimmed(); !place.isEmpty())
        lines.append(detailLine(u"mappin"_s, place, 2));
    if (const auto guests = ScheduleDayLogic::guestSummary(*event, 2))
        lines.append(detailLine(u"person.2"_s, *guests, 2));
    if (const QString notes = event->description.value_or(QString()).trimmed(); !notes.isEmpty())
        lines.append(detailLine(u"text.alignleft"_s, notes, 3));
    const auto self = GoogleToolLogic::selfAttendee(*event);
    if (self) {
        const auto invited = ScheduleDayLogic::invitedByLine(*event);
        const QString word = replyWord(self->reply);
        lines.append(detailLine(replyGlyph(self->reply), invited ? QString(*invited + u" · "_s + word) : word, 2));
    }
    // While a deletion waits for confirmation the reply choices are hidden, so the two are not
    // offered together.
    const bool confirming = m_pendingDeleteID == event->id;
    // Strict parsing makes a malformed link invalid instead of repairing it. canOpen then uses the
    // same link test as openLink, so the page is not offered when opening it would be refused.
    const auto page = event->htmlLink ? QUrl(*event->htmlLink, QUrl::StrictMode) : QUrl();
    return { { u"id"_s, event->id }, { u"y"_s, *y }, { u"lines"_s, lines }, { u"isGuest"_s, self.has_value() },
        { u"reply"_s, self ? GoogleToolLogic::replyName(self->reply) : QString() },
        { u"asksGoing"_s, self && self->reply == GoogleToolLogic::Attendee::Reply::needsAction },
        { u"showsReplies"_s, self.has_value() && !confirming }, { u"confirming"_s, confirming },
        { u"canJoin"_s, ScheduleDayLogic::joinURL(*event).has_value() },
        { u"canOpen"_s, page.isValid() && !page.isEmpty() && ScheduleDayLogic::isOpenableLink(page) },
        { u"estimatedHeight"_s, ScheduleDockLayout::estimatedPanelHeight(*event) } };
}

// Clears what belongs to the day being left, and closes the picker. It emits nothing itself:
// callers move the store next and emit afterwards.
void ScheduleDockModel::resetForDayChange()
{
    m_selectedID.clear();
    m_pendingDeleteID.clear();
    m_measuredDetailHeight.reset();
    m_actionError.clear();
    m_isPickingDate = false;
}

void ScheduleDockModel::stepDay(int days)
{
    // Direction and cleared state are set before the store moves, because the store's change
    // signal is passed on as changed() and readers must already find them in place.
    m_dayDirection = days < 0 ? -1 : 1;
    resetForDayChange();
    m_store.moveDay(days);
    Q_EMIT changed();
}

void ScheduleDockModel::showToday()
{
    const QDateTime now = m_store.now();
    // Moving forward in time gives 1, and a shown day later than now gives -1.
    m_dayDirection = m_store.day() < now ? 1 : -1;
    resetForDayChange();
    m_store.showDay(now);
    Q_EMIT changed();
}

void ScheduleDockModel::pickDate(const QDateTime &date)
{
    // The date is first reduced to the start of its day, so any time within the shown day counts
    // as the same day. In that case only the picker closes, and the selection and errors stay.
    const QDateTime start = ScheduleDayLogic::dayWindow(date, m_store.zone()).start;
    if (start == m_store.day()) {
        m_isPickingDate = false;
        Q_EMIT changed();
        return;
    }
    m_dayDirection = start > m_store.day() ? 1 : -1;
    resetForDayChange();
    m_store.showDay(start);
    Q_EMIT changed();
}

void ScheduleDockModel::setPickingDate(bool open)
{
    // The month is set only when the picker goes from closed to open, so a repeated open call
    // keeps the month the user has paged to. The instant is converted back to the store's zone
    // before its date is read, since another zone could give the day before.
    if (open && !m_isPickingDate)
        m_visibleMonth = ScheduleMonthPicker::monthStart(m_store.day(), m_store.zone()).toTimeZone(m_store.zone()).date();
    m_isPickingDate = open;
    Q_EMIT changed();
}

void ScheduleDockModel::stepPickerMonth(int months)
{
    const QDate next = m_visibleMonth.addMonths(months);
    // A step beyond the valid date range leaves the current month in place.
    if (next.isValid())
        m_visibleMonth = next;
    Q_EMIT changed();
}

QVariantMap ScheduleDockModel::picker() const
{
    // A closed picker gives an empty map and builds no grid.
    if (!m_isPickingDate || !m_visibleMonth.isValid())
        return {};
    const QTimeZone zone = m_store.zone();
    const QLocale locale;
    const QDate today = m_store.now().toTimeZone(zone).date();
    const QDate shown = m_store.day().toTimeZone(zone).date();
    const QDateTime first = m_visibleMonth.startOfDay(zone);
    QVariantList cells;
    for (const QDate &day : ScheduleMonthPicker::weeks(m_visibleMonth, ScheduleMonthPicker::firstWeekday(locale))) {
        const QDateTime start = day.startOfDay(zone);
        // The grid always has 42 days, so it usually includes days of neighbouring months. The
        // year is compared along with the month, and days outside the month can still be marked as
        // selected or today.
        cells.append(QVariantMap { { u"day"_s, day.day() },
            { u"inMonth"_s, day.year() == m_visibleMonth.year() && day.month() == m_visibleMonth.month() },
            { u"isSelected"_s, day == shown }, { u"marksToday"_s, day == today },
            { u"label"_s, ScheduleDayLogic::formatted(start, u"EEEEdMMMMy", zone, locale) } });
    }
    // The way back to today is hidden only when today is both the shown day and in the visible
    // month; paging to another month brings it back.
    const bool todayInView = shown == today && m_visibleMonth.year() == today.year() && m_visibleMonth.month() == today.month();
    return { { u"title"_s, ScheduleDayLogic::formatted(first, u"yMMMM", zone, locale) },
        { u"weekdays"_s, ScheduleMonthPicker::weekdaySymbols(locale) }, { u"cells"_s, cells },
        { u"showsToday"_s, !todayInView } };
}

void ScheduleDockModel::pickCell(int index)
{
    // The index refers to the grid that picker() built, so month and first weekday must be found
    // in the same way here. An invalid month gives an empty list, and then no index passes the
    // check.
    const auto days = ScheduleMonthPicker::weeks(m_visibleMonth, ScheduleMonthPicker::firstWeekday(QLocale()));
    if (index < 0 || index >= days.size())
        return;
    pickDate(days[index].startOfDay(m_store.zone()));
}

void ScheduleDockModel::pickToday()
{
    // When today is already shown this only closes the picker, while showToday would also clear
    // the selection.
    pickDate(m_store.now());
}

void ScheduleDockModel::toggleSelection(const QString &id)
{
    m_actionError.clear();
    m_pendingDeleteID.clear();
    // The old measurement belongs to the previous panel; the estimate takes over until the view
    // reports a new height.
    m_measuredDetailHeight.reset();
    // Choosing the selected event again clears the selection.
    m_selectedID = m_selectedID == id ? QString() : id;
    Q_EMIT changed();
}

void ScheduleDockModel::setHovered(const QString &id, bool hovering)
{
    // Leaving clears the hover only if that event still holds it. When the pointer goes from A to
    // B and B's enter arrives first, A's late leave must not wipe out B.
    if (hovering && m_hoveredID != id)
        m_hoveredID = id;
    else if (!hovering && !m_hoveredID.isEmpty() && m_hoveredID == id)
        m_hoveredID.clear();
    else
        return;
    Q_EMIT changed();
}

void ScheduleDockModel::detailHeightChanged(double height)
{
    if (height <= 0)
        return;
    // A reported height changes the layout, which may lead to another report. Ignoring differences
    // under 1 point ends that cycle: after 101, a report of 101.6 does nothing.
    if (std::abs(height - m_measuredDetailHeight.value_or(0)) < 1)
        return;
    m_measuredDetailHeight = height;
    Q_EMIT changed();
}

void ScheduleDockModel::openSettings()
{
    EventBus::shared().post(EventNames::openSettingsRequested);
    // The section request is posted once control returns to the event loop, after the direct
    // handlers of the first event have run. The lambda captures nothing, so it does not depend on
    // the model still existing.
    QTimer::singleShot(0, [] { EventBus::shared().post(EventNames::settingsSectionRequested, u"integrations"_s); });
}

void ScheduleDockModel::openLink(const QUrl &url) const
{
    // Links come from event data: only web and mail links are handed to the desktop.
    if (!ScheduleDayLogic::isOpenableLink(url))
        return;
    // A handler that has been set takes the place of the desktop service, but it too receives only
    // links that passed the test above.
    if (m_openLink)
        m_openLink(url);
    else
        QDesktopServices::openUrl(url);
}

void ScheduleDockModel::joinSelected()
{
    // The link is looked up at the moment of the click, so nothing happens if the event has gone
    // or has no call.
    if (const auto event = selectedEvent()) {
        if (const auto call = ScheduleDayLogic::joinURL(*event))
            openLink(*call);
    }
}

void ScheduleDockModel::joinEvent(const QString &id)
{
    if (const auto event = eventByID(id)) {
        if (const auto call = ScheduleDayLogic::joinURL(*event))
            openLink(*call);
    }
}

void ScheduleDockModel::openSelectedInCalendar()
{
    const auto event = selectedEvent();
    if (event && event->htmlLink)
        openLink(QUrl(*event->htmlLink, QUrl::StrictMode));
}

// Closes one layer per call, the draft before the picker, and returns true if it closed something.
// With both open, it takes two calls to close them; false tells the caller that the key was not
// used here.
bool ScheduleDockModel::escape()
{
    if (m_draft) {
        m_draft.reset(); // unlike Cancel, the save error stays for the notice line
        Q_EMIT changed();
        return true;
    }
    if (m_isPickingDate) {
        m_isPickingDate = false;
        Q_EMIT changed();
        return true;
    }
    return false;
}
