#include "docks/ui/ScheduleDockModel.h"

#include "docks/schedule/ScheduleStore.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using GoogleToolLogic::CalendarEvent;

namespace ScheduleDockLayout {

QList<CalendarEvent> timedEvents(const QList<CalendarEvent> &events, const ScheduleDayLogic::DayWindow &window)
{
    QList<CalendarEvent> found;
    for (const CalendarEvent &event : events) {
        if (!event.allDay && event.start < window.end && event.end > window.start)
            found.append(event);
    }
    std::stable_sort(found.begin(), found.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.title < b.title;
    });
    return found;
}

std::pair<double, double> minutes(const CalendarEvent &event, const ScheduleDayLogic::DayWindow &window, const QTimeZone &zone)
{
    const double start = event.start < window.start ? 0 : ScheduleTimeline::minuteOfDay(event.start, zone);
    const double length = event.end >= window.end ? 1440 - start : ScheduleTimeline::minuteOfDay(event.end, zone) - start;
    return { start, std::max(length, 0.0) };
}

QList<ScheduleRow> layoutRows(QList<ScheduleRow> rows, double span, const QString &selectedID, double room)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ScheduleRow &a, const ScheduleRow &b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.until != b.until)
            return a.until > b.until;
        return a.id < b.id;
    });
    const auto gapAfter = [&](const ScheduleRow &row) { return row.id == selectedID && !selectedID.isEmpty() ? room : rowPitch; };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        double y = span * std::clamp(rows[i].at, 0.0, 1440.0) / 1440.0;
        if (i > 0)
            y = std::max(y, rows[i - 1].top + gapAfter(rows[i - 1]));
        rows[i].top = y;
    }
    if (rows.isEmpty())
        return rows;
    const double under = !selectedID.isEmpty() && rows.back().id == selectedID ? room - 9 : 8;
    double limit = span + 4 - under;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        rows[i].top = std::min(rows[i].top, limit);
        if (i > 0)
            limit = rows[i].top - gapAfter(rows[i - 1]);
    }
    return rows;
}

bool hasGuests(const CalendarEvent &event)
{
    return std::count_if(event.attendees.begin(), event.attendees.end(), [](const auto &a) { return !a.isResource; }) > 1;
}

bool isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s);
}

} // namespace ScheduleDockLayout

namespace {

bool isUnanswered(const CalendarEvent &event)
{
    const auto self = GoogleToolLogic::selfAttendee(event);
    return self && self->reply == GoogleToolLogic::Attendee::Reply::needsAction;
}

} // namespace

ScheduleDockModel::ScheduleDockModel(QObject *parent)
    : ScheduleDockModel(ScheduleStore::shared(), nullptr, parent)
{
}

ScheduleDockModel::ScheduleDockModel(ScheduleStore &store, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
{
    m_now = m_store.now();
    connect(&m_store, &ScheduleStore::changed, this, [this] {
        m_now = m_store.now();
        Q_EMIT changed();
    });
    startClock();
}

ScheduleDockModel::~ScheduleDockModel() = default;

void ScheduleDockModel::startClock()
{
    QPointer<ScheduleDockModel> self(this);
    Clock *clk = m_clock ? m_clock : &systemClock();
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

QString ScheduleDockModel::errorText() const
{
    return m_actionError.isEmpty() ? m_store.errorText() : m_actionError;
}

ScheduleDayLogic::DayWindow ScheduleDockModel::window() const
{
    return m_store.window();
}

bool ScheduleDockModel::isToday() const
{
    return ScheduleDayLogic::dayOffset(m_now, m_store.day(), m_store.zone()) == 0;
}

bool ScheduleDockModel::showsEmptyHint() const
{
    return m_store.events().isEmpty() && !m_store.isLoading() && !m_store.errorMessage();
}

void ScheduleDockModel::setLayerHeight(double height)
{
    if (qFuzzyCompare(height, m_layerHeight))
        return;
    m_layerHeight = height;
    Q_EMIT changed();
}

double ScheduleDockModel::timelineTop() const
{
    return ScheduleDayLogic::allDayEvents(m_store.events(), window()).isEmpty() ? 64 : 78;
}

double ScheduleDockModel::span() const
{
    return std::max(m_layerHeight - timelineTop() - ScheduleDockLayout::padBottom, 120.0);
}

ScheduleTimeline ScheduleDockModel::timeline() const
{
    return { window(), span(), timelineTop(), m_store.zone() };
}

double ScheduleDockModel::elapsed() const
{
    if (!isToday())
        return 0;
    return span() * std::clamp(ScheduleTimeline::minuteOfDay(m_now, m_store.zone()), 0.0, 1440.0) / 1440.0;
}

QVariantList ScheduleDockModel::ticks() const
{
    const ScheduleTimeline t = timeline();
    QVariantList list;
    for (int h = 0; h < 24; ++h) {
        const double width = h % 6 == 0 ? 8 : h % 3 == 0 ? 5 : 3;
        const double opacity = h % 6 == 0 ? 1.0 : h % 3 == 0 ? 0.75 : 0.5;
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

bool ScheduleDockModel::isHighlighted(const QString &id) const
{
    return (!m_hoveredID.isEmpty() && m_hoveredID == id) || (!m_selectedID.isEmpty() && m_selectedID == id);
}

bool ScheduleDockModel::isPast(const CalendarEvent &event) const
{
    return isToday() && event.end < m_now;
}

QVariantList ScheduleDockModel::bars() const
{
    const ScheduleTimeline t = timeline();
    const auto events = ScheduleDockLayout::timedEvents(m_store.events(), t.window);
    QList<ScheduleDayLogic::Span> spans;
    for (const CalendarEvent &event : events) {
        const auto [s, length] = ScheduleDockLayout::minutes(event, t.window, t.timeZone);
        spans.append({ event.id, s, s + length });
    }
    const auto lanes = ScheduleDayLogic::lanes(spans, 10);
    const ScheduleLaneRail rail { ScheduleDockLayout::spineX, ScheduleDockLayout::rowX };
    QVariantList list;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const CalendarEvent &event = events[i];
        const ScheduleDayLogic::Lane lane = lanes.value(event.id, {});
        const double y0 = t.span * std::clamp(spans[i].start, 0.0, 1440.0) / 1440.0;
        const double y1 = t.span * std::clamp(spans[i].end, 0.0, 1440.0) / 1440.0;
        const bool lit = isHighlighted(event.id);
        const double width = rail.barWidth(lane.index, lane.count, lit);
        const double centre = ScheduleDockLayout::spineX + rail.step(lane.count) * double(lane.index);
        double opacity = 0;
        if (isUnanswered(event))
            opacity = lit ? 0.6 : 0.24;
        else
            opacity = lit ? 0.92 : (isPast(event) ? 0.275 : 0.5);
        const auto band = rail.band(lane.index, lane.count);
        list.append(QVariantMap { { u"id"_s, event.id }, { u"x"_s, centre - width / 2 }, { u"y"_s, t.top + y0 },
            { u"width"_s, width }, { u"height"_s, std::max(y1 - y0, 5.0) },
            { u"color"_s, ScheduleDockLayout::hasGuests(event) ? u"#7C9BD4"_s : u"#74B394"_s }, { u"opacity"_s, opacity },
            { u"highlighted"_s, lit }, { u"bandX"_s, band.first }, { u"bandWidth"_s, band.second } });
    }
    return list;
}

QList<ScheduleRow> ScheduleDockModel::layoutRows() const
{
    const ScheduleTimeline t = timeline();
    QList<ScheduleRow> rows;
    for (const CalendarEvent &event : ScheduleDockLayout::timedEvents(m_store.events(), t.window)) {
        const auto [s, length] = ScheduleDockLayout::minutes(event, t.window, t.timeZone);
        rows.append({ event.id, s, s + length, 0, false });
    }
    if (isToday()) {
        const double minute = ScheduleTimeline::minuteOfDay(m_now, t.timeZone);
        rows.append({ u"now"_s, minute, minute, 0, true });
    }
    return ScheduleDockLayout::layoutRows(rows, t.span, m_selectedID, ScheduleDockLayout::unselectedRoom);
}

QVariantList ScheduleDockModel::rows() const
{
    const ScheduleTimeline t = timeline();
    const QLocale locale;
    QHash<QString, CalendarEvent> byID;
    for (const CalendarEvent &event : m_store.events())
        byID.insert(event.id, event);
    QVariantList list;
    for (const ScheduleRow &row : layoutRows()) {
        QVariantMap map { { u"id"_s, row.id }, { u"y"_s, t.top + row.top - 8 }, { u"isNow"_s, row.isNow } };
        if (row.isNow) {
            map.insert(u"timeLabel"_s, ScheduleDayLogic::timeLabel(m_now, t.timeZone, locale));
        } else {
            const CalendarEvent event = byID.value(row.id);
            const QDateTime at = t.window.start.toTimeZone(t.timeZone).date().startOfDay(t.timeZone)
                                     .addSecs(qint64(std::round(std::clamp(row.at, 0.0, 1440.0))) * 60);
            map.insert(u"title"_s, event.title.isEmpty() ? u"(No title)"_s : event.title);
            map.insert(u"timeLabel"_s, ScheduleDayLogic::timeLabel(event.start < t.window.start ? t.window.start : at, t.timeZone, locale));
            map.insert(u"selected"_s, row.id == m_selectedID);
            map.insert(u"hovering"_s, row.id == m_hoveredID);
            map.insert(u"isPast"_s, isPast(event));
            map.insert(u"unanswered"_s, isUnanswered(event));
        }
        list.append(map);
    }
    return list;
}

QVariantList ScheduleDockModel::allDay() const
{
    QVariantList list;
    for (const CalendarEvent &event : ScheduleDayLogic::allDayEvents(m_store.events(), window()))
        list.append(QVariantMap { { u"id"_s, event.id }, { u"title"_s, event.title }, { u"selected"_s, event.id == m_selectedID } });
    return list;
}

std::optional<CalendarEvent> ScheduleDockModel::selectedEvent() const
{
    if (m_selectedID.isEmpty())
        return std::nullopt;
    for (const CalendarEvent &event : m_store.events()) {
        if (event.id == m_selectedID)
            return event;
    }
    return std::nullopt;
}

QVariantMap ScheduleDockModel::selected() const
{
    const auto event = selectedEvent();
    if (!event)
        return {};
    const QTimeZone zone = m_store.zone();
    const auto self = GoogleToolLogic::selfAttendee(*event);
    const bool joinable = event->conferenceURL && ScheduleDockLayout::isOpenableLink(QUrl(*event->conferenceURL))
        && QUrl(*event->conferenceURL).scheme() != u"mailto"_s;
    return { { u"id"_s, event->id }, { u"title"_s, event->title.isEmpty() ? u"(No title)"_s : event->title },
        { u"time"_s, ScheduleDayLogic::timeAndDurationLabel(*event, zone, QLocale()) },
        { u"location"_s, event->location.value_or(QString()) }, { u"canJoin"_s, joinable },
        { u"canReply"_s, self.has_value() }, { u"hasPage"_s, event->htmlLink.has_value() },
        { u"reply"_s, self ? GoogleToolLogic::replyName(self->reply) : QString() } };
}

void ScheduleDockModel::previousDay()
{
    m_selectedID.clear();
    m_actionError.clear();
    m_store.moveDay(-1);
    Q_EMIT changed();
}

void ScheduleDockModel::nextDay()
{
    m_selectedID.clear();
    m_actionError.clear();
    m_store.moveDay(1);
    Q_EMIT changed();
}

void ScheduleDockModel::showToday()
{
    m_selectedID.clear();
    m_actionError.clear();
    m_store.showDay(m_store.now());
    Q_EMIT changed();
}

void ScheduleDockModel::toggleSelection(const QString &id)
{
    m_actionError.clear();
    m_selectedID = m_selectedID == id ? QString() : id;
    Q_EMIT changed();
}

void ScheduleDockModel::setHovered(const QString &id, bool hovering)
{
    if (hovering)
        m_hoveredID = id;
    else if (m_hoveredID == id)
        m_hoveredID.clear();
    else
        return;
    Q_EMIT changed();
}

void ScheduleDockModel::openSettings()
{
    EventBus::shared().post(EventNames::openSettingsRequested);
    QTimer::singleShot(0, [] { EventBus::shared().post(EventNames::settingsSectionRequested, u"integrations"_s); });
}

void ScheduleDockModel::joinSelected()
{
    const auto event = selectedEvent();
    if (!event || !event->conferenceURL)
        return;
    const QUrl url(*event->conferenceURL);
    if (ScheduleDockLayout::isOpenableLink(url) && url.scheme() != u"mailto"_s)
        QDesktopServices::openUrl(url);
}

void ScheduleDockModel::openSelectedInCalendar()
{
    const auto event = selectedEvent();
    if (!event || !event->htmlLink)
        return;
    const QUrl url(*event->htmlLink);
    if (ScheduleDockLayout::isOpenableLink(url))
        QDesktopServices::openUrl(url);
}

void ScheduleDockModel::runWrite(std::function<QCoro::Task<std::optional<QString>>()> write)
{
    ++m_writesInFlight;
    m_actionError.clear();
    Q_EMIT changed();
    QPointer<ScheduleDockModel> self(this);
    std::erase_if(m_writes, [](const TaskHandle &h) { return !h.isRunning(); });
    m_writes.push_back(TaskHandle::start([self, write = std::move(write)](std::stop_token) -> QCoro::Task<void> {
        const std::optional<QString> failure = co_await write();
        if (!self)
            co_return;
        // The count of writes in flight, not a flag: a second write still running keeps the guard.
        --self->m_writesInFlight;
        if (failure)
            self->m_actionError = *failure;
        Q_EMIT self->changed();
    }));
}

void ScheduleDockModel::deleteSelected()
{
    const auto event = selectedEvent();
    if (!event)
        return;
    const QString id = event->id;
    ScheduleStore *store = &m_store;
    m_selectedID.clear();
    runWrite([store, id] { return store->deleteEvent(id); });
}

void ScheduleDockModel::respondToSelected(const QString &reply)
{
    const auto event = selectedEvent();
    const auto parsed = GoogleToolLogic::replyFromName(reply);
    if (!event || !parsed)
        return;
    ScheduleStore *store = &m_store;
    runWrite([store, event = *event, answer = *parsed] { return store->respond(event, answer); });
}

bool ScheduleDockModel::escape()
{
    // The editor and the month picker are the overlays Escape closes first; neither is open here,
    // so Escape falls through to hiding the dock.
    return false;
}
