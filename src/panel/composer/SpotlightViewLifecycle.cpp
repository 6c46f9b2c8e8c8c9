#include "panel/composer/SpotlightViewLifecycle.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "panel/composer/HeightBroadcaster.h"

#include <QTimer>

SpotlightViewLifecycle::SpotlightViewLifecycle(EventBus &bus, Settings &settings, Engine engine,
    HeightBroadcaster &heights, ConversationScrollBox &scrollBox, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_settings(settings)
    , m_engine(std::move(engine))
    , m_heights(heights)
    , m_scrollBox(scrollBox)
{
    connect(&m_bus, &EventBus::posted, this, [this](const QString &name) { received(name); });
}

void SpotlightViewLifecycle::setMeasuredResponseHeight(double height)
{
    if (m_measuredResponseHeight == height)
        return;
    m_measuredResponseHeight = height;
    Q_EMIT measuredResponseHeightChanged();
}

void SpotlightViewLifecycle::startNewConversation()
{
    if (m_engine.endConversation)
        m_engine.endConversation();
    setMeasuredResponseHeight(0);
    m_scrollBox.reset();
}

void SpotlightViewLifecycle::received(const QString &name)
{
    if (name == EventNames::panelWillShow) {
        setVisible(false, Transition::immediate);
    } else if (name == EventNames::panelDidShow) {
        Q_EMIT focusRequested();
        setVisible(true, Transition::easeOut018);
        if (m_engine.isInChatMode && m_engine.isInChatMode())
            m_bus.post(EventNames::chatModeActivated);
        else if (m_engine.hasConversationContent && m_engine.hasConversationContent())
            m_heights.scheduleHeightBroadcast();
        later([this] { Q_EMIT focusRequested(); });
    } else if (name == EventNames::panelWillHide) {
        later([this] { setVisible(false, Transition::easeIn014); });
    } else if (name == EventNames::panelDismissCancelled) {
        later([this] { setVisible(true, Transition::easeOut018); });
    } else if (name == EventNames::panelDidHide) {
        later([this] { setVisible(false, Transition::immediate); });
    } else if (name == EventNames::newConversationRequested) {
        later([this] { startNewConversation(); });
    } else if (name == EventNames::webSearchPreferenceChanged) {
        if (m_engine.setWebSearchEnabled)
            m_engine.setWebSearchEnabled(m_settings.value(SettingsKeys::webSearchAlwaysOn));
    }
}

void SpotlightViewLifecycle::setVisible(bool visible, Transition transition)
{
    m_transition = transition;
    if (m_isPanelVisible == visible)
        return;
    m_isPanelVisible = visible;
    Q_EMIT isPanelVisibleChanged();
}

void SpotlightViewLifecycle::later(std::function<void()> step)
{
    QTimer::singleShot(0, this, std::move(step));
}
