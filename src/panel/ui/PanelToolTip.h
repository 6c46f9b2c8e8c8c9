// A tooltip in a window of its own for the panel's controls: the panel window is only as big as its
// card, so a tip drawn inside it would be cut off at the card's edge. The tip stays on the screen
// and follows the panel's dark look.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QWidget;
class QWindow;
class PanelToolTip;

/// @brief The attached form, written on the control as the toolkit's own tip is
/// (`PanelToolTip.text`, `PanelToolTip.visible`, `PanelToolTip.delay`): its bindings read the
/// control's own names. The tip is made on first use.
class PanelToolTipAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)

public:
    explicit PanelToolTipAttached(QObject *control);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] bool isVisible() const;
    void setVisible(bool visible);
    [[nodiscard]] int delay() const;
    void setDelay(int delay);

Q_SIGNALS:
    void textChanged();
    void visibleChanged();
    void delayChanged();

private:
    PanelToolTip &tip();

    PanelToolTip *m_tip = nullptr;
};

/// @brief The tip of one control; QML declares it inside the control, or attaches it.
class PanelToolTip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(PanelToolTipAttached)
    /// The control the tip belongs to; unset, the nearest item it is declared in.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// Whether the tip is wanted (the control is hovered); it appears after `delay` ms.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)

public:
    explicit PanelToolTip(QObject *parent = nullptr);
    ~PanelToolTip() override;

    [[nodiscard]] QQuickItem *target() const;
    void setTarget(QQuickItem *target);
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool isShown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] int delay() const { return m_timer.interval(); }
    void setDelay(int delay);

    /// The tip's window while it shows (for tests); null otherwise.
    [[nodiscard]] static QWidget *tipWindow();

    [[nodiscard]] static PanelToolTipAttached *qmlAttachedProperties(QObject *control);

    /// How long the pointer rests before a tip shows, unless told otherwise.
    static constexpr int defaultDelayMs = 600;

Q_SIGNALS:
    void targetChanged();
    void textChanged();
    void shownChanged();
    void delayChanged();

protected:
    /// Typing or pressing in the control's window puts the tip away until the pointer leaves.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void show();
    /// Moves the shown tip next to `item`, clear of what lies under it.
    static void place(QWidget &label, const QQuickItem &item);
    void watch(QWindow *window);
    /// Puts the tip away until the control is no longer hovered.
    void dismiss();

    /// The tip that showed last: the toolkit's one tip window is its.
    static inline QPointer<PanelToolTip> s_owner;

    QPointer<QQuickItem> m_target;
    QString m_text;
    bool m_shown = false;
    bool m_showing = false;
    bool m_dismissed = false;
    QPointer<QWindow> m_watched;
    QTimer m_timer;
};
