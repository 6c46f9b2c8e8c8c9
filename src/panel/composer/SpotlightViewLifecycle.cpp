/*
 * Translates named events from the bus into panel visibility, focus requests and calls to the
 * conversation engine. received() picks the reaction by name; many reactions go through later(),
 * so they run in a following turn of the event loop, after the poster has returned. The functions
 * in Engine are optional, and each is tested before it is called.
 */
#include "panel/composer/SpotlightViewLifecycle.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "panel/composer/HeightBroadcaster.h"

#include "base/async/Cancellation.h"
#include "base/async/Sleep.h"

#include <QPointer>
#include <QTimer>

using namespace std::chrono_literals;

SpotlightViewLifecycle::SpotlightViewLifecycle(EventBus &bus, Settings &settings, Engine engine,
    HeightBroadcaster &heights, ConversationScrollBox &scrollBox, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_settings(settings)
    , m_engine(std::move(engine))
    , m_heights(heights)
    , m_scrollBox(scrollBox)
    , m_clock(clock)
{
    connect(&m_bus, &EventBus::posted, this, [this](const QString &name) { received(name); });
}

void SpotlightViewLifecycle::setMeasuredResponseHeight(double height)
{
    // Writing the same height again emits nothing, so a binding that reports its own height does
    // not set off another round.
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

namespace {

// All that is needed after the wait is passed by value and so lives in the coroutine's frame.
// `life` turns null if the object is destroyed meanwhile, and a cancelled sleep ends the task
// without a focus request.
QCoro::Task<void> focusLater(QPointer<SpotlightViewLifecycle> life, Clock *clock, std::stop_token token)
{
    try {
        co_await sleep(150ms, token, *clock);
    } catch (const CancelledError &) {
        co_return;
    }
    if (life)
        Q_EMIT life->focusRequested();
}

} // namespace

void SpotlightViewLifecycle::chatModeChanged(bool isInChatMode)
{
    if (!isInChatMode)
        return;
    m_chatModeFocus = TaskHandle::start([life = QPointer<SpotlightViewLifecycle>(this), clock = &m_clock](
                                            std::stop_token token) { return focusLater(life, clock, token); });
}

void SpotlightViewLifecycle::received(const QString &name)
{
    // Without a compositor a fading window is drawn over black, not over what lies behind it: the
    // panel then shows at its final look at once, and keeps it until it is ordered out.
    const bool fades = !m_engine.windowFades || m_engine.windowFades();
    if (name == EventNames::panelWillShow) {
        // Starting from hidden makes the setVisible(true) of panelDidShow a real change, which is
        // signalled and can be animated.
        setVisible(false, Transition::immediate);
    } else if (name == EventNames::panelDidShow) {
        Q_EMIT focusRequested();
        setVisible(true, fades ? Transition::easeOut018 : Transition::immediate);
        // One report per showing at most: chat mode takes precedence, and the height is broadcast
        // only outside it when there is content.
        if (m_engine.isInChatMode && m_engine.isInChatMode())
            m_bus.post(EventNames::chatModeActivated);
        else if (m_engine.hasConversationContent && m_engine.hasConversationContent())
            m_heights.scheduleHeightBroadcast();
        later([this] { Q_EMIT focusRequested(); });
    } else if (name == EventNames::panelWillHide) {
        // Without fading nothing happens here, and panelDidHide makes the change.
        if (fades)
            later([this] { setVisible(false, Transition::easeIn014); });
    } else if (name == EventNames::panelDismissCancelled) {
        later([this, fades] { setVisible(true, fades ? Transition::easeOut018 : Transition::immediate); });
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
    // Stored before the signal, because both properties share isPanelVisibleChanged and a listener
    // reads the transition along with the new state.
    m_transition = transition;
    if (m_isPanelVisible == visible)
        return;
    m_isPanelVisible = visible;
    Q_EMIT isPanelVisibleChanged();
}

void SpotlightViewLifecycle::later(std::function<void()> step)
{
    // With `this` as the context, a step still waiting when the object is destroyed does not run,
    // so the steps may capture `this`.
    QTimer::singleShot(0, this, std::move(step));
}
