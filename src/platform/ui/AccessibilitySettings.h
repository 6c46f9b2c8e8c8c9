// The accessibility preferences: reduce motion, which every animated piece of chrome follows, and
// reduce transparency.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief The one source of the reduce-motion and reduce-transparency preferences.
///
/// Both are off until the application shell (or a preview) sets them. While reduceMotion is on,
/// chrome stops its motion and state changes take effect without animation. reduceTransparency is
/// meant for surfaces that have a solid variant (the edge dock's card swaps its translucent fill for
/// a solid one); the glass surfaces ignore it on purpose and look the same either way, so nothing
/// reads it yet.
class AccessibilitySettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// True: no decorative motion; state changes jump to their end.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    /// True: the user asked for less translucency. The glass surfaces do not change for it.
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
