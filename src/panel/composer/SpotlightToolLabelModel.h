// The hover labels of the panel's icon buttons: the first label waits 0.4 s, then labels show at
// once while the model is warm, until 0.6 s after the last one went away.
#pragma once

#include "base/async/TaskHandle.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <chrono>
#include <optional>

class Clock;

/// @brief Which tool-button label is on screen and when. Main thread only.
class SpotlightToolLabelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPresentation READ hasPresentation NOTIFY presentationChanged)
    Q_PROPERTY(QString title READ title NOTIFY presentationChanged)
    /// The button's frame in the overlay's coordinates.
    Q_PROPERTY(QRectF anchor READ anchor NOTIFY presentationChanged)
    /// Shown without transition or animation.
    Q_PROPERTY(bool instant READ instant NOTIFY presentationChanged)
    Q_PROPERTY(bool isWarm READ isWarm NOTIFY isWarmChanged)

public:
    static constexpr std::chrono::milliseconds revealDelay { 400 };
    static constexpr std::chrono::milliseconds coolDelay { 600 };

    /// @brief The label on screen.
    struct Presentation {
        QString title;
        QRectF anchor;
        bool instant = false;
        friend bool operator==(const Presentation &, const Presentation &) = default;
    };

    explicit SpotlightToolLabelModel(Clock &clock, QObject *parent = nullptr);
    ~SpotlightToolLabelModel() override;
    /// The panel's one model, on the system clock.
    static SpotlightToolLabelModel &shared();

    [[nodiscard]] const std::optional<Presentation> &presentation() const { return m_presentation; }
    [[nodiscard]] bool hasPresentation() const { return m_presentation.has_value(); }
    [[nodiscard]] QString title() const { return m_presentation ? m_presentation->title : QString(); }
    [[nodiscard]] QRectF anchor() const { return m_presentation ? m_presentation->anchor : QRectF(); }
    [[nodiscard]] bool instant() const { return m_presentation && m_presentation->instant; }
    [[nodiscard]] bool isWarm() const { return m_isWarm; }

    /// The pointer entered the button titled `title` whose frame is `anchor`.
    Q_INVOKABLE void present(const QString &title, const QRectF &anchor);
    /// The pointer left that button, or the button went away.
    Q_INVOKABLE void dismiss(const QString &title);
    /// The button was clicked: the label goes at once; warmth is kept.
    Q_INVOKABLE void hideNow();

    /// Where the capsule's centre goes: above the anchor's top edge by 7 plus half its 22 height.
    [[nodiscard]] static QPointF labelCentre(const QRectF &anchor);
    /// 1.12 while hovered, enabled and motion is not reduced; else 1.
    [[nodiscard]] static double hoverScale(bool isHovering, bool isEnabled, bool reduceMotion);

Q_SIGNALS:
    void presentationChanged();
    void isWarmChanged();

private:
    void setPresentation(std::optional<Presentation> presentation);
    void setWarm(bool warm);

    Clock &m_clock;
    std::optional<Presentation> m_presentation;
    bool m_isWarm = false;
    TaskHandle m_revealTask;
    TaskHandle m_coolTask;
};
