/*
 * Carries out the model's vault tool calls and supplies the vault's catalog, prompt block and
 * recall to a turn. A call enters through execute, which turns it away while no vault is connected
 * and otherwise picks a coroutine by the tool's place in toolNames. That coroutine reads the
 * input, waits on recall, the filer or the review card, and answers with a text for the model. The
 * scope can end during such a wait, so afterwards it is reached through a ToolScopeRef and may be
 * null. The classes hold plain references to the vault and recall, which must outlive them.
 */
#include "vault/VaultTools.h"

#include "conversation/ledger/ActionLedger.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "organizer/WorkspaceStore.h"
#include "vault/VaultToolLogic.h"
#include "vault/notes/ObsidianWriter.h"
#include "vault/notes/VaultAutoFiler.h"
#include "vault/notes/VaultShapeTools.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

const QString VaultToolExecutor::notConnectedText
    = u"No Obsidian vault is connected. Tell the user to connect one in Settings ▸ Integrations ▸ Obsidian."_s;

namespace {

// The flag after the text marks an error, and no activity goes with it.
DispatchedTool vaultError(const ToolCallRequest &call, const QString &text)
{
    return { { call.id, text, true }, std::nullopt };
}

DispatchedTool vaultResult(const ToolCallRequest &call, const QString &text, std::optional<QString> activity)
{
    return { { call.id, text, false }, std::move(activity) };
}

// Input that does not parse becomes an empty object, so the readers treat it like a call with its
// fields missing and no separate parse error is needed.
QJsonObject inputObject(const ToolCallRequest &call)
{
    return ToolInput::parse(call.inputJSON).value_or(ToolInput(QJsonObject())).object();
}

// The text goes in front of the search results, hence the blank line at its end. A word "recieve"
// respelled to "receive" is listed as “recieve” as “receive”, or as “recieve” alone when notes are
// withheld.
QString respellingNotice(const VaultSpellingCorrection &correction, bool withholding)
{
    QStringList parts;
    for (const QuerySpelling::Replacement &replacement : correction.replacements) {
        // Words taken from withheld notes must not reach the model.
        if (withholding)
            parts.append(u"“"_s + replacement.typed + u"”"_s);
        else
            parts.append(u"“"_s + replacement.typed + u"” as “"_s + replacement.meant + u"”"_s);
    }
    return u"Words the vault never uses were respelled to the closest ones it does before searching: "_s
        + parts.join(u", "_s) + u".\n\n"_s;
}

} // namespace

VaultToolExecutor::VaultToolExecutor(ObsidianVault &vault, VaultRecall &recall, VaultNoteFiler filer)
    : m_vault(vault)
    , m_recall(recall)
    , m_filer(std::move(filer))
{
    if (!m_filer) {
        // The shared services are copied and then pointed at this executor's own vault and recall,
        // so a note is filed in the vault the tools search.
        ObsidianWriter::Services services = ObsidianWriter::Services::shared();
        services.vault = &m_vault;
        services.recall = &m_recall;
        // A coroutine lambda reads its captures from the closure, which lives in m_filer, so
        // m_filer must stay in place while a filing runs.
        m_filer = [services](QString text, QStringList tags, NoteDestination fallback) -> QCoro::Task<VaultNotePlacement> {
            auto filing = ObsidianWriter::autoFile(services, std::move(text), std::move(tags), std::move(fallback));
            const ObsidianWriter::Filing filed = co_await filing;
            co_return VaultNotePlacement { filed.destination, filed.tags,
                VaultAutoFiler::rationale(filed.destination, filed.similarTitles) };
        };
    }
}

// The order matters: the position of a name is its case number in execute, so a name added or
// moved here needs the same change there.
QStringList VaultToolExecutor::toolNames() const
{
    return { u"search_vault"_s, u"read_note"_s, u"save_note"_s };
}

// The connection is checked here once for the three tools, before progress is shown, so a refused
// call leaves no progress label.
QCoro::Task<DispatchedTool> VaultToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    if (!m_vault.isConnected())
        co_return vaultError(call, notConnectedText);
    scope.showProgress(toolProgressLabel(call.name));
    switch (toolIndex(call.name)) {
    case 0: {
        // The call is moved only now that its name has served the label and the switch.
        auto running = searchVault(std::move(call), scope);
        co_return co_await running;
    }
    case 1: {
        auto running = readNote(std::move(call), scope);
        co_return co_await running;
    }
    case 2: {
        auto running = saveNote(std::move(call), scope);
        co_return co_await running;
    }
    default:
        co_return TurnToolDispatcher::unknownTool(call);
    }
}

QCoro::Task<DispatchedTool> VaultToolExecutor::searchVault(ToolCallRequest call, ToolCallScope &scope)
{
    const auto input = VaultToolLogic::query(inputObject(call));
    if (!input)
        co_return vaultError(call, u"A non-empty \"query\" is required."_s);
    // Taken before the first wait, while the scope is certain to exist; after that only the ref
    // may be asked for it.
    ToolScopeRef ref(scope);
    auto correcting = m_recall.correctedQuery(input->query);
    const std::optional<VaultSpellingCorrection> correction = co_await correcting;
    // The corrected spelling is what gets searched, while the result text and the activity keep
    // quoting the query as it was sent.
    auto searching = m_recall.searchVault(correction ? correction->corrected : input->query, input->tag);
    const QList<VaultHit> hits = co_await searching;
    DispatchedTool result;
    QString text;
    if (correction)
        text = respellingNotice(*correction, m_recall.currentRecallExclusion().excludesAnything());
    text += VaultToolLogic::searchResultText(hits, input->query, input->tag);
    QString activity = u"Searched your notes for \""_s + input->query + u'"';
    // Finding nothing is an ordinary result, not an error.
    if (hits.isEmpty())
        activity += u" — nothing matched"_s;
    result = vaultResult(call, text, activity);
    if (const auto source = TurnContext::sourceForTool(call.name)) {
        TurnContext capture;
        capture.source = *source;
        if (correction)
            capture.corrections = correction->replacements;
        result.capture = capture;
    }
    // If the scope has ended, the citations are dropped but the result is still returned.
    if (ToolCallScope *live = ref.get())
        live->addVaultToolCitations(VaultRecallOutcome::citationsOf(hits));
    co_return std::move(result);
}

// A path that yields no chunks still gives a normal result with the text of readNoteText, but
// neither citation nor activity.
QCoro::Task<DispatchedTool> VaultToolExecutor::readNote(ToolCallRequest call, ToolCallScope &scope)
{
    const auto path = VaultToolLogic::path(inputObject(call));
    if (!path)
        co_return vaultError(call, u"A non-empty \"path\" is required."_s);
    ToolScopeRef ref(scope);
    auto reading = m_recall.readVaultNote(*path, false);
    const VaultNoteRead note = co_await reading;
    const QString text = VaultToolLogic::readNoteText(note.path, note.chunks);
    // This must come before the calls to first() below, which need a non-empty list; the title is
    // taken from the first chunk.
    if (note.chunks.isEmpty())
        co_return vaultResult(call, text, std::nullopt);
    if (ToolCallScope *live = ref.get()) {
        live->addVaultToolCitations(
            { VaultCitation { note.path, note.chunks.first().title, std::nullopt, std::nullopt, std::nullopt } });
    }
    co_return vaultResult(call, text, u"Read "_s + note.chunks.first().title + u" from your notes"_s);
}

// Proposes one note: finds its place, shows the review card, and reports what the user decided.
// The input is checked before the guard, so a call without a body does not use up the response's
// single proposal.
QCoro::Task<DispatchedTool> VaultToolExecutor::saveNote(ToolCallRequest call, ToolCallScope &scope)
{
    const auto input = VaultToolLogic::saveNoteInput(inputObject(call));
    if (!input)
        co_return vaultError(call, u"A non-empty \"body\" is required."_s);
    ReviewFlows::TurnGuards &guards = scope.turnGuards();
    if (guards.proposedNote)
        co_return vaultError(call,
            u"A note was already proposed in this response. Don't save more than one per response — mention anything "
            u"else worth keeping in your answer instead."_s);
    // Set before the first wait, so another save_note call that arrives while this one is being
    // filed or reviewed is refused. It is not cleared when the user discards the note, so a second
    // attempt in the same response is refused too.
    guards.proposedNote = true;
    ToolScopeRef ref(scope);
    VaultNotePlacement placement;
    // A folder given by the model is taken as it is: the filer is not asked, the tags stay
    // unchanged and the card gets no rationale.
    if (input->folder) {
        placement = { NoteDestination { NoteDestination::Kind::folder, *input->folder, QString() }, input->tags,
            std::nullopt };
    } else {
        // The filer judges title and body as one text: "Trip" and "Pack boots" become "Trip", a
        // blank line and "Pack boots". Without a title the body goes alone, so the text does not
        // start with blank lines.
        const QString text = input->title.isEmpty() ? input->body : input->title + u"\n\n"_s + input->body;
        auto filing = m_filer(text, input->tags, NoteDestination { NoteDestination::Kind::dailyNote, {}, {} });
        placement = co_await filing;
    }
    NoteDraft draft;
    draft.title = input->title;
    draft.body = input->body;
    // These are the tags the filer returned, which may differ from those the model sent.
    draft.tags = placement.tags;
    draft.destination = placement.destination;
    draft.filingRationale = placement.rationale;
    draft.isProposed = true;
    // Filing may have outlasted the scope, and without it there is no card to show, so nothing is
    // saved and the call ends in an error.
    ToolCallScope *live = ref.get();
    if (!live)
        co_return vaultError(call, u"The conversation ended before the note could be reviewed."_s);
    auto reviewing = live->reviewCards().requestNoteReview(std::move(draft));
    const NoteReviewOutcome outcome = co_await reviewing;
    // A refusal by the user is a result rather than an error, worded so that the model does not
    // try again.
    if (outcome.isDiscarded()) {
        co_return vaultResult(call,
            u"The user reviewed the note and chose not to save it. Do not retry — acknowledge their choice and move "
            u"on."_s,
            std::nullopt);
    }
    // Relies on an outcome that was not discarded carrying the saved path.
    const QString path = *outcome.savedPath;
    // The scope is looked up again because the review was another wait. The note is already saved
    // by now, so when the scope is gone only the ledger entry is left out and the success is still
    // reported.
    if (ToolCallScope *after = ref.get()) {
        ActionLedger &ledger = after->ledger();
        ActionRecord record = ActionRecord::make(ActionRecord::Service::notes,
            input->title.isEmpty() ? u"Saved a note"_s : u"Note: "_s + input->title, path,
            ActionRecord::State::completed, ledger.now());
        record.link = m_vault.openURL(path);
        ledger.add(std::move(record));
    }
    const QString name = input->title.isEmpty() ? u"a note"_s : input->title;
    co_return vaultResult(call, u"Note saved to "_s + path + u"."_s, u"Saved \""_s + name + u"\" to your vault"_s);
}

// The service ------------------------------------------------------------------------------------

VaultTurnToolService::VaultTurnToolService(ObsidianVault &vault, VaultRecall &recall)
    : m_vault(vault)
    , m_recall(recall)
{
}

// The name "vault" given here is the one standingSection looks for among the attached names, so
// the two must stay equal. A turn that mentions "obsidian" gets 3 instead of 1.
std::optional<ClientToolBudget::Catalog> VaultTurnToolService::catalog(const ToolTurnFacts &facts)
{
    if (!m_vault.isConnected())
        return std::nullopt;
    return ClientToolBudget::Catalog { u"vault"_s, facts.mentions.contains(u"obsidian"_s) ? 3 : 1,
        VaultToolLogic::toolSpecs() };
}

// The block is given when the vault catalog is attached, or when the turn is a maths turn or may
// not use tools. A turn that allows tools, is not maths and lacks the vault catalog gets none. The
// parameters are taken by value because the coroutine still needs them after it suspends.
QCoro::Task<std::optional<QString>> VaultTurnToolService::standingSection(ToolTurnFacts facts, QStringList attachedNames)
{
    const bool attached = attachedNames.contains(u"vault"_s);
    if (!m_vault.isConnected() || !(attached || facts.isMath || !facts.toolsAllowed))
        co_return std::nullopt;
    auto overview = m_recall.vaultOverview();
    const VaultMap map = co_await overview;
    co_return ObsidianVault::promptBlock(map, attached);
}

// The turn's vault recall ------------------------------------------------------------------------

void applyVaultRecall(MemoryTurnRead &read, const VaultRecallOutcome &outcome)
{
    // Copied for every kind, so withheld notes are counted even when no block was injected. The
    // switch then fills only the fields of its own kind and leaves the others as the caller had
    // them.
    read.withheldNoteCount = outcome.withheldNotes;
    switch (outcome.kind) {
    case VaultRecallOutcome::Kind::injected:
        read.vaultBlock = outcome.block;
        read.vaultCitations = outcome.citations;
        if (outcome.correction)
            read.vaultCorrections = outcome.correction->replacements;
        break;
    case VaultRecallOutcome::Kind::skipped:
        read.vaultSkippedNoteCount = outcome.skippedNoteCount;
        break;
    case VaultRecallOutcome::Kind::none:
        break;
    }
}

VaultMemorySource::VaultMemorySource(ObsidianVault &vault, VaultRecall &recall)
    : m_vault(vault)
    , m_recall(recall)
{
}

VaultMemorySource &VaultMemorySource::shared()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static VaultMemorySource source(ObsidianVault::shared(), VaultRecall::shared());
    return source;
}

// Returns an untouched read when the request does not ask for vault recall or no vault is
// connected, without starting a recall.
QCoro::Task<MemoryTurnRead> VaultMemorySource::read(MemoryRecallRequest request, std::stop_token)
{
    MemoryTurnRead read;
    if (!request.vaultRecall || !m_vault.isConnected())
        co_return read;
    // Without memory there is no memory block whose notes could be left out.
    auto recalling = m_recall.recallForTurn(request.modelText, request.vaultBudget, request.confidenceGate, {});
    const VaultRecallOutcome outcome = co_await recalling;
    applyVaultRecall(read, outcome);
    co_return read;
}

QStringList VaultMemorySource::vaultQueryTerms(const QString &text) const
{
    return VaultRecallLogic::queryTerms(text);
}

bool VaultMemorySource::vaultIsConnected() const
{
    return m_vault.isConnected();
}

namespace VaultTools {

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // Static because the service list stores only a pointer to it; the executors, in contrast, are
    // handed over to the dispatcher. A second call would append the same pointer again.
    static VaultTurnToolService service(ObsidianVault::shared(), VaultRecall::shared());
    dispatcher.add(ToolOrder::vault, std::make_unique<VaultToolExecutor>(ObsidianVault::shared(), VaultRecall::shared()));
    // A confirmed new vault gets a workspace filing into its root.
    dispatcher.add(ToolOrder::organizer,
        std::make_unique<VaultShapeToolExecutor>(
            ObsidianWriter::Services::shared(), [](const VaultScaffold::Plan &plan) -> std::optional<QString> {
                WorkspaceStore::shared().add(Workspace::forNewVault(plan.name, plan.path));
                return plan.name;
            },
            []() -> QCoro::Task<void> {
                // Waits only if the workspaces are not loaded yet; otherwise it finishes without
                // suspending.
                if (!WorkspaceStore::shared().isLoaded())
                    co_await WorkspaceStore::shared().ensureLoaded();
            }));
    services.services.append(&service);
}

} // namespace VaultTools
