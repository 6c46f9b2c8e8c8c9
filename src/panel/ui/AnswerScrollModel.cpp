/*
 * Turns the list's reports into the decision whether to keep the bottom in view. Reports of turns,
 * movement and geometry go to the state in one scroll box, the view state's when one is set and
 * otherwise a private one. A copy taken beforehand lets publish() signal only when a flag shown to
 * QML has changed. Scrolling itself is left to the list, which is asked by a signal.
 */
#include "panel/ui/AnswerScrollModel.h"

#include "panel/ui/SpotlightView.h"

#include <QPointer>
#include <QTimer>

AnswerScrollModel::AnswerScrollModel(QObject *parent)
    : QObject(parent)
{
}

ConversationScrollBox &AnswerScrollModel::box() const
{
    // Looked up at each use, because the guarded pointer turns null when the view state is
    // destroyed.
    return m_viewState ? m_viewState->scrollBox() : m_ownBox;
}

QObject *AnswerScrollModel::viewStateObject() const
{
    return m_viewState;
}

void AnswerScrollModel::setViewStateObject(QObject *viewState)
{
    auto *view = qobject_cast<SpotlightView *>(viewState);
    if (view == m_viewState)
        return;
    m_viewState = view;
    Q_EMIT viewStateChanged();
    Q_EMIT stateChanged();
}

double AnswerScrollModel::responseHeight() const
{
    return AnswerAreaLogic::clampedResponseHeight(m_measuredHeight);
}

void AnswerScrollModel::publish(const ConversationScrollState &before)
{
    if (before.isFollowing != box().state.isFollowing || before.isUserScrolling != box().state.isUserScrolling)
        Q_EMIT stateChanged();
}

void AnswerScrollModel::heightMeasured(double height)
{
    if (!AnswerAreaLogic::acceptsMeasuredHeight(m_measuredHeight, height))
        return;
    QTimer::singleShot(0, this, [this, height] {
        // Several reports can be queued before one runs, so the value is compared again.
        if (height == m_measuredHeight)
            return;
        m_measuredHeight = height;
        Q_EMIT measuredHeightChanged();
    });
}

void AnswerScrollModel::turnCountChanged(bool lastTurnIsUser)
{
    const ConversationScrollState before = box().state;
    const bool scroll = AnswerAreaLogic::turnCountChanged(box().state, lastTurnIsUser);
    publish(before);
    if (!scroll)
        return;
    QTimer::singleShot(0, this, [this] {
        // Following may have ended between the report and this call, for instance by a drag.
        if (box().state.isFollowing)
            Q_EMIT scrollToBottomRequested();
    });
}

// Dragging outranks moving, and moving outranks animating: with all three true the phase is
// interacting.
void AnswerScrollModel::phaseChanged(bool dragging, bool moving, bool animating)
{
    using P = ConversationScrollState::Phase;
    // A movement that follows a drag is the deceleration; one started by code is an animation.
    const P phase = dragging ? P::interacting
        : moving             ? (box().state.isUserScrolling ? P::decelerating : P::animating)
        : animating          ? P::animating
                             : P::idle;
    const ConversationScrollState before = box().state;
    box().phaseChanged(phase);
    publish(before);
}

void AnswerScrollModel::geometryChanged(double contentHeight, double viewportHeight, double offset, double bottomInset)
{
    const ConversationScrollState::Geometry now { contentHeight, viewportHeight, offset, bottomInset };
    if (now == m_geometry)
        return;
    const ConversationScrollState::Geometry old = m_geometry;
    // Stored before any signal goes out, so an identical report made by a listener ends at the
    // check above.
    m_geometry = now;
    const ConversationScrollState before = box().state;
    const bool scroll = box().geometryChanged(old, now);
    publish(before);
    if (scroll)
        Q_EMIT scrollToBottomRequested();
}

void AnswerScrollModel::follow()
{
    const ConversationScrollState before = box().state;
    box().reset();
    publish(before);
}
