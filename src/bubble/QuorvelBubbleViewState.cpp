/*
 * Holds what the bubble's view displays: the two button rails, the ask field and the tooltip.
 * Hovering drives three delayed tasks, one that collapses the bubble, one that shows or hides the
 * tooltip and one that ends its warm period. Clicks come in through activate() and submitAsk() and
 * leave as actionRequested. State changes are announced by the one signal changed(), after the
 * fields are set.
 */
#include "bubble/QuorvelBubbleViewState.h"

#include "base/async/Clock.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = QuorvelBubbleAction::Kind;

namespace {

// These strings link the view's buttons to actions: bubbleRail() hands them out and actionForKey()
// maps them back, so they must stay distinct.
QString bubbleKeyOf(Kind kind)
{
    switch (kind) {
    case Kind::summarize:
        return u"summarize"_s;
    case Kind::explain:
        return u"explain"_s;
    case Kind::rewrite:
        return u"rewrite"_s;
    case Kind::translate:
        return u"translate"_s;
    case Kind::fixGrammar:
        return u"fixGrammar"_s;
    case Kind::copyMarkdown:
        return u"copyMarkdown"_s;
    case Kind::ask:
        break;
    }
    return u"ask"_s;
}

QVariantList bubbleRail(const QList<QuorvelBubbleAction> &actions)
{
    QVariantList rail;
    for (const QuorvelBubbleAction &action : actions)
        rail.append(QVariantMap { { u"key"_s, bubbleKeyOf(action.kind()) }, { u"symbol"_s, action.symbol() } });
    return rail;
}

} // namespace

QuorvelBubbleViewState::QuorvelBubbleViewState(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

Clock &QuorvelBubbleViewState::clock() const
{
    return m_clock ? *m_clock : systemClock();
}

// Searches the two rails only, so a key such as "chevron" gives nothing and callers must handle
// that.
std::optional<QuorvelBubbleAction> QuorvelBubbleViewState::actionForKey(const QString &key)
{
    for (const QuorvelBubbleAction &action :
        QuorvelBubbleAction::primaryActions() + QuorvelBubbleAction::secondaryActions()) {
        if (bubbleKeyOf(action.kind()) == key)
            return action;
    }
    return std::nullopt;
}

QVariantList QuorvelBubbleViewState::primaryRail() const
{
    return bubbleRail(QuorvelBubbleAction::primaryActions());
}

QVariantList QuorvelBubbleViewState::secondaryRail() const
{
    return bubbleRail(QuorvelBubbleAction::secondaryActions());
}

void QuorvelBubbleViewState::setAskText(const QString &text)
{
    // An unchanged text emits nothing, so a view that writes back the value it was just given does
    // not loop.
    if (m_askText == text)
        return;
    m_askText = text;
    Q_EMIT changed();
}

void QuorvelBubbleViewState::setAskFocused(bool focused)
{
    if (m_askFocused == focused)
        return;
    m_askFocused = focused;
    Q_EMIT changed();
    // Asked for only when focus is gained, after changed(), so the view has seen the new state by
    // then.
    if (focused)
        Q_EMIT focusRequested();
}

QString QuorvelBubbleViewState::textForKey(const QString &key) const
{
    if (key == u"ask"_s)
        return u"Ask a question"_s;
    if (key == u"chevron"_s)
        return m_showingSecondaryRail ? u"Back"_s : u"More actions"_s;
    if (const auto action = actionForKey(key))
        return action->title().value_or(QString());
    return QString();
}

QString QuorvelBubbleViewState::tooltipText() const
{
    if (m_tooltipKey.isEmpty())
        return QString();
    // The text recorded at hover time wins. "chevron" has no action to take a title from, and its
    // label depends on the rail shown at that moment.
    const QString recorded = m_tooltipTextOverride.value(m_tooltipKey);
    if (!recorded.isEmpty())
        return recorded;
    if (const auto action = actionForKey(m_tooltipKey))
        return action->title().value_or(QString());
    return QString();
}

QString QuorvelBubbleViewState::tooltipKeyHint() const
{
    if (const auto action = actionForKey(m_tooltipKey))
        return action->keyHint().value_or(QString());
    return QString();
}

void QuorvelBubbleViewState::handleHover(bool inside)
{
    // Coming back within the 90 ms below keeps the bubble expanded.
    m_collapseTask.cancel();
    if (inside) {
        if (!m_hovering) {
            m_hovering = true;
            Q_EMIT changed();
        }
        return;
    }
    hideTooltip();
    m_collapseTask = TaskHandle::start([this](std::stop_token stop) -> QCoro::Task<void> {
        QPointer<QuorvelBubbleViewState> self(this);
        co_await clock().sleep(90ms, stop);
        // Focus is read after the sleep, so an ask field focused during the wait also prevents the
        // collapse, and m_hovering then stays set.
        if (!self || stop.stop_requested() || m_askFocused)
            co_return;
        m_hovering = false;
        m_askOpen = false;
        m_showingSecondaryRail = false;
        Q_EMIT changed();
    });
}

void QuorvelBubbleViewState::buttonHovered(const QString &key, bool inside, double centerX)
{
    if (inside)
        showTooltip(key, textForKey(key), centerX);
    else
        hideTooltip();
}

void QuorvelBubbleViewState::showTooltip(const QString &key, const QString &text, double centerX)
{
    // Showing and hiding share this handle, so moving to the next button within 50 ms cancels the
    // hide and the tooltip does not blink out.
    m_tooltipTask.cancel();
    m_warmthTask.cancel();
    m_tooltipTextOverride.insert(key, text);
    m_tooltipCenterX = centerX;
    // While warm, the tooltip switches at once and without animation. After a leave at 0 ms,
    // entering a button at 300 ms shows its tooltip immediately; entering at 700 ms waits the full
    // 380 ms again.
    if (m_tooltipWarm) {
        m_tooltipKey = key;
        m_tooltipAnimated = false;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    m_tooltipTask = TaskHandle::start([this, key](std::stop_token stop) -> QCoro::Task<void> {
        QPointer<QuorvelBubbleViewState> self(this);
        co_await clock().sleep(380ms, stop);
        if (!self || stop.stop_requested())
            co_return;
        m_tooltipKey = key;
        m_tooltipAnimated = true;
        // Stays warm until the task started by hideTooltip() runs out.
        m_tooltipWarm = true;
        Q_EMIT changed();
    });
}

// Starts two timers: the tooltip goes after 50 ms, the warmth only after 600 ms, which leaves a
// span where no tooltip is up but the next one still appears at once.
void QuorvelBubbleViewState::hideTooltip()
{
    m_tooltipTask = TaskHandle::start([this](std::stop_token stop) -> QCoro::Task<void> {
        QPointer<QuorvelBubbleViewState> self(this);
        co_await clock().sleep(50ms, stop);
        if (!self || stop.stop_requested())
            co_return;
        m_tooltipKey.clear();
        m_tooltipAnimated = true;
        Q_EMIT changed();
    });
    m_warmthTask = TaskHandle::start([this](std::stop_token stop) -> QCoro::Task<void> {
        QPointer<QuorvelBubbleViewState> self(this);
        co_await clock().sleep(600ms, stop);
        if (!self || stop.stop_requested())
            co_return;
        m_tooltipWarm = false;
        Q_EMIT changed();
    });
}

void QuorvelBubbleViewState::activate(const QString &key)
{
    if (key == u"ask"_s) {
        m_askOpen = true;
        // Without this a tooltip still waiting out its delay would appear after the ask field has
        // opened.
        m_tooltipTask.cancel();
        m_tooltipKey.clear();
        m_tooltipAnimated = false;
        Q_EMIT changed();
        // Emits changed() again and requests focus, but only if the field was not focused already.
        setAskFocused(true);
        return;
    }
    if (key == u"chevron"_s) {
        m_showingSecondaryRail = !m_showingSecondaryRail;
        Q_EMIT changed();
        return;
    }
    if (const auto action = actionForKey(key))
        Q_EMIT actionRequested(*action);
}

void QuorvelBubbleViewState::submitAsk()
{
    const QString question = m_askText.trimmed();
    if (question.isEmpty())
        return;
    // The signal carries the trimmed question; a blank one never gets here and leaves the typed
    // text as it is.
    Q_EMIT actionRequested(QuorvelBubbleAction::ask(question));
    setAskText(QString());
}

void QuorvelBubbleViewState::closeAsk()
{
    // Sets the fields directly rather than through the setters, so the view gets one changed() for
    // all three.
    m_askFocused = false;
    m_askText.clear();
    m_askOpen = false;
    Q_EMIT changed();
}

// Stops the timers so that none of them changes the state after the view has gone. The state
// itself is kept; closeAsk() is what resets the ask field.
void QuorvelBubbleViewState::disappeared()
{
    m_collapseTask.cancel();
    m_tooltipTask.cancel();
    m_warmthTask.cancel();
}
