/*
 * Keeps one process-wide pair of display switches, which C++ reaches through shared() and QML
 * through create().
 */
#include "platform/ui/AccessibilitySettings.h"

#include <QJSEngine>
#include <QQmlEngine>

AccessibilitySettings::AccessibilitySettings(QObject *parent)
    : QObject(parent)
{
}

AccessibilitySettings &AccessibilitySettings::shared()
{
    // Never deleted, so it stays valid during static destruction.
    static AccessibilitySettings *instance = new AccessibilitySettings;
    return *instance;
}

AccessibilitySettings *AccessibilitySettings::create(QQmlEngine *, QJSEngine *)
{
    AccessibilitySettings *instance = &shared();
    // Otherwise the QML engine could delete the object C++ still uses.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void AccessibilitySettings::setReduceMotion(bool on)
{
    if (m_reduceMotion == on) {
        return;
    }
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

void AccessibilitySettings::setReduceTransparency(bool on)
{
    // An equal value emits nothing, so bindings aren't re-evaluated.
    if (m_reduceTransparency == on) {
        return;
    }
    m_reduceTransparency = on;
    Q_EMIT reduceTransparencyChanged();
}
