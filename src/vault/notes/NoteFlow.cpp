/*
 * Drives the note review card from a draft request to a saved note. Each step replaces the card's
 * state: drafting becomes review or failed, and saving becomes done or failed. Drafting and saving
 * run as coroutines started through the one noteFlowTask handle. They hold the flow by a guarded
 * pointer and check it and the stop token after waiting, before they touch the card. The calls
 * from QML first merge the edited fields into the draft on show, then go through draftNote,
 * saveNote or chooseNoteDestination. Outside work is reached through the ports, which the
 * constructor completes when drafting or closing has none.
 */
#include "vault/notes/NoteFlow.h"


#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "vault/notes/NoteCardLogic.h"
#include "vault/notes/NoteDestinationLogic.h"

using namespace Qt::StringLiterals;

const QString NoteFlow::nothingToNoteText
    = u"There's nothing to note yet — type what you'd like to save, or open something Quorvel can read on screen."_s;

NoteFlow::NoteFlow(ReviewFlows &cards, Ports ports, QObject *parent)
    : QObject(parent)
    , m_cards(cards)
    , m_ports(std::move(ports))
{
    if (!m_ports.complete)
        m_ports.complete = NoteDrafter::backgroundCompletion();
    if (!m_ports.close) {
        m_ports.close = [this] { m_cards.closeNoteReview(); };
    }
}

namespace {

std::function<QCoro::Task<QString>(NoteDraft)> &notionPageWriter()
{
    static std::function<QCoro::Task<QString>(NoteDraft)> writer;
    return writer;
}

} // namespace

void NoteFlow::setNotionPageWriter(std::function<QCoro::Task<QString>(NoteDraft)> writer)
{
    notionPageWriter() = std::move(writer);
}

bool NoteFlow::hasNotionPageWriter()
{
    return bool(notionPageWriter());
}

// The flow is a direct child of the view model, so the search finds it on later calls and the view
// model deletes it. No separate registry is needed.
NoteFlow &NoteFlow::of(SpotlightViewModel &viewModel)
{
    if (auto *existing = viewModel.findChild<NoteFlow *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The port closures can be held by a running coroutine, so they watch the view model instead
    // of keeping a bare reference. Once it is gone, the screen read gives nothing and close does
    // nothing.
    QPointer<SpotlightViewModel> model(&viewModel);
    Ports ports;
    ports.screenRead = [model]() -> QCoro::Task<std::optional<CapturedContext>> {
        if (!model)
            co_return std::nullopt;
        auto reading = model->noteScreenRead();
        co_return co_await reading;
    };
    ports.close = [model] {
        if (model)
            model->closeNoteFlow();
    };
    ports.services = ObsidianWriter::Services::shared();
    // The writer is copied into this flow's ports here. Setting another one later reaches flows
    // made afterwards, not this one.
    ports.writeNotionPage = notionPageWriter();
    return *new NoteFlow(*viewModel.reviewFlows(), std::move(ports), &viewModel);
}

void NoteFlow::draftNote(bool includeScreen, std::optional<NoteDraft> previous, std::optional<NoteDestination> destination)
{
    auto &card = m_cards.note();
    card.set(NoteFlowState::drafting());
    QPointer<NoteFlow> self(this);
    m_cards.noteFlowTask = TaskHandle::start(
        [self, includeScreen, previous, destination](std::stop_token stop) -> QCoro::Task<void> {
            std::optional<CapturedContext> context;
            if (self && self->m_ports.screenRead) {
                auto reading = self->m_ports.screenRead();
                context = co_await reading;
            }
            // The wait above may outlast the flow or be cancelled by a newer task, so both are
            // checked before the card is touched again.
            if (!self || stop.stop_requested())
                co_return;
            // Regenerating works from the edited body, and an emptied body falls back to the
            // pending request. With no text at all, drafting goes on only if the screen is allowed
            // and its reading isn't blank.
            QString source = previous && !previous->body.isEmpty() ? previous->body : self->m_cards.pendingNoteRequest;
            if (source.isEmpty() && !(includeScreen && context && !context->isBlank())) {
                self->m_cards.note().set(NoteFlowState::failed(nothingToNoteText, std::nullopt));
                co_return;
            }
            // An explicit destination wins. The previous one is kept only without a filing
            // rationale, which marks a place chosen by filing rather than by the user; in that
            // case the target stays empty and the choice is made afresh for the new text.
            std::optional<NoteDestination> target = destination;
            if (!target && previous && !previous->filingRationale)
                target = previous->destination;
            NoteDraft made;
            QString failure;
            bool failed = false;
            try {
                auto drafting = NoteDrafter::draft(self->m_ports.services, self->m_ports.complete, source, context,
                    includeScreen, target);
                made = co_await drafting;
            } catch (const CancelledError &) {
                // Cancellation isn't a failure to show: the card is left to whatever replaced this
                // task.
                co_return;
            } catch (const std::exception &error) {
                failed = true;
                failure = QString::fromUtf8(error.what());
            }
            if (!self || stop.stop_requested())
                co_return;
            // The failed state carries the previous draft, so regenerating doesn't lose the user's
            // text and retry has something to save. A first drafting has none, and retry then does
            // nothing.
            if (failed)
                self->m_cards.note().set(NoteFlowState::failed(failure, previous));
            else
                self->m_cards.note().set(NoteFlowState::review(made));
        });
}

void NoteFlow::saveNote(NoteDraft draft)
{
    auto &card = m_cards.note();
    // A second Save while one runs would write the note twice.
    if (card.state() && card.state()->stage == NoteFlowState::Stage::saving)
        return;
    card.set(NoteFlowState::saving(draft));
    QPointer<NoteFlow> self(this);
    m_cards.noteFlowTask = TaskHandle::start([self, draft](std::stop_token stop) -> QCoro::Task<void> {
        QString path;
        QString failure;
        bool failed = false;
        try {
            // A Notion page goes through its own port, and the path is then whatever that writer
            // returns. The other destinations go to the vault writer. Without a Notion writer the
            // error is thrown inside this try, so it reaches the card like any failed write.
            if (draft.destination.kind == NoteDestination::Kind::notionPage) {
                if (!self->m_ports.writeNotionPage)
                    throw ObsidianWriter::WriteError(ObsidianWriter::WriteError::Kind::notAVaultDestination);
                auto writing = self->m_ports.writeNotionPage(draft);
                path = co_await writing;
            } else {
                auto writing = ObsidianWriter::saveDraft(self->m_ports.services, draft.body, draft.title, draft.tags,
                    draft.links, draft.destination);
                path = co_await writing;
            }
        } catch (const CancelledError &) {
            co_return;
        } catch (const std::exception &error) {
            failed = true;
            failure = QString::fromUtf8(error.what());
        }
        if (!self || stop.stop_requested())
            co_return;
        auto &slot = self->m_cards.note();
        if (failed) {
            slot.set(NoteFlowState::failed(failure, draft));
            co_return;
        }
        slot.set(draft.destination.kind == NoteDestination::Kind::notionPage ? NoteFlowState::doneInNotion(path)
                                                                             : NoteFlowState::done(path));
        // The review is resolved only after a successful write. A failed one returns earlier with
        // the draft kept in the state for retry.
        slot.resolve(NoteReviewOutcome::saved(path));
    });
}

// Picking automatic stores it as the default and drafts again, since filing depends on the note.
// Picking a fixed place changes the default only if that isn't automatic: with "auto" saved,
// sending one note to a folder leaves "auto" in place for the next.
void NoteFlow::chooseNoteDestination(NoteDraft draft, NoteDestination destination)
{
    Settings &settings = Settings::shared();
    if (destination.kind == NoteDestination::Kind::automatic)
        settings.setValue(SettingsKeys::obsidianNoteDestination, u"auto"_s);
    else if (NoteDestinationLogic::saved().kind != NoteDestination::Kind::automatic)
        settings.setValue(SettingsKeys::obsidianNoteDestination, NoteDestinationLogic::storageValue(destination));
    NoteDestinationLogic::remember(destination);
    draft.destination = destination;
    // The rationale explained the old destination. Clearing it also makes draftNote treat the new
    // one as the user's choice and keep it.
    draft.filingRationale.reset();
    m_cards.note().set(NoteFlowState::review(draft));
    if (destination.kind == NoteDestination::Kind::automatic)
        draftNote(draft.usesScreenContext, draft, std::nullopt);
}

void NoteFlow::dismissNote()
{
    m_ports.close();
}

// Gives a draft only in the review stage, so save, regenerate and retarget do nothing while the
// card is drafting, saving, failed or done.
std::optional<NoteDraft> NoteFlow::editedDraft(const QString &title, const QString &body, const QString &tagText) const
{
    const auto &state = m_cards.note().state();
    if (!state || state->stage != NoteFlowState::Stage::review || !state->draft)
        return std::nullopt;
    return NoteCardLogic::editedDraft(*state->draft, title, body, tagText);
}

void NoteFlow::save(const QString &title, const QString &body, const QString &tagText)
{
    if (auto draft = editedDraft(title, body, tagText))
        saveNote(std::move(*draft));
}

void NoteFlow::regenerate(const QString &title, const QString &body, const QString &tagText, bool flipScreen)
{
    auto draft = editedDraft(title, body, tagText);
    if (!draft)
        return;
    if (flipScreen)
        draft->usesScreenContext = !draft->usesScreenContext;
    // No destination is passed, so draftNote takes it from the draft or has it chosen again,
    // depending on the rationale.
    draftNote(draft->usesScreenContext, draft, std::nullopt);
}

void NoteFlow::retarget(const QString &title, const QString &body, const QString &tagText, const QString &storage)
{
    if (auto draft = editedDraft(title, body, tagText))
        chooseNoteDestination(std::move(*draft), NoteDestinationLogic::fromStorage(storage));
}

void NoteFlow::retry()
{
    const auto &state = m_cards.note().state();
    // saveNote takes its draft by value. That copy matters, because it replaces the very state
    // this reference points into.
    if (state && state->stage == NoteFlowState::Stage::failed && state->draft)
        saveNote(*state->draft);
}
