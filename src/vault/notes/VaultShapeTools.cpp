/*
 * Carries out the create_vault and delete_folder tool calls of a conversation. A call is parsed,
 * held to a limit per turn, planned and put to the user on a review card, and the outcome goes
 * back as text that also tells the model how to proceed. execute() first waits for the workspaces
 * and gives the cards the functions that do the writing, so that they are in place before a card
 * is requested. The conversation may end during a wait, so the scope is fetched again through a
 * ToolScopeRef before it is used after one.
 */
#include "vault/notes/VaultShapeTools.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ReviewFlows.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "vault/ObsidianIndexer.h"

#include <QtCore/QDir>

using namespace Qt::StringLiterals;

namespace VaultShapeToolLogic {

// The workspace is on by default: just a JSON false turns it off, while a missing value or the
// string "false" leaves it on. The name is returned untrimmed, though a blank one is rejected.
std::optional<CreateVaultInput> createVaultInput(const QJsonObject &input)
{
    const QJsonValue name = input.value(u"name"_s);
    if (!name.isString() || name.toString().trimmed().isEmpty())
        return std::nullopt;
    const QJsonValue workspace = input.value(u"workspace"_s);
    return CreateVaultInput { name.toString(), !(workspace.isBool() && !workspace.toBool()) };
}

// Gives a relative folder without trailing slashes, so "Notes/" becomes "Notes". Absolute and home
// paths, the empty name that would mean the vault root, and any ".." component give no value.
std::optional<QString> folderInput(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"folder"_s);
    if (!value.isString())
        return std::nullopt;
    QString folder = value.toString().trimmed();
    if (folder.startsWith(u'/') || folder.startsWith(u'~'))
        return std::nullopt;
    while (folder.startsWith(u'/'))
        folder.remove(0, 1);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    if (folder.isEmpty() || folder.split(u'/').contains(u".."_s))
        return std::nullopt;
    // A last component ending in .md or .markdown, in any case, is taken for a note and rejected.
    // Other dots are fine: "v1.2" has the extension "2" and passes.
    const QString last = folder.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString extension = last.mid(dot + 1).toLower();
        if (extension == u"md"_s || extension == u"markdown"_s)
            return std::nullopt;
    }
    return folder;
}

QString routeText(VaultFolderAudit::TrashRoute route)
{
    return route == VaultFolderAudit::TrashRoute::vaultTrash ? u"the vault's .trash folder"_s : u"the system Trash"_s;
}

QString folderMovedText(const QString &folder, int noteCount, VaultFolderAudit::TrashRoute route)
{
    QString text = u"Moved \""_s + folder + u"\" to "_s + routeText(route) + u". "_s;
    if (noteCount == 0)
        text += u"It was empty."_s;
    else
        text += QString::number(noteCount) + (noteCount == 1 ? u" note"_s : u" notes"_s)
            + u" went with it, all of them written by Quorvel."_s;
    return text + u" Tell the user where it went — it can be put back from there."_s;
}

} // namespace VaultShapeToolLogic

namespace {

// The activity is passed just for a finished creation or move; errors, refusals and cancelled
// cards leave it empty.
DispatchedTool shapeResult(const ToolCallRequest &call, const QString &text, bool isError,
    std::optional<QString> activity = std::nullopt)
{
    return { { call.id, text, isError }, std::move(activity) };
}

} // namespace

// Both callbacks may be empty, as they are tested before they are called: without them there is no
// waiting and no workspace is added.
VaultShapeToolExecutor::VaultShapeToolExecutor(
    ObsidianWriter::Services services, AddWorkspace addWorkspace, WaitForWorkspaces waitForWorkspaces)
    : m_services(std::move(services))
    , m_addWorkspace(std::move(addWorkspace))
    , m_waitForWorkspaces(std::move(waitForWorkspaces))
{
}

// The order matches the indexes 0 and 1 that execute() tests, so change both together.
QStringList VaultShapeToolExecutor::toolNames() const
{
    return { u"create_vault"_s, u"delete_folder"_s };
}

QCoro::Task<DispatchedTool> VaultShapeToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    scope.showProgress(toolProgressLabel(call.name));
    // Taken before the wait, because the scope parameter may no longer be valid afterwards; from
    // there on, only the pointer from the ref is used.
    ToolScopeRef ref(scope);
    if (m_waitForWorkspaces) {
        auto waiting = m_waitForWorkspaces();
        co_await waiting;
    }
    ToolCallScope *live = ref.get();
    if (!live)
        co_return shapeResult(call, u"The conversation ended before the tool could run."_s, true);
    installWrites(*live);
    if (toolIndex(call.name) == 0) {
        auto running = createVault(std::move(call), *live);
        co_return co_await running;
    }
    if (toolIndex(call.name) == 1) {
        auto running = deleteFolder(std::move(call), *live);
        co_return co_await running;
    }
    co_return TurnToolDispatcher::unknownTool(call);
}

// Reads the cards' current functions, fills the empty slots and stores the set again, so functions
// installed earlier are kept and repeated calls change nothing. The lambdas capture copies rather
// than the executor itself.
void VaultShapeToolExecutor::installWrites(ToolCallScope &scope) const
{
    ReviewFlows &cards = scope.reviewCards();
    ReviewFlows::Writes writes = cards.writes();
    const ObsidianWriter::Services services = m_services;
    if (!writes.removeFolder) {
        writes.removeFolder = [services](ObsidianWriter::FolderRemoval removal) -> QCoro::Task<ObsidianWriter::FolderRemoval> {
            auto removing = ObsidianWriter::removeFolder(services, removal.folder, std::nullopt);
            co_return co_await removing;
        };
    }
    if (!writes.createVault) {
        const AddWorkspace addWorkspace = m_addWorkspace;
        writes.createVault = [services, addWorkspace](VaultScaffold::Plan plan,
                                 bool addsWorkspace) -> QCoro::Task<std::optional<QString>> {
            // The vault comes first: if creating it throws, no workspace is added and the index
            // isn't refreshed.
            auto creating = VaultScaffold::create(services, plan);
            co_await creating;
            std::optional<QString> workspace;
            if (addsWorkspace && addWorkspace)
                workspace = addWorkspace(plan);
            // Only a vault that becomes the connected one concerns the index; one made next to an
            // existing connection leaves it alone.
            if (plan.becomesConnectedVault && services.indexer)
                services.indexer->refresh(true);
            co_return workspace;
        };
    }
    cards.setWrites(std::move(writes));
}

QCoro::Task<DispatchedTool> VaultShapeToolExecutor::createVault(ToolCallRequest call, ToolCallScope &scope)
{
    // Input that can't be parsed is treated as an empty object, so it ends in the same answer as a
    // missing name.
    const auto input
        = VaultShapeToolLogic::createVaultInput(ToolInput::parse(call.inputJSON).value_or(ToolInput(QJsonObject())).object());
    if (!input)
        co_return shapeResult(call, u"A non-empty \"name\" is required."_s, true);
    // Reached only with valid input, so a call without a name doesn't use up the turn's single
    // proposal.
    ReviewFlows::TurnGuards &guards = scope.turnGuards();
    if (guards.vaultCreated)
        co_return shapeResult(call,
            u"You've already proposed a vault in this response. One at a time — mention anything else in your answer and let the user ask again."_s,
            true);
    // Test and mark in one step: a second call in the same batch is already limited.
    guards.vaultCreated = true;
    ReviewFlows &cards = scope.reviewCards();
    // Handed over separately because the confirmation request below takes just the plan.
    cards.pendingVaultCreateAddsWorkspace = input->workspace;
    const auto planned = VaultScaffold::plan(m_services, input->name, VaultScaffold::VaultLocation {});
    // A taken name is an ordinary result the model can pass on, whereas an unusable name is
    // reported as an error in the call.
    if (const auto *refusal = std::get_if<VaultScaffold::Refusal>(&planned))
        co_return shapeResult(call, refusal->text(), refusal->kind != VaultScaffold::Refusal::Kind::alreadyExists);
    const VaultScaffold::Plan plan = std::get<VaultScaffold::Plan>(planned);
    ToolScopeRef ref(scope);
    auto asking = cards.requestVaultCreateConfirmation(plan);
    const VaultCreateOutcome outcome = co_await asking;
    // A cancelled card is a valid answer, not an error, and the text keeps the model from asking
    // again. Past this check the created plan is relied on to be set.
    if (outcome.isCancelled())
        co_return shapeResult(call,
            u"The user saw where \"%1\" would be created and chose not to. Do not retry or propose a different location — acknowledge their choice and move on."_s
                .arg(plan.name),
            false);
    // Read after the card has closed, so the answer reflects the setting as it is then and not as
    // it was when the card opened.
    const bool organizerOn = Settings::shared().value(SettingsKeys::workspaceOrganizerEnabled);
    co_return shapeResult(call,
        VaultScaffold::createdText(*outcome.created, outcome.workspaceName, organizerOn, QDir::homePath()), false,
        u"Created the "_s + outcome.created->name + u" vault"_s);
}

QCoro::Task<DispatchedTool> VaultShapeToolExecutor::deleteFolder(ToolCallRequest call, ToolCallScope &scope)
{
    const auto folder
        = VaultShapeToolLogic::folderInput(ToolInput::parse(call.inputJSON).value_or(ToolInput(QJsonObject())).object());
    if (!folder)
        co_return shapeResult(call,
            u"A \"folder\" naming a vault-relative folder is required — not a note path, not an absolute path, and not one containing \"..\"."_s,
            true);
    // Counted before the first wait, so several calls in one batch share the limit; a folder that
    // is later refused or fails to plan still counts. The message spells the limit out as 3,
    // separately from the constant.
    int &asked = scope.turnGuards().folderDeletes;
    if (asked >= VaultShapeToolLogic::folderDeletesPerTurn)
        co_return shapeResult(call,
            u"You've already asked the user about 3 folders in this response. Name any others in your answer and let them ask again."_s,
            true);
    ++asked;
    ToolScopeRef ref(scope);
    ObsidianWriter::FolderRemoval removal;
    QString failure;
    bool failed = false;
    // Only a WriteError is turned into an answer for the model; other exceptions leave the
    // coroutine.
    try {
        auto planning = ObsidianWriter::planFolderRemoval(m_services, *folder, std::nullopt);
        removal = co_await planning;
    } catch (const ObsidianWriter::WriteError &error) {
        failed = true;
        failure = error.text();
    }
    if (failed)
        co_return shapeResult(call, failure, true);
    // audit() sets the refusal whenever the verdict is refused, which the dereference relies on.
    // The user sees no card in this case, and the model is told to explain what stands in the way.
    if (removal.audit.verdict.kind == VaultFolderAudit::Verdict::Kind::refused)
        co_return shapeResult(call,
            VaultFolderAudit::refusalText(*removal.audit.verdict.refusal, removal.folder)
                + u"\n\nDo not retry with a different path. Tell the user what's in the way."_s,
            false);
    // Planning was a wait, so the conversation may have ended and there may be no cards left to
    // ask on.
    ToolCallScope *live = ref.get();
    if (!live)
        co_return shapeResult(call, u"The conversation ended before the folder could be confirmed."_s, true);
    auto asking = live->reviewCards().requestFolderDeleteConfirmation(removal);
    const FolderDeleteOutcome outcome = co_await asking;
    if (outcome.isCancelled())
        co_return shapeResult(call,
            u"The user looked at what was in \"%1\" and chose to keep it. Do not retry or suggest deleting it again — acknowledge their choice and move on."_s
                .arg(removal.folder),
            false);
    // The answer is built from the removal the outcome returns, not from the one planned earlier,
    // so the folder, note count and route are those of the finished move.
    const ObsidianWriter::FolderRemoval &done = *outcome.deletedSubject;
    co_return shapeResult(call,
        VaultShapeToolLogic::folderMovedText(done.folder, int(done.audit.quorvelNotes.size()), done.route), false,
        u"Moved "_s + done.folder + u" to "_s + VaultShapeToolLogic::routeText(done.route));
}
