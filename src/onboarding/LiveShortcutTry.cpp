/*
 * Follows one card from waiting to opened by listening to the event bus while the card is shown.
 * Showing it subscribes and clears an earlier result; hiding it unsubscribes but keeps the result.
 * A panel event sets `m_opened`, then the screen-read event fills `m_read`, which picks the
 * sentence in `openedText`.
 */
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
    // The handler uses members that are gone by the time the QObject base would drop the
    // connection.
    disconnect(m_subscription);
}

QStringList LiveShortcutTry::keycaps() const
{
    return OnboardingLogic::keycapTexts(m_keyCode, m_modifiers);
}

QString LiveShortcutTry::openedText() const
{
    using namespace Qt::StringLiterals;
    if (m_read == u"read"_s)
        return u"Quorvel opened over this window and read it. Press the same keys to close it."_s;
    if (m_read == u"off"_s)
        return u"Quorvel opened over this window. It didn't read it: reading the screen is off in Settings \u25B8 App "
               "Context. Press the same keys to close it."_s;
    // Also covers the moment before the read is decided, so it claims nothing about reading.
    return u"Quorvel opened over this window. Press the same keys to close it."_s;
}

void LiveShortcutTry::setShown(bool shown)
{
    // A repeated `true` must not wipe an opening already seen.
    if (shown == m_shown)
        return;
    m_shown = shown;
    disconnect(m_subscription);
    if (shown) {
        // The card is made anew each time the welcome step comes back.
        if (m_opened) {
            m_opened = false;
            m_read.clear();
            Q_EMIT openedChanged();
        }
        m_subscription = connect(&m_bus, &EventBus::posted, this, [this](const QString &name, const QVariant &object) {
            if (name == EventNames::panelDidShow && !m_opened) {
                m_opened = true;
                Q_EMIT openedChanged();
            } else if (name == EventNames::screenReadDecided && m_opened && m_read.isEmpty()) {
                // The read of the opening that turned the card, decided just after the panel showed.
                m_read = EventBus::textObject(object).value_or(QString());
                Q_EMIT openedChanged();
            }
        });
    }
    Q_EMIT shownChanged();
}
