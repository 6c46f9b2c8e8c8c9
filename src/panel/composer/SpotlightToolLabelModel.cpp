/*
 * Times the hover labels with two delayed tasks and a warm flag. From cold, present() waits for
 * revealDelay, then sets the flag and shows the label; while warm it shows the label at once.
 * dismiss() takes the label away and, if warm, starts the coolDelay after which the flag is
 * cleared.
 */
#include "panel/composer/SpotlightToolLabelModel.h"

#include "base/async/Clock.h"

#include <QPointer>

SpotlightToolLabelModel::SpotlightToolLabelModel(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

SpotlightToolLabelModel::~SpotlightToolLabelModel() = default;

SpotlightToolLabelModel &SpotlightToolLabelModel::shared()
{
    // Never deleted, so it takes no part in the destruction of statics at exit.
    static auto *model = new SpotlightToolLabelModel(systemClock());
    return *model;
}

void SpotlightToolLabelModel::present(const QString &title, const QRectF &anchor)
{
    m_revealTask.cancel();
    // A cool-down begun by the previous button must not end the warmth while this label is up.
    m_coolTask = TaskHandle();
    if (m_isWarm) {
        setPresentation(Presentation { title, anchor, true });
        return;
    }
    QPointer<SpotlightToolLabelModel> self(this);
    Clock &clock = m_clock;
    m_revealTask = TaskHandle::start([self, &clock, title, anchor](std::stop_token stop) -> QCoro::Task<void> {
        co_await clock.sleep(revealDelay, stop);
        // The model may have been destroyed during the sleep, so `self` is tested before it is
        // used.
        if (stop.stop_requested() || !self)
            co_return;
        self->setWarm(true);
        self->setPresentation(Presentation { title, anchor, false });
    });
}

void SpotlightToolLabelModel::dismiss(const QString &title)
{
    m_revealTask = TaskHandle();
    // Another button's label may already be showing when this one is left; it stays, and no
    // cool-down starts.
    if (m_presentation && m_presentation->title != title)
        return;
    setPresentation(std::nullopt);
    m_coolTask.cancel();
    if (!m_isWarm)
        return; // nothing to cool down
    QPointer<SpotlightToolLabelModel> self(this);
    Clock &clock = m_clock;
    m_coolTask = TaskHandle::start([self, &clock](std::stop_token stop) -> QCoro::Task<void> {
        co_await clock.sleep(coolDelay, stop);
        if (stop.stop_requested() || !self)
            co_return;
        self->setWarm(false);
    });
}

void SpotlightToolLabelModel::hideNow()
{
    m_revealTask = TaskHandle();
    setPresentation(std::nullopt);
}

QPointF SpotlightToolLabelModel::labelCentre(const QRectF &anchor)
{
    // An anchor whose top is at 100 puts the centre at 82.
    return { anchor.center().x(), anchor.top() - 7 - 11 };
}

double SpotlightToolLabelModel::hoverScale(bool isHovering, bool isEnabled, bool reduceMotion)
{
    return isHovering && isEnabled && !reduceMotion ? 1.12 : 1.0;
}

void SpotlightToolLabelModel::setPresentation(std::optional<Presentation> presentation)
{
    if (presentation == m_presentation)
        return;
    m_presentation = std::move(presentation);
    Q_EMIT presentationChanged();
}

void SpotlightToolLabelModel::setWarm(bool warm)
{
    if (warm == m_isWarm)
        return;
    m_isWarm = warm;
    Q_EMIT isWarmChanged();
}
