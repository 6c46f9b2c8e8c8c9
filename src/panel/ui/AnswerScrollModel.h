// The answer area's follow-the-bottom state and its measured height, for QML.
#pragma once

#include "panel/ConversationScrollBox.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// @brief The answer area's scroll rules: QML reports the list's geometry, scroll phase, turn count
/// and measured content height; this says when to scroll to the bottom and how high the area is.
class SpotlightView;

class AnswerScrollModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The list keeps itself scrolled to the bottom.
    Q_PROPERTY(bool isFollowing READ isFollowing NOTIFY stateChanged)
    /// The user is dragging, or the list decelerates after a drag.
    Q_PROPERTY(bool isUserScrolling READ isUserScrolling NOTIFY stateChanged)
    /// The last accepted content height (0 until one is measured).
    Q_PROPERTY(double measuredHeight READ measuredHeight NOTIFY measuredHeightChanged)
    /// The area's height: the measured height, never below 64 nor above 420.
    Q_PROPERTY(double responseHeight READ responseHeight NOTIFY measuredHeightChanged)
    /// The panel's root view state (SpotlightViewState) whose scroll-state box this area shares
    /// with the transcript; without one the area keeps a box of its own.
    Q_PROPERTY(QObject *viewState READ viewStateObject WRITE setViewStateObject NOTIFY viewStateChanged)

public:
    explicit AnswerScrollModel(QObject *parent = nullptr);

    [[nodiscard]] bool isFollowing() const { return box().state.isFollowing; }
    [[nodiscard]] bool isUserScrolling() const { return box().state.isUserScrolling; }
    [[nodiscard]] QObject *viewStateObject() const;
    void setViewStateObject(QObject *viewState);
    [[nodiscard]] double measuredHeight() const { return m_measuredHeight; }
    [[nodiscard]] double responseHeight() const;

    /// A newly laid-out content height; stored on the next event-loop turn when it passes the
    /// raw and clamped one-point filters.
    Q_INVOKABLE void heightMeasured(double height);
    /// The number of turns changed. Emits scrollToBottomRequested on the next event-loop turn if
    /// still following then.
    Q_INVOKABLE void turnCountChanged(bool lastTurnIsUser);
    /// The list's movement: a drag; a movement that goes on after a drag (decelerating) or that code
    /// started (animating); `animating` for other programmatic scrolls.
    Q_INVOKABLE void phaseChanged(bool dragging, bool moving, bool animating);
    /// The list's geometry; emits scrollToBottomRequested when the bottom is to be kept in view.
    Q_INVOKABLE void geometryChanged(double contentHeight, double viewportHeight, double offset, double bottomInset);
    /// Follows the newest content again (a follow-up was sent from a selection).
    Q_INVOKABLE void follow();

Q_SIGNALS:
    void stateChanged();
    void measuredHeightChanged();
    void scrollToBottomRequested();
    void viewStateChanged();

private:
    void publish(const ConversationScrollState &before);
    [[nodiscard]] ConversationScrollBox &box() const;

    QPointer<SpotlightView> m_viewState;
    mutable ConversationScrollBox m_ownBox; ///< only while no view state is set
    ConversationScrollState::Geometry m_geometry;
    double m_measuredHeight = 0;
};
