#include "onboarding/LiveShortcutTry.h"

#include "base/EventBus.h"
#include "onboarding/OnboardingLogic.h"

LiveShortcutTry::LiveShortcutTry(quint32 keyCode, quint32 modifiers, EventBus &bus, QObject *parent)
    : QObject(parent)
    , m_keyCode(keyCode)
    , m_modifiers(modifiers)
    , m_bus(bus)
{
}

LiveShortcutTry::~LiveShortcutTry()
{
    disconnect(m_subscription);
}

QStringList LiveShortcutTry::keycaps() const
{
    return OnboardingLogic::keycapTexts(m_keyCode, m_modifiers);
}

QString LiveShortcutTry::openedText() const
{
    using namespace Qt::StringLiterals;
    if (m_openingReadTheScreen)
        return u"Quorvel opened over this window and read it. Press the same keys to close it."_s;
    return u"Quorvel opened over this window. It didn't read it: reading the screen is off in Settings \u25B8 App "
           "Context. Press the same keys to close it."_s;
}

void LiveShortcutTry::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    disconnect(m_subscription);
    if (shown) {
        // The card is made anew each time the welcome step comes back.
        if (m_opened) {
            m_opened = false;
            Q_EMIT openedChanged();
        }
        m_subscription = connect(&m_bus, &EventBus::posted, this, [this](const QString &name) {
            if (name != EventNames::panelDidShow || m_opened)
                return;
            m_opened = true;
            m_openingReadTheScreen = !m_readsScreen || m_readsScreen();
            Q_EMIT openedChanged();
        });
    }
    Q_EMIT shownChanged();
}
