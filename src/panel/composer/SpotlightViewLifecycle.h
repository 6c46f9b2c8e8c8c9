// The root view's reactions to the panel's life: visible or not (with the animation each change
// takes), focusing the field on every showing, the chat-mode and height reports after a show, the
// shell's new-conversation request and a web-search setting changed elsewhere.
#pragma once

#include "base/async/Clock.h"
#include "base/async/TaskHandle.h"
#include "panel/ConversationScrollBox.h"

#include <QObject>

#include <functional>

class EventBus;
class HeightBroadcaster;
class Settings;

/// @brief Follows the panel's notifications for the root view.
class SpotlightViewLifecycle : public QObject {
    Q_OBJECT
    /// True while the panel is on screen; drives the fade and scale of the root column.
    Q_PROPERTY(bool isPanelVisible READ isPanelVisible NOTIFY isPanelVisibleChanged)
    /// How the last change of isPanelVisible is drawn.
    Q_PROPERTY(Transition visibilityTransition READ visibilityTransition NOTIFY isPanelVisibleChanged)
    /// Last measured height of the answer area; 0 after a new conversation.
    Q_PROPERTY(double measuredResponseHeight READ measuredResponseHeight WRITE setMeasuredResponseHeight NOTIFY
            measuredResponseHeightChanged)

public:
    enum class Transition { immediate, easeOut018, easeIn014 };
    Q_ENUM(Transition)

    /// @brief What the reactions read from and do to the conversation engine.
    struct Engine {
        std::function<bool()> isInChatMode;
        std::function<bool()> hasConversationContent;
        std::function<void()> endConversation;
        std::function<void(bool)> setWebSearchEnabled;
        /// Whether the panel's window can fade on the screen (a compositor draws it see-through);
        /// when false it shows and goes at its final look at once. Unset: it can.
        std::function<bool()> windowFades;
    };

    SpotlightViewLifecycle(EventBus &bus, Settings &settings, Engine engine, HeightBroadcaster &heights,
        ConversationScrollBox &scrollBox, Clock &clock = systemClock(), QObject *parent = nullptr);

    [[nodiscard]] bool isPanelVisible() const { return m_isPanelVisible; }
    [[nodiscard]] Transition visibilityTransition() const { return m_transition; }
    [[nodiscard]] double measuredResponseHeight() const { return m_measuredResponseHeight; }
    void setMeasuredResponseHeight(double height);

    /// A fresh conversation: the engine ends the current one, the answer height and the scroll
    /// state start over.
    void startNewConversation();
    /// Entering chat mode focuses the composer field 0.15 s later; leaving it changes no focus.
    void chatModeChanged(bool isInChatMode);

Q_SIGNALS:
    void isPanelVisibleChanged();
    void measuredResponseHeightChanged();
    /// The composer field takes the focus (twice on every showing: at once and a turn later).
    void focusRequested();

private:
    void received(const QString &name);
    void setVisible(bool visible, Transition transition);
    void later(std::function<void()> step);

    EventBus &m_bus;
    Settings &m_settings;
    Engine m_engine;
    HeightBroadcaster &m_heights;
    ConversationScrollBox &m_scrollBox;
    bool m_isPanelVisible = false;
    Transition m_transition = Transition::immediate;
    double m_measuredResponseHeight = 0;
    Clock &m_clock;
    TaskHandle m_chatModeFocus;
};
