// The schedule dock's view state for QML: the shown day laid out as a timeline (ticks, hour
// labels, bars, label rows, the present moment), the connection state, selection and hover, and
// the day navigation and the writes the dock offers.
#pragma once

#include "docks/schedule/ScheduleDayLogic.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class Clock;
class ScheduleStore;

/// @brief One label row of the timeline: an event's or the present moment's.
struct ScheduleRow {
    QString id; ///< the event's id, or "now"
    double at = 0; ///< minute of the day the row belongs to
    double until = 0;
    double top = 0; ///< y of the label below the timeline's top
    bool isNow = false;
    friend bool operator==(const ScheduleRow &, const ScheduleRow &) = default;
};

namespace ScheduleDockLayout {

inline constexpr double spineX = 62;
inline constexpr double rowX = 78;
inline constexpr double trailingInset = 16;
inline constexpr double padBottom = 24;
inline constexpr double rowPitch = 18;
inline constexpr double unselectedRoom = 34;

/// The timed events of the day, by start, ties by title.
[[nodiscard]] QList<GoogleToolLogic::CalendarEvent> timedEvents(
    const QList<GoogleToolLogic::CalendarEvent> &events, const ScheduleDayLogic::DayWindow &window);
/// The drawn start minute and length of a timed event.
[[nodiscard]] std::pair<double, double> minutes(
    const GoogleToolLogic::CalendarEvent &event, const ScheduleDayLogic::DayWindow &window, const QTimeZone &zone);
/// Sorts the rows and pushes their labels apart: `room` under the selected row, 18 points elsewhere,
/// the last label kept inside the span.
[[nodiscard]] QList<ScheduleRow> layoutRows(QList<ScheduleRow> rows, double span, const QString &selectedID, double room);
/// More than one attendee that is not a resource.
[[nodiscard]] bool hasGuests(const GoogleToolLogic::CalendarEvent &event);
/// A link from event data that the dock may open: http, https or mailto only.
[[nodiscard]] bool isOpenableLink(const QUrl &url);

} // namespace ScheduleDockLayout

/// @brief The schedule dock's model (main thread); reads the shared store unless given one.
class ScheduleDockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY changed)
    Q_PROPERTY(QString dayLine READ dayLine NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool isToday READ isToday NOTIFY changed)
    Q_PROPERTY(bool showsEmptyHint READ showsEmptyHint NOTIFY changed)
    Q_PROPERTY(double layerHeight READ layerHeight WRITE setLayerHeight NOTIFY changed)
    Q_PROPERTY(double timelineTop READ timelineTop NOTIFY changed)
    Q_PROPERTY(double span READ span NOTIFY changed)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(QVariantList ticks READ ticks NOTIFY changed)
    Q_PROPERTY(QVariantList hourLabels READ hourLabels NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantList allDay READ allDay NOTIFY changed)
    Q_PROPERTY(QString selectedEventID READ selectedEventID NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(QString actionError READ actionError NOTIFY changed)
    Q_PROPERTY(bool writing READ writing NOTIFY changed)

public:
    explicit ScheduleDockModel(QObject *parent = nullptr);
    ScheduleDockModel(ScheduleStore &store, Clock *clock, QObject *parent = nullptr);
    ~ScheduleDockModel() override;

    [[nodiscard]] bool connected() const;
    [[nodiscard]] QString dayTitle() const;
    [[nodiscard]] QString dayLine() const;
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool isToday() const;
    [[nodiscard]] bool showsEmptyHint() const;
    [[nodiscard]] double layerHeight() const { return m_layerHeight; }
    void setLayerHeight(double height);
    [[nodiscard]] double timelineTop() const;
    [[nodiscard]] double span() const;
    [[nodiscard]] double elapsed() const;
    [[nodiscard]] QVariantList ticks() const;
    [[nodiscard]] QVariantList hourLabels() const;
    [[nodiscard]] QVariantList bars() const;
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QVariantList allDay() const;
    [[nodiscard]] const QString &selectedEventID() const { return m_selectedID; }
    [[nodiscard]] QVariantMap selected() const;
    [[nodiscard]] const QString &actionError() const { return m_actionError; }
    [[nodiscard]] bool writing() const { return m_writesInFlight > 0; }
    [[nodiscard]] int writesInFlight() const { return m_writesInFlight; }

    [[nodiscard]] QList<ScheduleRow> layoutRows() const;

    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void showToday();
    Q_INVOKABLE void toggleSelection(const QString &id);
    Q_INVOKABLE void setHovered(const QString &id, bool hovering);
    /// Opens the desktop's settings window on the integrations section.
    Q_INVOKABLE void openSettings();
    /// Opens the selected event's call link (http or https only).
    Q_INVOKABLE void joinSelected();
    /// Opens the selected event's page in Google Calendar.
    Q_INVOKABLE void openSelectedInCalendar();
    Q_INVOKABLE void deleteSelected();
    /// "accepted", "declined" or "tentative".
    Q_INVOKABLE void respondToSelected(const QString &reply);
    /// Escape: closes the top overlay; false when none was open (the dock then hides).
    Q_INVOKABLE bool escape();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] ScheduleDayLogic::DayWindow window() const;
    [[nodiscard]] ScheduleTimeline timeline() const;
    [[nodiscard]] std::optional<GoogleToolLogic::CalendarEvent> selectedEvent() const;
    [[nodiscard]] bool isHighlighted(const QString &id) const;
    [[nodiscard]] bool isPast(const GoogleToolLogic::CalendarEvent &event) const;
    void runWrite(std::function<QCoro::Task<std::optional<QString>>()> write);
    void startClock();

    ScheduleStore &m_store;
    Clock *m_clock = nullptr;
    double m_layerHeight = 600;
    QString m_selectedID;
    QString m_hoveredID;
    QString m_actionError;
    int m_writesInFlight = 0;
    QDateTime m_now;
    TaskHandle m_tick;
    std::vector<TaskHandle> m_writes;
};
