/*
 * Turns dock-settings notices from the event bus into a growing revision number for views to bind
 * to, and tests whether a key press submits a field.
 */
#include "docks/EdgeDockTheme.h"

#include "base/EventBus.h"

EdgeDockThemeState::EdgeDockThemeState(EventBus *bus, QObject *parent)
    : QObject(parent)
{
    connect(bus ? bus : &EventBus::shared(), &EventBus::posted, this, [this](const QString &name) {
        if (name != EventNames::edgeDockSettingsChanged)
            return;
        ++m_revision;
        Q_EMIT revisionChanged();
    });
}

EdgeDockThemeState &EdgeDockThemeState::shared()
{
    // Never deleted, so it stays usable during static destruction.
    static auto *theme = new EdgeDockThemeState;
    return *theme;
}

bool edgeDockIsSubmitKey(int key, int modifiers)
{
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier);
}
