// The spine of the selection bubble: a mouse selection in another application brings the bubble;
// its actions open the card, write in place or go to the main panel.
#pragma once

#include "bubble/BubbleAction.h"
#include "bubble/QuorvelResultModel.h"

#include "base/async/TaskHandle.h"
#include "platform/screens/PanelGeometry.h"
#include "platform/accessibility/AtspiTextSelection.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class QuorvelInPlaceWriter;

/// The text the bubble was shown for and where its content sits (y-up points).
struct QuorvelSelection {
    QString text;
    PanelPoint anchorTopLeft;
    friend bool operator==(const QuorvelSelection &, const QuorvelSelection &) = default;
};

/// What a selection read found: the text and, when it came from an accessible text element, that
/// element (null for PRIMARY), which in-place writes go through.
struct QuorvelSelectionRead {
    QString text;
    std::shared_ptr<SelectedTextField> field;
    /// The application took the PRIMARY selection again since the press: a selection made anew,
    /// even of the same text.
    bool madeAnew = false;
};

/// @brief The bubble's and the card's windows as the controller drives them.
class BubbleSurfaces {
public:
    virtual ~BubbleSurfaces();
    /// Places the bubble at the anchor (made on first use) and fades it in.
    virtual void showBubble(PanelPoint anchor, PanelPoint mouseUp) = 0;
    virtual void hideBubble() = 0;
    [[nodiscard]] virtual bool isBubbleVisible() const = 0;
    /// Resets the card's sizer, places it at the anchor, fades it in and gives it the keyboard.
    virtual void showResult(PanelPoint anchor, PanelPoint mouseUp) = 0;
    virtual void hideResult() = 0;
    [[nodiscard]] virtual bool isResultVisible() const = 0;
};

/// @brief Watches selections in other applications and runs the bubble's actions (main thread).
class QuorvelBubbleController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds checkDelay { 120 };
    /// Stored key codes of S, E, R, T, G, C (the six actions in rail order) and the Alt mask.
    static constexpr quint32 altModifier = 2048;

    struct Ports {
        /// The "quorvelBubbleEnabled" setting; unset: on.
        std::function<bool()> isBubbleEnabled;
        /// Whether one of this application's windows is the active one; unset: never.
        std::function<bool()> isOwnApplicationActive;
        /// The process of the active window; unset: none (no bubble).
        std::function<std::optional<qint32>()> frontmostPid;
        /// Reads the selected text of the process off the main thread; unset: nothing. A stop
        /// starts no further call: the read ends once the call under way returns.
        std::function<QCoro::Task<std::optional<QuorvelSelectionRead>>(qint32 pid, std::stop_token stop)>
            readSelection;
        /// Whether an answer can be requested now (signed in and a model); unset: no.
        std::function<bool()> canRequest;
        /// Opens the main panel with a prompt; false when there is no main panel (the card is used).
        std::function<bool(const QString &prompt, const QString &displayText)> openPanel;
        /// Binds the transient keys (stored codes, one mask) and releases them.
        std::function<void(const std::vector<quint32> &keyCodes, quint32 modifiers)> registerTransientHotkeys;
        std::function<void()> unregisterTransientHotkeys;
        /// Holds or releases the Escape watch.
        std::function<void(bool held)> holdEscape;
        /// The windows; none: nothing shows.
        BubbleSurfaces *surfaces = nullptr;
        /// The check's delay; none: the system clock.
        Clock *clock = nullptr;
    };

    QuorvelBubbleController(Ports ports, QuorvelResultModel &model, QObject *parent = nullptr);
    ~QuorvelBubbleController() override;

    /// A left release in another application at `location` (y-up points).
    void handleMouseUp(PanelPoint location);
    /// A left or right press in another application.
    void handleMouseDown();
    /// Escape pressed in another application.
    void handleEscape();
    /// The transient key at `index` was pressed.
    void handleShortcut(int index);
    /// Runs an action on the selection the bubble shows.
    void perform(const QuorvelBubbleAction &action);
    void closeResult();
    void cancelSelectionRead();
    void hideBubble();
    /// The settings toggle was switched off: read, bubble, answer and card stop, in that order.
    void switchOff();
    /// Re-evaluates whether the Escape watch is needed (the windows call it after fades).
    void updateEscapeHold();
    /// The application quits: no read starts any more, and a read under way gets `budget` to end
    /// on its own, then is asked to stop and gets `budget` again (the event loop runs meanwhile).
    /// False when it was still under way after that.
    bool finishAtQuit(std::chrono::milliseconds budget);

    [[nodiscard]] const std::optional<QuorvelSelection> &selection() const { return m_selection; }
    [[nodiscard]] PanelPoint anchorTopLeft() const { return m_anchorTopLeft; }
    [[nodiscard]] PanelPoint mouseUpLocation() const { return m_mouseUpLocation; }
    [[nodiscard]] const QList<QuorvelBubbleAction> &shortcutActions() const { return m_shortcutActions; }
    [[nodiscard]] int selectionGeneration() const { return m_selectionGeneration; }
    [[nodiscard]] bool isWritingInPlace() const;
    [[nodiscard]] QuorvelResultModel &resultModel() const { return m_model; }

    /// The six stored key codes of the shortcuts, in rail order.
    [[nodiscard]] static std::vector<quint32> shortcutKeyCodes();

Q_SIGNALS:
    /// A selection read began (generation) or ended with the bubble shown or not.
    void selectionReadStarted(int generation);
    void bubbleShown();
    void resultShown();

private:
    void scheduleSelectionCheck();
    void checkSelection();
    QCoro::Task<void> readBody(int generation, qint32 pid, PanelPoint anchor, std::stop_token stop);
    void showBubble(QuorvelSelectionRead read, PanelPoint anchor);
    void registerShortcuts();
    void showResult(const QuorvelBubbleAction &action);
    void openResultPanel();
    [[nodiscard]] Clock &clock() const;

    Ports m_ports;
    QuorvelResultModel &m_model;
    TaskHandle m_pendingCheck;
    TaskHandle m_selectionRead;
    int m_selectionGeneration = 0;
    std::optional<QuorvelSelection> m_selection;
    /// The process and the text the last finished check read (none read: empty text).
    std::optional<std::pair<qint32, QString>> m_lastRead;
    /// The element the shown selection was read from. An in-place write goes through it rather
    /// than a focus query at the key press: the shortcut's key grab takes the focused state away.
    std::shared_ptr<SelectedTextField> m_selectionField;
    PanelPoint m_anchorTopLeft;
    PanelPoint m_mouseUpLocation;
    QList<QuorvelBubbleAction> m_shortcutActions;
    std::shared_ptr<QuorvelInPlaceWriter> m_writer;
    bool m_escapeHeld = false;
    bool m_quitting = false;
};
