// The accessibility preferences every animated or translucent piece of chrome follows.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief The one source of the reduce-motion and reduce-transparency preferences.
///
/// Both are off until the application shell (or a preview) sets them. While reduceMotion is on,
/// chrome stops its motion and state changes take effect without animation; while
/// reduceTransparency is on, glass surfaces draw an opaque fill instead of their translucent layers.
class AccessibilitySettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True: no decorative motion; state changes jump to their end.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    /// True: surfaces are drawn opaque, without blur or see-through layers.
    Q_PROPERTY(
        bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY reduceTransparencyChanged)

public:
    static AccessibilitySettings &shared();
    static AccessibilitySettings *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    [[nodiscard]] bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool on);

Q_SIGNALS:
    void reduceMotionChanged();
    void reduceTransparencyChanged();

private:
    explicit AccessibilitySettings(QObject *parent = nullptr);

    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
};
