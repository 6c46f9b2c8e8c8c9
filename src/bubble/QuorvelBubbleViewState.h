// What the bubble's pill shows and does: hover and collapse, the two rails, the ask field and the
// tooltips with their delay and warm period. The QML view only draws it.
#pragma once

#include "bubble/BubbleAction.h"

#include "base/async/TaskHandle.h"

#include <QObject>
#include <QVariantList>

class Clock;

/// @brief The bubble view's state (main thread). Keys name the rail's buttons: the six actions'
/// kinds ("summarize" ... "copyMarkdown"), "ask" for the ask button and "chevron" for the toggle.
class QuorvelBubbleViewState : public QObject {
    Q_OBJECT
    /// The pointer is over the view.
    Q_PROPERTY(bool hovering READ hovering NOTIFY changed)
    /// The pill shows the rail or the ask area (hovered, ask open or ask focused).
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(bool askOpen READ askOpen NOTIFY changed)
    Q_PROPERTY(QString askText READ askText WRITE setAskText NOTIFY changed)
    /// Keyboard focus is in the ask field.
    Q_PROPERTY(bool askFocused READ askFocused WRITE setAskFocused NOTIFY changed)
    Q_PROPERTY(bool showingSecondaryRail READ showingSecondaryRail NOTIFY changed)
    /// The ask field holds more than white space.
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    /// The key of the tooltip on screen; empty: none.
    Q_PROPERTY(QString tooltipKey READ tooltipKey NOTIFY changed)
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY changed)
    /// The shortcut shown in the tooltip; empty: no chip.
    Q_PROPERTY(QString tooltipKeyHint READ tooltipKeyHint NOTIFY changed)
    Q_PROPERTY(double tooltipCenterX READ tooltipCenterX NOTIFY changed)
    /// False when the tooltip last changed without animation (the warm period).
    Q_PROPERTY(bool tooltipAnimated READ tooltipAnimated NOTIFY changed)
    /// The rails: lists of { key, symbol }.
    Q_PROPERTY(QVariantList primaryRail READ primaryRail CONSTANT)
    Q_PROPERTY(QVariantList secondaryRail READ secondaryRail CONSTANT)

public:
    explicit QuorvelBubbleViewState(Clock *clock = nullptr, QObject *parent = nullptr);

    [[nodiscard]] bool hovering() const { return m_hovering; }
    [[nodiscard]] bool expanded() const { return m_hovering || m_askOpen || m_askFocused; }
    [[nodiscard]] bool askOpen() const { return m_askOpen; }
    [[nodiscard]] const QString &askText() const { return m_askText; }
    void setAskText(const QString &text);
    [[nodiscard]] bool askFocused() const { return m_askFocused; }
    void setAskFocused(bool focused);
    [[nodiscard]] bool showingSecondaryRail() const { return m_showingSecondaryRail; }
    [[nodiscard]] bool canSend() const { return !m_askText.trimmed().isEmpty(); }
    [[nodiscard]] const QString &tooltipKey() const { return m_tooltipKey; }
    [[nodiscard]] QString tooltipText() const;
    [[nodiscard]] QString tooltipKeyHint() const;
    [[nodiscard]] double tooltipCenterX() const { return m_tooltipCenterX; }
    [[nodiscard]] bool tooltipAnimated() const { return m_tooltipAnimated; }
    [[nodiscard]] bool tooltipWarm() const { return m_tooltipWarm; }
    [[nodiscard]] QVariantList primaryRail() const;
    [[nodiscard]] QVariantList secondaryRail() const;

    /// The pointer entered or left the whole view.
    Q_INVOKABLE void handleHover(bool inside);
    /// The pointer entered or left a rail button whose centre is `centerX` in the pill.
    Q_INVOKABLE void buttonHovered(const QString &key, bool inside, double centerX);
    /// A rail button was clicked.
    Q_INVOKABLE void activate(const QString &key);
    Q_INVOKABLE void submitAsk();
    Q_INVOKABLE void closeAsk();
    /// The view left the screen: its pending timers stop.
    Q_INVOKABLE void disappeared();

    /// The tooltip's text for a key: the text last recorded for it, else the action's title.
    [[nodiscard]] static std::optional<QuorvelBubbleAction> actionForKey(const QString &key);

Q_SIGNALS:
    void changed();
    /// Run an action on the selection.
    void actionRequested(const QuorvelBubbleAction &action);
    /// The ask field took focus: the window should take the keyboard.
    void focusRequested();

private:
    void showTooltip(const QString &key, const QString &text, double centerX);
    void hideTooltip();
    [[nodiscard]] Clock &clock() const;
    [[nodiscard]] QString textForKey(const QString &key) const;

    Clock *m_clock;
    bool m_hovering = false;
    bool m_askOpen = false;
    QString m_askText;
    bool m_askFocused = false;
    bool m_showingSecondaryRail = false;
    QString m_tooltipKey;
    double m_tooltipCenterX = 0;
    bool m_tooltipWarm = false;
    bool m_tooltipAnimated = true;
    QHash<QString, QString> m_tooltipTextOverride;
    TaskHandle m_collapseTask;
    TaskHandle m_tooltipTask;
    TaskHandle m_warmthTask;
};
