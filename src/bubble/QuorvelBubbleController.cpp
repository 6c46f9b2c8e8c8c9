/*
 * Takes a mouse release in another application through a delayed check and an asynchronous read to
 * a visible bubble, then runs the chosen action. A result goes to the main panel, back into the
 * source field or to the card; the last two share one result model. A generation counter and stop
 * tokens keep an outdated read from showing anything. The routes that change what is visible or
 * being written end in updateEscapeHold(), so the Escape watch follows the state.
 */
#include "bubble/QuorvelBubbleController.h"

#include "bubble/BubbleLogging.h"
#include "bubble/BubblePlacement.h"
#include "bubble/QuorvelInPlaceWriter.h"

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/RunEventsUntil.h"

#include <QPointer>

BubbleSurfaces::~BubbleSurfaces() = default;

QuorvelBubbleController::QuorvelBubbleController(Ports ports, QuorvelResultModel &model, QObject *parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_model(model)
{
}

QuorvelBubbleController::~QuorvelBubbleController()
{
    m_model.cancel();
    // Released directly, as updateEscapeHold() would ask the surfaces and could decide to keep the
    // hold.
    if (m_escapeHeld && m_ports.holdEscape)
        m_ports.holdEscape(false);
}

Clock &QuorvelBubbleController::clock() const
{
    return m_ports.clock ? *m_ports.clock : systemClock();
}

std::vector<quint32> QuorvelBubbleController::shortcutKeyCodes()
{
    // S, E, R, T, G, C in the stored key numbering.
    return { 1, 14, 15, 17, 5, 8 };
}

bool QuorvelBubbleController::isWritingInPlace() const
{
    return m_writer && m_writer->isWriting();
}

void QuorvelBubbleController::handleMouseUp(PanelPoint location)
{
    m_mouseUpLocation = location;
    qCDebug(lcBubble) << "Left release elsewhere: a check follows";
    scheduleSelectionCheck();
}

void QuorvelBubbleController::handleMouseDown()
{
    qCDebug(lcBubble) << "Press elsewhere";
    cancelSelectionRead();
    // Also cancels the pending check, so the second press of a double-click drops the check its
    // first release scheduled.
    hideBubble();
}

void QuorvelBubbleController::handleEscape()
{
    qCDebug(lcBubble) << "Escape in another application: bubble" << (m_ports.surfaces && m_ports.surfaces->isBubbleVisible());
    cancelSelectionRead();
    hideBubble();
    m_model.cancel();
    m_writer.reset();
    if (m_ports.surfaces)
        m_ports.surfaces->hideResult();
    // hideBubble() has already evaluated the hold, but with the card and the writer possibly still
    // there; only now are both dealt with.
    updateEscapeHold();
}

void QuorvelBubbleController::switchOff()
{
    cancelSelectionRead();
    hideBubble();
    m_model.cancel();
    m_writer.reset();
    if (m_ports.surfaces)
        m_ports.surfaces->hideResult();
    updateEscapeHold();
}

void QuorvelBubbleController::scheduleSelectionCheck()
{
    if (m_quitting)
        return;
    m_pendingCheck = TaskHandle::start([this](std::stop_token stop) -> QCoro::Task<void> {
        QPointer<QuorvelBubbleController> self(this);
        co_await clock().sleep(checkDelay, stop);
        // The controller may be gone after the sleep, so the guard is tested before any member is
        // touched.
        if (self && !stop.stop_requested())
            checkSelection();
    });
}

void QuorvelBubbleController::checkSelection()
{
    if (m_quitting)
        return;
    const bool enabled = !m_ports.isBubbleEnabled || m_ports.isBubbleEnabled();
    const bool ownActive = m_ports.isOwnApplicationActive && m_ports.isOwnApplicationActive();
    const std::optional<qint32> pid = m_ports.frontmostPid ? m_ports.frontmostPid() : std::nullopt;
    if (!enabled || ownActive || !pid) {
        qCDebug(lcBubble) << "No selection check: enabled" << enabled << "ours active" << ownActive << "front" << pid.has_value();
        hideBubble();
        return;
    }
    const PanelPoint anchor = BubblePlacement::anchorFor(m_mouseUpLocation);
    qCDebug(lcBubble) << "Selection check: reading the active application";
    // Raises the generation, so it has to run before the number is captured below; otherwise the
    // new read would count as superseded at once.
    cancelSelectionRead();
    const int generation = m_selectionGeneration;
    Q_EMIT selectionReadStarted(generation);
    m_selectionRead = TaskHandle::start([this, generation, pid = *pid, anchor](std::stop_token stop) {
        return readBody(generation, pid, anchor, std::move(stop));
    });
}

// Reads the selection, then passes it through a series of checks, each of which can end without a
// bubble. The stop, quit and generation checks leave the bubble and m_lastRead untouched, while
// the later ones hide the bubble.
QCoro::Task<void> QuorvelBubbleController::readBody(int generation, qint32 pid, PanelPoint anchor, std::stop_token stop)
{
    QPointer<QuorvelBubbleController> self(this);
    std::optional<QuorvelSelectionRead> read;
    if (m_ports.readSelection) {
        // Named, as a temporary in the awaited expression (the token's copy) is not kept safely by gcc 12.
        auto reading = m_ports.readSelection(pid, stop);
        read = co_await reading;
    }
    if (!self || stop.stop_requested() || m_quitting)
        co_return;
    // Catches a read that finished although a newer check or a press has raised the counter since.
    if (generation != m_selectionGeneration) {
        qCDebug(lcBubble) << "A selection read was superseded";
        co_return;
    }
    // Only a selection made since the last check brings the bubble: a release elsewhere (the tray,
    // the desktop) while the application still holds the same selection reads it again.
    const std::pair<qint32, QString> seen { pid, read ? read->text : QString() };
    const bool unchanged = m_lastRead == seen && !(read && read->madeAnew);
    // Recorded before the eligibility check, so an empty read counts as well: "hello", then
    // nothing, then "hello" again brings the bubble back, while "hello" twice in a row does not
    // unless the second was made anew.
    m_lastRead = seen;
    if (unchanged) {
        qCDebug(lcBubble) << "No bubble: the selection is the one the last check read";
        hideBubble();
        co_return;
    }
    if (!read || !BubbleText::isEligibleSelection(read->text)) {
        qCDebug(lcBubble) << "No bubble: a selection of" << (read ? read->text.size() : -1) << "units";
        hideBubble();
        co_return;
    }
    // Asked a second time because one of our own windows may have become active during the read.
    if (m_ports.isOwnApplicationActive && m_ports.isOwnApplicationActive()) {
        hideBubble();
        co_return;
    }
    showBubble(std::move(*read), anchor);
}

void QuorvelBubbleController::cancelSelectionRead()
{
    ++m_selectionGeneration;
    m_selectionRead.cancel();
}

// Replaces whatever was on screen: the old answer is cancelled, its writer dropped and the card
// hidden before the new bubble appears.
void QuorvelBubbleController::showBubble(QuorvelSelectionRead read, PanelPoint anchor)
{
    // Refers into `read`, which lives until the end of this method; moving out the field below
    // leaves the text intact.
    const QString &text = read.text;
    m_selection = QuorvelSelection { text, anchor };
    m_selectionField = std::move(read.field);
    m_anchorTopLeft = anchor;
    m_model.cancel();
    m_writer.reset();
    if (m_ports.surfaces) {
        m_ports.surfaces->hideResult();
        m_ports.surfaces->showBubble(anchor, m_mouseUpLocation);
    }
    registerShortcuts();
    qCInfo(lcBubble) << "Bubble shown for a selection of" << text.size() << "units";
    // Has to follow showBubble(), because it asks the surfaces what is visible.
    updateEscapeHold();
    Q_EMIT bubbleShown();
}

// Leaves m_selection and the anchor in place, as perform() hides the bubble first and the card
// still needs both.
void QuorvelBubbleController::hideBubble()
{
    m_pendingCheck.cancel();
    // A filled list means the keys are bound, so repeated calls release them only once.
    if (!m_shortcutActions.isEmpty()) {
        m_shortcutActions.clear();
        if (m_ports.unregisterTransientHotkeys)
            m_ports.unregisterTransientHotkeys();
    }
    if (m_ports.surfaces)
        m_ports.surfaces->hideBubble();
    updateEscapeHold();
}

void QuorvelBubbleController::registerShortcuts()
{
    m_shortcutActions = QuorvelBubbleAction::primaryActions() + QuorvelBubbleAction::secondaryActions();
    if (m_ports.registerTransientHotkeys)
        m_ports.registerTransientHotkeys(shortcutKeyCodes(), altModifier);
}

void QuorvelBubbleController::handleShortcut(int index)
{
    // The list is empty while no bubble is up, so a key press arriving late is dropped here.
    if (index < 0 || index >= m_shortcutActions.size())
        return;
    perform(m_shortcutActions.at(index));
}

void QuorvelBubbleController::perform(const QuorvelBubbleAction &action)
{
    if (!m_selection)
        return;
    const QString text = m_selection->text;
    using Kind = QuorvelBubbleAction::Kind;
    switch (action.kind()) {
    case Kind::explain:
        if (m_ports.openPanel) {
            hideBubble();
            // When the panel does not take the prompt, the action goes on to the card below.
            if (m_ports.openPanel(action.prompt(text), action.displayText(text)))
                return;
        }
        break;
    case Kind::rewrite:
    case Kind::fixGrammar:
        // Writing in place needs a field; a selection without one, or no means to request an
        // answer, leads to the card instead.
        if (m_ports.canRequest && m_ports.canRequest() && m_selectionField) {
            // begin() checks that the field still holds the selection asked about.
            auto writer = std::make_shared<QuorvelInPlaceWriter>(m_selectionField, text, clock());
            if (writer->begin()) {
                hideBubble();
                m_writer = writer;
                QPointer<QuorvelBubbleController> self(this);
                // The user typed into the range: the rest of the answer goes to the card.
                writer->onDiverted = [self] {
                    if (!self)
                        return;
                    // The run itself goes on. Dropping both callbacks only stops its text from
                    // going to the field, and the card then shows the same model.
                    self->m_model.setOnReveal({});
                    self->m_model.setOnComplete({});
                    self->m_writer.reset();
                    self->openResultPanel();
                };
                m_model.run(
                    action, text, [writer](const QString &revealed) { writer->write(revealed); },
                    [self, writer] {
                        if (!self)
                            return;
                        if (self->m_model.hasError()) {
                            // Nothing half-written stays: the original text comes back and the card says why.
                            writer->restore();
                            self->m_writer.reset();
                            self->openResultPanel();
                        } else {
                            writer->finish();
                            self->m_writer.reset();
                            // With no card opened and the writer dropped, nothing here needs
                            // Escape any more, so the hold can end.
                            self->updateEscapeHold();
                        }
                    });
                qCInfo(lcBubble) << "Writing in place";
                // hideBubble() ran before m_writer was set and may have released the hold; it is
                // taken again so that Escape can stop the writing.
                updateEscapeHold();
                return;
            }
        }
        break;
    case Kind::ask:
        // A blank question returns early and leaves the bubble up.
        if (action.question().trimmed().isEmpty())
            return;
        break;
    default:
        break;
    }
    hideBubble();
    showResult(action);
}

void QuorvelBubbleController::showResult(const QuorvelBubbleAction &action)
{
    QuorvelResultModel::CompleteCallback onComplete;
    if (action.kind() == QuorvelBubbleAction::Kind::copyMarkdown) {
        QPointer<QuorvelResultModel> model(&m_model);
        // Copies the answer once the run completes; the guard covers a model destroyed before
        // that.
        onComplete = [model] {
            if (model)
                model->copy(true);
        };
    }
    m_writer.reset();
    // Passes no reveal callback, so the answer appears only in the card. The run starts before the
    // card opens, which lets the card come up with this action's state.
    m_model.run(action, m_selection ? m_selection->text : QString(), {}, std::move(onComplete));
    openResultPanel();
}

// Shared by the normal card route, a diverted write and a failed one; the stored anchor puts the
// card where the bubble was.
void QuorvelBubbleController::openResultPanel()
{
    if (m_ports.surfaces)
        m_ports.surfaces->showResult(m_anchorTopLeft, m_mouseUpLocation);
    updateEscapeHold();
    Q_EMIT resultShown();
}

void QuorvelBubbleController::closeResult()
{
    m_model.cancel();
    m_writer.reset();
    if (m_ports.surfaces)
        m_ports.surfaces->hideResult();
    updateEscapeHold();
}

// Waits in two rounds, so a budget of 500 ms can take about a second in all. The first round lets
// a read end by itself, the second follows a stop request.
bool QuorvelBubbleController::finishAtQuit(std::chrono::milliseconds budget)
{
    // Set before events run again, because a release handled during the wait could otherwise
    // schedule a new check.
    m_quitting = true;
    m_pendingCheck.cancel();
    const auto ended = [this] { return !m_selectionRead.isRunning() && !m_pendingCheck.isRunning(); };
    if (runEventsUntil(ended, budget))
        return true;
    // The accessibility call under way returns within its own time-out; none follows it.
    cancelSelectionRead();
    if (runEventsUntil(ended, budget))
        return true;
    qCWarning(lcBubble) << "Quit with a selection read still under way";
    return false;
}

void QuorvelBubbleController::updateEscapeHold()
{
    // Escape is wanted while either window is visible or an answer is being written into a field.
    const bool needed = (m_ports.surfaces
                            && (m_ports.surfaces->isBubbleVisible() || m_ports.surfaces->isResultVisible()))
        || isWritingInPlace();
    // The port hears only about changes, so this can be called freely after any step.
    if (needed == m_escapeHeld)
        return;
    m_escapeHeld = needed;
    if (m_ports.holdEscape)
        m_ports.holdEscape(needed);
}
