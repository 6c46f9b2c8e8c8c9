// The floating main panel: a frameless, always-on-top tool window on every desktop that shows
// itself as the key window, hides a moment after a dismiss unless a later show cancels it, and
// hides by itself when the user clicks elsewhere or another window takes the keyboard.
#pragma once

#include "base/async/Clock.h"
#include "base/async/TaskHandle.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <functional>
#include <memory>

class KeyboardHandoff;
class PanelOutsideClickMonitor;

/// @brief The one main panel window; its content is the root view's QML.
///
/// show() and dismiss() hide QWindow's show() and the panel's own hide path: call them on the
/// panel, never through a QWindow pointer. Posts "pravel.panelWillShow", "pravel.panelDidShow",
/// "pravel.panelDismissCancelled", "pravel.panelWillHide" and "pravel.panelDidHide" on the event
/// bus with itself as the object.
class SpotlightPanel : public QQuickWindow {
    Q_OBJECT
    /// While true, clicks elsewhere and losing the keyboard leave the panel on screen.
    Q_PROPERTY(bool isPinned READ isPinned WRITE setPinned NOTIFY isPinnedChanged)
    /// Set while a window of the program (a chooser, the settings) is put in front of the panel.
    Q_PROPERTY(bool allowsResignKeyWithoutDismiss READ allowsResignKeyWithoutDismiss WRITE
            setAllowsResignKeyWithoutDismiss NOTIFY allowsResignKeyWithoutDismissChanged)

public:
    /// The corner radius of the card, in points.
    static constexpr double cardRadius = 26;
    /// How long a dismissed panel stays on screen before it is ordered out.
    static constexpr std::chrono::milliseconds dismissDelay { 140 };

    /// A hidden panel of the current bar width and 146 high, centred on the target screen.
    explicit SpotlightPanel(Clock &clock = systemClock());
    ~SpotlightPanel() override;

    /// The first SpotlightPanel among the application's windows, or none.
    [[nodiscard]] static SpotlightPanel *current();

    /// Brings the panel forward as the key window, or cancels a pending hide.
    void show();
    /// Gives a shown panel the keyboard again once a window of the program in front of it (a
    /// picker) went; nothing while it is hidden or on its way out.
    void takeKeyboardBack();
    /// Starts the delayed hide; `completion` runs once the panel is ordered out, at once when
    /// there is nothing to hide, and never when a later show() cancels this hide.
    void dismiss(std::function<void()> completion = {});

    void installOutsideClickMonitor();
    void removeOutsideClickMonitor();
    /// A click in another application: hides the panel unless pinned or allowed to resign.
    void handleOutsideClick();

    [[nodiscard]] bool isPinned() const { return m_isPinned; }
    void setPinned(bool pinned);
    [[nodiscard]] bool allowsResignKeyWithoutDismiss() const { return m_allowsResignKeyWithoutDismiss; }
    void setAllowsResignKeyWithoutDismiss(bool allows);

    /// One step of a drag: the top-left corner `startTopLeft` moves by the pointer's offset from
    /// `startPointer`, kept on the screen under the pointer (Qt global coordinates).
    Q_INVOKABLE void followPointer(QPointF pointer, QPointF startPointer, QPointF startTopLeft);
    /// One step of the corner resize from `startFrame` (Qt global coordinates).
    Q_INVOKABLE void resizeFollowing(QPointF pointer, QPointF startPointer, QRectF startFrame, bool isInChatMode);
    /// The compact frame for a content height: the bar width, centre and top edge kept.
    Q_INVOKABLE void applyCompactHeight(double height);
    /// A drag of the panel ended: posts "pravel.spotlightPanelMoved" with no object.
    Q_INVOKABLE static void postMoved();

    /// The card: the window less its transparent margin, in window coordinates. Only it takes
    /// the pointer; a press in the margin counts as outside.
    [[nodiscard]] QRect cardArea() const;
    /// Without a compositor only what `content` draws is drawn: its `drawnShapes` property lists
    /// the rounded rectangles, each [x, y, width, height, radius] in window coordinates, and is
    /// followed as it changes. Without such a list the card is drawn, with its corners.
    void followDrawnShapes(QQuickItem *content);
    /// What the window draws without a compositor (device pixels).
    [[nodiscard]] QList<QRect> drawnRects() const;

    [[nodiscard]] bool isDismissing() const { return m_isDismissing; }
    [[nodiscard]] qint64 dismissGeneration() const { return m_dismissGeneration; }
    [[nodiscard]] bool hasOutsideClickMonitor() const { return m_outsideClickMonitor != nullptr; }

Q_SIGNALS:
    void isPinnedChanged();
    void allowsResignKeyWithoutDismissChanged();
    /// The panel stopped asking for the keyboard: it has it, it hid, or it asked long enough.
    /// Keys held back for it since the hot key can go on now.
    void keyboardSettled();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private Q_SLOTS:
    /// The input shape to the card, and the drawn shape to what the content draws while no
    /// compositor runs.
    void updateShapes();

private:
    static QCoro::Task<void> finishDismissLater(QPointer<SpotlightPanel> panel, qint64 generation,
        std::function<void()> completion, Clock *clock, std::stop_token token);
    void finishDismiss(qint64 generation, const std::function<void()> &completion);
    void orderFrontAndMakeKey();
    void takeKeyboardSoon();
    /// Takes the keyboard unless the X server already gives it to the panel; the first time it
    /// does, the panel stops asking (later focus moves are the user's) and lets go of the keys it
    /// held since the show.
    void takeKeyboardNow();
    void stopTakingKeyboard();
    void post(const QString &name);
    void outsidePress(QPoint globalPosition);


    Clock &m_clock;
    bool m_isDismissing = false;
    int m_keyboardGeneration = 0;
    /// The panel was shown and has not yet had the keyboard.
    bool m_wantsKeyboard = false;
    qint64 m_dismissGeneration = 0;
    std::unique_ptr<PanelOutsideClickMonitor> m_outsideClickMonitor;
    /// The keys typed from the show until the panel has the X focus are the panel's.
    std::unique_ptr<KeyboardHandoff> m_keyboardHandoff;
    bool m_allowsResignKeyWithoutDismiss = false;
    bool m_isPinned = false;
    TaskHandle m_pendingDismiss;
    QPointer<QQuickItem> m_shapedContent;
};
