#include "panel/ui/AnswerScrollModel.h"

#include <QPointer>
#include <QTimer>

AnswerScrollModel::AnswerScrollModel(QObject *parent)
    : QObject(parent)
{
}

double AnswerScrollModel::responseHeight() const
{
    return AnswerAreaLogic::clampedResponseHeight(m_measuredHeight);
}

void AnswerScrollModel::publish(const ConversationScrollState &before)
{
    if (before.isFollowing != m_box.state.isFollowing || before.isUserScrolling != m_box.state.isUserScrolling)
        Q_EMIT stateChanged();
}

void AnswerScrollModel::heightMeasured(double height)
{
    if (!AnswerAreaLogic::acceptsMeasuredHeight(m_measuredHeight, height))
        return;
    QTimer::singleShot(0, this, [this, height] {
        if (height == m_measuredHeight)
            return;
        m_measuredHeight = height;
        Q_EMIT measuredHeightChanged();
    });
}

void AnswerScrollModel::turnCountChanged(bool lastTurnIsUser)
{
    const ConversationScrollState before = m_box.state;
    const bool scroll = AnswerAreaLogic::turnCountChanged(m_box.state, lastTurnIsUser);
    publish(before);
    if (!scroll)
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_box.state.isFollowing)
            Q_EMIT scrollToBottomRequested();
    });
}

void AnswerScrollModel::phaseChanged(bool dragging, bool moving, bool animating)
{
    using P = ConversationScrollState::Phase;
    // A movement that follows a drag is the deceleration; one started by code is an animation.
    const P phase = dragging ? P::interacting
        : moving             ? (m_box.state.isUserScrolling ? P::decelerating : P::animating)
        : animating          ? P::animating
                             : P::idle;
    const ConversationScrollState before = m_box.state;
    m_box.phaseChanged(phase);
    publish(before);
}

void AnswerScrollModel::geometryChanged(double contentHeight, double viewportHeight, double offset, double bottomInset)
{
    const ConversationScrollState::Geometry now { contentHeight, viewportHeight, offset, bottomInset };
    if (now == m_geometry)
        return;
    const ConversationScrollState::Geometry old = m_geometry;
    m_geometry = now;
    const ConversationScrollState before = m_box.state;
    const bool scroll = m_box.geometryChanged(old, now);
    publish(before);
    if (scroll)
        Q_EMIT scrollToBottomRequested();
}

void AnswerScrollModel::follow()
{
    const ConversationScrollState before = m_box.state;
    m_box.reset();
    publish(before);
}
