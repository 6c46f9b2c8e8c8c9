// What the root view does: Return and the other composer keys, picks and hovers of suggestion
// rows, the bar's measured height, the clear, stop and send buttons, and the transcript's follow
// state.
#include "panel/ui/SpotlightView.h"

#include "base/EventBus.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/PanelSheet.h"
#include "panel/composer/ComposerKeyLogic.h"
#include "panel/composer/ComposerQueryLogic.h"
#include "panel/composer/SuggestionPanelLogic.h"
#include "panel/ui/SpotlightPanel.h"

#include <QKeySequence>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

// Runs from the timer in sendLater, so the model may have been taken away between the key press
// and this call; hence the null check before anything else.
void SpotlightView::sendAndFollow()
{
    if (!m_viewModel)
        return;
    // Reset before the turn starts, so scroll state left over from reading the previous answer
    // does not carry into the new one.
    m_scrollBox.reset();
    // The projects sheet commits its drafts and its project first (the turn carries its
    // instructions), then gives way to the answer.
    if (m_viewModel->property("showingProjects").toBool()) {
        Q_EMIT turnWillSend();
        // The signal's direct handlers run inside the emit and may take the model away. The
        // pointer is cleared when the model is destroyed, so it is tested again before use.
        if (!m_viewModel)
            return;
        m_viewModel->setProperty("showingProjects", false);
    }
    m_viewModel->send();
}

// The timer is bound to this view, so a pending send is dropped if the view is destroyed first.
void SpotlightView::sendLater()
{
    // A send never runs inside the key event: the handler returns first.
    QTimer::singleShot(0, this, [this] { sendAndFollow(); });
}

// The target's index belongs to the list it names. The slash rows are built again here and read
// without a range check, so call this straight after acceptTarget, before the query, cursor or
// highlight changes.
void SpotlightView::acceptRow(const ComposerKeyLogic::AcceptTarget &target)
{
    if (target.list == ComposerKeyLogic::AcceptTarget::List::applications) {
        if (m_applicationRows.open)
            m_applicationRows.open(target.index);
        return;
    }
    applyRow(slashRows().at(target.index));
}

// Return tries three outcomes in turn: the highlighted row, the detected intent, then a plain
// send. The row is applied at once, while the other two wait for the next turn of the event loop.
void SpotlightView::submitMainQuery()
{
    const SpotlightViewInputs in = inputs();
    const auto target
        = ComposerKeyLogic::acceptTarget(m_highlight.index, int(slashRows().size()), in.applicationSuggestionCount);
    // A detected intent is not enough: its suggestion must also be the notice chosen right now.
    // With a secret warning in that place, for example, Return does not accept an intent the user
    // is not being shown.
    const bool offersIntent
        = in.hasDetectedIntent && SpotlightViewLogic::belowBarAffordance(in) == BelowBarAffordance::intentSuggestion;
    switch (ComposerKeyLogic::submitAction(target.has_value(), offersIntent)) {
    case ComposerKeyLogic::SubmitAction::acceptedSuggestion:
        acceptRow(*target);
        break;
    case ComposerKeyLogic::SubmitAction::acceptIntent:
        // Like a send, not inside the key event.
        QTimer::singleShot(0, this, [this] {
            if (m_viewModel)
                m_viewModel->acceptDetectedIntent();
        });
        break;
    case ComposerKeyLogic::SubmitAction::send:
        sendLater();
        break;
    }
}

void SpotlightView::submitFollowUp()
{
    const auto target = ComposerKeyLogic::acceptTarget(
        m_highlight.index, int(slashRows().size()), inputs().applicationSuggestionCount);
    if (target)
        acceptRow(*target);
    else
        sendLater();
}

// Streaming is tested first, so a press during an answer stops it and leaves the typed text
// unsent. The stop is immediate, the send is queued.
void SpotlightView::pressSendButton()
{
    if (!m_viewModel)
        return;
    if (m_viewModel->isStreaming()) {
        stopResponse();
        return;
    }
    if (canSend())
        sendLater();
}

// Works in two stages. Tab, the vertical arrows, Backspace and Escape are settled in the first
// switch whatever the modifiers; other keys go on to the shortcut lookup. Returning false hands
// the key back to the field, so a branch that acted must return true or the key would act twice.
bool SpotlightView::handleKey(int key, int modifiers)
{
    if (!m_viewModel)
        return false;
    const QList<SlashSuggestion> rows = slashRows();
    const int slashCount = int(rows.size());
    const QString query = m_viewModel->query();
    const bool hasContentOrStreaming = m_viewModel->hasConversationContent() || m_viewModel->isStreaming();

    switch (key) {
    case Qt::Key_Tab:
        if (const auto target = ComposerKeyLogic::acceptTarget(
                m_highlight.index, slashCount, inputs().applicationSuggestionCount)) {
            acceptRow(*target);
            return true;
        }
        return false;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // With no highlight to move, the arrow goes back to the field.
        const bool moved = ComposerKeyLogic::moveHighlight(
            m_highlight, key == Qt::Key_Down ? 1 : -1, slashCount, inputs().applicationSuggestionCount);
        if (moved)
            Q_EMIT stateChanged();
        return moved;
    }
    case Qt::Key_Backspace:
        using D = ComposerKeyLogic::DeleteAction;
        // Just the clearQuery answer is consumed here; otherwise the field does its ordinary
        // delete.
        if (ComposerKeyLogic::deleteAction(query, currentVocabulary(), false) == D::clearQuery) {
            m_viewModel->setQuery(QString());
            return true;
        }
        return false;
    case Qt::Key_Escape: {
        using K = ComposerKeyLogic::EscapeAction::Kind;
        // Each press performs one step, chosen from the query, the rows and what is open, so
        // leaving a busy panel can take several presses. Escape is consumed even when no panel
        // exists to dismiss.
        const auto action = ComposerKeyLogic::escapeAction(query, slashCount,
            m_viewModel->property("showingProjects").toBool(), hasContentOrStreaming,
            liveRepoBrowser() && liveRepoBrowser()->isOpen());
        switch (action.kind) {
        case K::cutMention:
            m_viewModel->setQuery(action.query);
            break;
        case K::clearQuery:
            m_viewModel->setQuery(QString());
            break;
        case K::closeRepoBrowser:
            // Dereferenced without a check: this relies on escapeAction choosing this kind only
            // when told that the browser is open.
            liveRepoBrowser()->dismiss();
            break;
        case K::closeProjects:
            m_viewModel->setProperty("showingProjects", false);
            break;
        case K::freshConversation:
            startNewConversation();
            break;
        case K::dismissPanel:
            if (SpotlightPanel *panel = SpotlightPanel::current())
                panel->dismiss();
            break;
        }
        return true;
    }
    default:
        break;
    }

    const auto mods = Qt::KeyboardModifiers(modifiers);
    if (!ComposerKeyLogic::isShortcutChord(mods & Qt::ControlModifier, mods & Qt::MetaModifier))
        return false;
    // Keeps to the printable ASCII codes 0x20 to 0x7E: Key_A (0x41) passes, while function keys,
    // whose codes start above 0x01000000, stop here. The lookup below then gets the bare key name,
    // such as "A", without its modifiers.
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde || ComposerKeyLogic::leavesKeyToField(key, mods))
        return false;
    const auto command = CommandShortcuts::command(QKeySequence(key).toString(), m_settings);
    if (!command)
        return false;
    switch (*command) {
    case CommandShortcut::pin:
        if (SpotlightPanel *panel = SpotlightPanel::current())
            panel->setPinned(!panel->isPinned());
        return true;
    case CommandShortcut::settings:
        m_bus.post(EventNames::openSettingsRequested);
        return true;
    case CommandShortcut::history: {
        ComposerKeyLogic::Screens screens = openScreens();
        // The history takes the keyboard into its filter when it opens: the composer is not
        // focused again after the new conversation.
        if (ComposerKeyLogic::historyShortcut(screens, m_viewModel->isInChatMode(), hasContentOrStreaming))
            m_lifecycle->startNewConversation();
        // Written after the new conversation has started, so the screens the shortcut decided on
        // have the last word.
        setOpenScreens(screens);
        return true;
    }
    case CommandShortcut::clipboard: {
        ComposerKeyLogic::Screens screens = openScreens();
        ComposerKeyLogic::clipboardShortcut(screens);
        setOpenScreens(screens);
        return true;
    }
    case CommandShortcut::attachment:
        // Consumed also when nothing opens (full, or a turn streams).
        if (ComposerKeyLogic::attachmentOpensPicker(
                m_viewModel->canAttachMoreDocuments(), m_viewModel->isStreaming())) {
            // The picker returns at once and files arrive later, so the callback holds a guarded
            // pointer. Files go to the model that was current when the picker opened, or nowhere
            // if it is gone.
            QPointer<SpotlightViewModel> model(m_viewModel);
            presentFilePicker(true, [model](const QUrl &url) {
                if (model)
                    model->attachFiles(url);
            });
        }
        return true;
    }
    return false;
}

// Needs a model; handleKey has checked it. The values must stay in the order projects, history,
// clipboard. A misspelt property name would not fail but read as false.
ComposerKeyLogic::Screens SpotlightView::openScreens() const
{
    return { m_viewModel->property("showingProjects").toBool(), m_viewModel->showingHistory(),
        m_viewModel->property("showingClipboard").toBool() };
}

void SpotlightView::setOpenScreens(const ComposerKeyLogic::Screens &screens)
{
    // A screen opened by its shortcut takes the body from the repository browser.
    PanelSheet *browser = liveRepoBrowser();
    // When the shortcut closed a screen and none is left open, the browser is not touched.
    if ((screens.showingProjects || screens.showingHistory || screens.showingClipboard) && browser
        && browser->isOpen())
        browser->dismiss();
    // In the order the shortcuts close and open them.
    m_viewModel->setProperty("showingProjects", screens.showingProjects);
    m_viewModel->setShowingHistory(screens.showingHistory);
    m_viewModel->setProperty("showingClipboard", screens.showingClipboard);
}

// The index comes from rows drawn earlier and the list is rebuilt here, so one that no longer fits
// is ignored. It counts slash rows, not application rows.
void SpotlightView::applySuggestion(int index)
{
    const QList<SlashSuggestion> rows = slashRows();
    if (index < 0 || index >= rows.size())
        return;
    applyRow(rows.at(index));
}

void SpotlightView::applyRow(const SlashSuggestion &row)
{
    if (!m_viewModel)
        return;
    // The pick is worked out in full before the model changes, because the cases below overwrite
    // the query it was derived from.
    const auto pick = SuggestionPanelLogic::pick(
        row, m_viewModel->query(), m_viewModel->isStreaming(), m_highlight, m_queryCursor);
    using A = SuggestionPanelLogic::Pick::Action;
    switch (pick.action) {
    case A::nothing:
        break;
    case A::setReasoning:
        m_viewModel->setReasoningChoice(pick.reasoning);
        m_viewModel->setQuery(QString());
        break;
    case A::rewriteQuery:
        // The cursor is set before the query, so whatever reacts to the new text already sees the
        // matching position.
        m_queryCursor = pick.cursor;
        m_viewModel->setQuery(pick.query);
        break;
    case A::rewriteAndRoute:
        m_viewModel->setQuery(pick.query);
        // Takes no argument, so the rewritten query has to be in the model first.
        m_viewModel->routeSlashCommand();
        break;
    }
    Q_EMIT stateChanged();
    if (pick.action == A::rewriteQuery) {
        // Set again because a field taking the new text may have reported its own cursor through
        // moveComposerCursor meanwhile. The signal then carries the position within the message
        // body.
        m_queryCursor = pick.cursor;
        Q_EMIT composerCursorPlaced(composerCursor());
    }
    if (pick.focusesComposer)
        Q_EMIT focusRequested();
}

void SpotlightView::moveComposerCursor(int position)
{
    if (!m_viewModel)
        return;
    // A typed key moves the field's cursor before its new text reaches the query: the position is
    // kept as it is, past the query's end until the text arrives (every reader clamps it).
    const QString query = m_viewModel->query();
    // Turns a body position into a query position by adding the length of the hidden prefix. With
    // a query of 12 characters and a body of 8, position 3 becomes 7; position 9, reported ahead
    // of its text, becomes 13 and is kept.
    const qsizetype moved = std::max<qsizetype>(query.size() - messageBody().size() + position, 0);
    if (moved == m_queryCursor)
        return;
    // Both values depend on the stored cursor, so they are taken before it changes.
    const bool wasMention = isMentionQuery();
    const int rowsBefore = int(slashRows().size());
    m_queryCursor = moved;
    // The list under the bar follows the @token the cursor stands after, and the window its height.
    const bool isMention = isMentionQuery();
    if (wasMention != isMention)
        m_heights->scheduleHeightBroadcast();
    // Within a mention the rows can change while their number stays the same, so any move there is
    // observed. Elsewhere a move counts only when the row count differs, which keeps plain typing
    // cheap.
    if (wasMention || isMention || rowsBefore != int(slashRows().size()))
        observe();
}

int SpotlightView::composerCursor() const
{
    if (!m_viewModel)
        return 0;
    const QString query = m_viewModel->query();
    const qsizetype offset = query.size() - messageBody().size();
    // The reverse of the sum in moveComposerCursor, clamped to the body. With a query of 12 and a
    // prefix of 4, a stored 13 gives 8, the body's end, and a stored 2 gives 0.
    return int(std::clamp<qsizetype>(m_queryCursor, offset, query.size()) - offset);
}

void SpotlightView::hoverSuggestion(int index, double x, double y)
{
    const SuggestionHighlight before = m_highlight;
    SuggestionPanelLogic::hover(m_highlight, std::pair { x, y }, index);
    // Pointer moves within one row stay silent, since stateChanged makes every bound property
    // recompute.
    if (m_highlight.index != before.index)
        Q_EMIT stateChanged();
}

bool SpotlightView::scrollsToHighlight(int rowCount) const
{
    return SuggestionPanelLogic::scrollsToHighlight(m_highlight, m_highlight.index, rowCount);
}

void SpotlightView::updateSearchBarHeight(double measured)
{
    const auto height = SpotlightViewLogic::updatedSearchBarHeight(m_measuredSearchBarHeight, measured);
    // No value means the measurement changes nothing worth reporting; stopping here avoids a
    // needless height report and redraw.
    if (!height)
        return;
    m_measuredSearchBarHeight = *height;
    m_heights->scheduleHeightBroadcast();
    Q_EMIT stateChanged();
}

void SpotlightView::startNewConversation()
{
    m_lifecycle->startNewConversation();
    // The fresh conversation is typed into at once.
    QTimer::singleShot(0, this, [this] { Q_EMIT focusRequested(); });
}

void SpotlightView::stopResponse()
{
    if (m_viewModel)
        m_viewModel->stopCurrentTurn();
}

void SpotlightView::scrollPhaseChanged(int phase)
{
    // The number comes from QML, so values outside 0 to 4 are dropped before the cast to the enum.
    if (phase < 0 || phase > int(ConversationScrollState::Phase::animating))
        return;
    m_scrollBox.phaseChanged(ConversationScrollState::Phase(phase));
}

bool SpotlightView::scrollGeometryChanged(double contentHeight, double viewportHeight, double offset, double bottomInset)
{
    const ConversationScrollState::Geometry now { contentHeight, viewportHeight, offset, bottomInset };
    // Stores the new geometry and yields the previous one in one step, so the next call compares
    // against this one whichever way this returns. A repeated identical report never asks for a
    // scroll.
    const ConversationScrollState::Geometry old = std::exchange(m_scrollGeometry, now);
    if (old == now)
        return false;
    return m_scrollBox.geometryChanged(old, now);
}
