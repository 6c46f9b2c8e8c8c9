// The schedule dock's view state for QML: the shown day laid out as a timeline (ticks, hour
// labels, bars, connectors, label rows, the present moment, the drag preview), the header and the
// all-day strip, the selection panel, the event editor, the month picker, and the navigation,
// drags and writes the dock offers.
#pragma once

#include "docks/ui/ScheduleDockLayout.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class ScheduleStore;

/// @brief The schedule dock's model (main thread); reads the shared store unless given one. One
/// instance serves every reveal of the dock, so its state survives hiding.
class ScheduleDockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The day and its timeline.
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY changed)
    Q_PROPERTY(QString dayLine READ dayLine NOTIFY changed)
    Q_PROPERTY(QString longDate READ longDate NOTIFY changed)
    Q_PROPERTY(QString dayKey READ dayKey NOTIFY changed)
    Q_PROPERTY(double dayDirection READ dayDirection NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    /// The note under the timeline when the day's listing stopped at its bound; empty otherwise.
    Q_PROPERTY(QString moreNote READ moreNote NOTIFY changed)
    Q_PROPERTY(bool isToday READ isToday NOTIFY changed)
    Q_PROPERTY(bool showsEmptyHint READ showsEmptyHint NOTIFY changed)
    Q_PROPERTY(double layerHeight READ layerHeight WRITE setLayerHeight NOTIFY changed)
    Q_PROPERTY(double timelineTop READ timelineTop NOTIFY changed)
    Q_PROPERTY(double span READ span NOTIFY changed)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(QVariantList ticks READ ticks NOTIFY changed)
    Q_PROPERTY(QVariantList hourLabels READ hourLabels NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QVariantList connectors READ connectors NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap dragPreview READ dragPreview NOTIFY changed)
    Q_PROPERTY(QVariantList allDay READ allDay NOTIFY changed)
    Q_PROPERTY(QString allDayMore READ allDayMore NOTIFY changed)
    // Selection and its panel.
    Q_PROPERTY(QString selectedEventID READ selectedEventID NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(QString actionError READ actionError NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(bool writing READ isWorking NOTIFY changed)
    // The editor.
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY changed)
    Q_PROPERTY(QVariantMap editor READ editor NOTIFY changed)
    Q_PROPERTY(QVariantList durationChoices READ durationChoices CONSTANT)
    // The month picker.
    Q_PROPERTY(bool isPickingDate READ isPickingDate NOTIFY changed)
    Q_PROPERTY(QVariantMap picker READ picker NOTIFY changed)

public:
    explicit ScheduleDockModel(QObject *parent = nullptr);
    ScheduleDockModel(ScheduleStore &store, Clock *clock, QObject *parent = nullptr);
    ~ScheduleDockModel() override;

    [[nodiscard]] bool connected() const;
    [[nodiscard]] QString dayTitle() const;
    [[nodiscard]] QString dayLine() const;
    [[nodiscard]] QString longDate() const;
    [[nodiscard]] QString dayKey() const;
    [[nodiscard]] double dayDirection() const { return m_dayDirection; }
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QString moreNote() const;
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
    [[nodiscard]] QVariantList connectors() const;
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QVariantMap dragPreview() const;
    [[nodiscard]] QVariantList allDay() const;
    [[nodiscard]] QString allDayMore() const;
    [[nodiscard]] const QString &selectedEventID() const { return m_selectedID; }
    [[nodiscard]] QVariantMap selected() const;
    [[nodiscard]] const QString &actionError() const { return m_actionError; }
    [[nodiscard]] bool isWorking() const { return m_writesInFlight > 0; }
    [[nodiscard]] int writesInFlight() const { return m_writesInFlight; }
    [[nodiscard]] bool hasDraft() const { return m_draft.has_value(); }
    [[nodiscard]] const std::optional<ScheduleDayLogic::Draft> &draft() const { return m_draft; }
    [[nodiscard]] QVariantMap editor() const;
    [[nodiscard]] QVariantList durationChoices() const;
    [[nodiscard]] bool isPickingDate() const { return m_isPickingDate; }
    [[nodiscard]] QVariantMap picker() const;
    [[nodiscard]] const QString &pendingDeleteID() const { return m_pendingDeleteID; }
    [[nodiscard]] std::optional<double> measuredDetailHeight() const { return m_measuredDetailHeight; }
    [[nodiscard]] const std::optional<TimelineDrag> &drag() const { return m_drag; }
    [[nodiscard]] const std::optional<PendingWrite> &pendingWrite() const { return m_writing; }

    [[nodiscard]] ScheduleTimeline timeline() const;
    [[nodiscard]] QList<ScheduleRow> layoutRows() const;
    /// The drawn start minute and length: a moved drag's result, a pending write, else stored.
    [[nodiscard]] std::pair<double, double> minutesOf(const GoogleToolLogic::CalendarEvent &event) const;
    [[nodiscard]] std::optional<GoogleToolLogic::CalendarEvent> selectedEvent() const;
    /// Where links are opened (the desktop by default); only http, https and mailto reach it.
    void setLinkOpener(std::function<void(const QUrl &)> opener) { m_openLink = std::move(opener); }
    /// The keys held during a drag (the desktop's by default).
    void setModifierSource(std::function<Qt::KeyboardModifiers()> source) { m_modifiers = std::move(source); }

    // Navigation and the month picker.
    Q_INVOKABLE void stepDay(int days);
    Q_INVOKABLE void previousDay() { stepDay(-1); }
    Q_INVOKABLE void nextDay() { stepDay(1); }
    Q_INVOKABLE void showToday();
    void pickDate(const QDateTime &date);
    Q_INVOKABLE void setPickingDate(bool open);
    Q_INVOKABLE void stepPickerMonth(int months);
    Q_INVOKABLE void pickCell(int index);
    Q_INVOKABLE void pickToday();

    // Selection, hover and the panel.
    Q_INVOKABLE void toggleSelection(const QString &id);
    Q_INVOKABLE void setHovered(const QString &id, bool hovering);
    Q_INVOKABLE void detailHeightChanged(double height);
    Q_INVOKABLE void askToDelete();
    Q_INVOKABLE void keepEvent();
    Q_INVOKABLE void deleteSelected();
    /// "accepted", "declined" or "tentative".
    Q_INVOKABLE void respondToSelected(const QString &reply);
    Q_INVOKABLE void editSelected();
    /// Opens the selected event's call link.
    Q_INVOKABLE void joinSelected();
    /// Opens the selected event's page in Google Calendar.
    Q_INVOKABLE void openSelectedInCalendar();
    /// Opens a row's call link.
    Q_INVOKABLE void joinEvent(const QString &id);
    /// Opens the desktop's settings window on the integrations section.
    Q_INVOKABLE void openSettings();

    // The editor.
    /// A new draft: at `startMinute` (negative: the default start) for `durationMinutes`.
    Q_INVOKABLE void beginDraft(double startMinute, int durationMinutes);
    Q_INVOKABLE void cancelEditing();
    Q_INVOKABLE void setDraftTitle(const QString &title);
    Q_INVOKABLE void setDraftAllDay(bool allDay);
    /// "yyyy-MM-dd"; false when it is not a date.
    Q_INVOKABLE bool setDraftDate(const QString &text);
    /// "HH:mm" (or "h:mm AM"); false when it is not a time.
    Q_INVOKABLE bool setDraftTime(const QString &text);
    Q_INVOKABLE void setDraftDuration(int minutes);
    Q_INVOKABLE void setDraftLocation(const QString &location);
    Q_INVOKABLE void setDraftNotes(const QString &notes);
    Q_INVOKABLE void setDraftAddsMeet(bool on);
    /// Adds the guests of `text`; false (and the problem shown) when refused.
    Q_INVOKABLE bool commitGuests(const QString &text);
    /// The guest field's text after commiting what stands before its last "," or ";".
    Q_INVOKABLE QString splitGuestEntry(const QString &text);
    Q_INVOKABLE void removeGuest(const QString &address);
    /// The save attempt with the guest field's text; true when the field is to be emptied.
    Q_INVOKABLE bool submit(const QString &guestEntry);
    Q_INVOKABLE void joinDraftCall();

    /// What a press at (x, y) of the timeline layer takes hold of: {"id", "kind"} with kind "resize"
    /// or "move" (an event within the day, its bar's strip or its row), "tap" (the row of an event
    /// crossing midnight) or "create" (empty timeline).
    Q_INVOKABLE QVariantMap hitTest(double x, double y) const;
    // Drags on the spine: y in the timeline layer's coordinates.
    Q_INVOKABLE void eventDragChanged(const QString &id, const QString &kind, double startY, double y);
    Q_INVOKABLE void eventDragEnded(const QString &id, const QString &kind);
    Q_INVOKABLE void createDragChanged(double startY, double y);
    Q_INVOKABLE void createDragEnded(double y);

    /// Escape: closes the editor, else the month picker; false when neither was open (the dock
    /// then hides).
    Q_INVOKABLE bool escape();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] ScheduleDayLogic::DayWindow window() const;
    [[nodiscard]] std::optional<GoogleToolLogic::CalendarEvent> eventByID(const QString &id) const;
    [[nodiscard]] bool isHighlighted(const QString &id) const;
    [[nodiscard]] bool isPast(const GoogleToolLogic::CalendarEvent &event) const;
    [[nodiscard]] QHash<QString, ScheduleDayLogic::Lane> lanes() const;
    [[nodiscard]] double detailHeight() const;
    [[nodiscard]] std::optional<double> panelY(const QList<ScheduleRow> &rows) const;
    [[nodiscard]] std::optional<QString> visibleProblem() const;
    [[nodiscard]] double dragStep() const;
    void resetForDayChange();
    void dragChanged(TimelineDrag::Kind kind, const QString &id, double startY, double y);
    void commitEventDrag(const GoogleToolLogic::CalendarEvent &event, double start, double duration);
    void save(ScheduleDayLogic::Draft draft);
    void openLink(const QUrl &url) const;
    /// Starts a write; `done` gets its result after the guard has come down by one.
    void runWrite(std::function<QCoro::Task<std::optional<QString>>()> write,
        std::function<void(ScheduleDockModel &, const std::optional<QString> &)> done);
    void startClock();

    ScheduleStore &m_store;
    Clock *m_clock = nullptr;
    std::function<void(const QUrl &)> m_openLink;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
    double m_layerHeight = 600;
    double m_dayDirection = 1;
    QString m_selectedID;
    QString m_hoveredID;
    QString m_pendingDeleteID;
    QString m_actionError;
    std::optional<double> m_measuredDetailHeight;
    int m_writesInFlight = 0;
    std::optional<TimelineDrag> m_drag;
    double m_dragStartY = 0;
    std::optional<PendingWrite> m_writing;
    std::optional<ScheduleDayLogic::Draft> m_draft;
    bool m_didAttemptSave = false;
    QString m_guestProblem;
    bool m_isPickingDate = false;
    QDate m_visibleMonth;
    QDateTime m_now;
    TaskHandle m_tick;
    std::vector<TaskHandle> m_writes;
};
