/*
 * Carries out the organizer tool calls of a conversation turn and decides which tool catalogs the
 * turn offers. A call enters through execute, which loads the workspace store once and then passes
 * the parsed input to one handler; the handlers work through the shared MemoryOrganizer and its
 * services and answer with a text, an error flag and an optional activity line. A note goes from
 * content to plan, and from there either straight into the vault or into the inbox, from which
 * reviewInbox can file it later. Catalogs are rebuilt from the user's message on request, so they
 * follow the current connection state and workspace names.
 */
#include "organizer/OrganizerTools.h"

#include "base/EventBus.h"
#include "base/text/Graphemes.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"

using namespace Qt::StringLiterals;
using namespace WorkspaceToolLogic;

namespace {

// The text answers the tool call, while activity is a separate line that stays empty unless a
// handler has something to announce.
DispatchedTool result(const ToolCallRequest &call, const QString &text, bool isError,
    std::optional<QString> activity = std::nullopt)
{
    return { { call.id, text, isError }, std::move(activity) };
}

// Adds a plain "s" unless the count is exactly 1: 1 gives "1 note", 0 gives "0 notes". It suits
// only words with a regular plural.
QString plural(qsizetype count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

QString allNames(const QList<Workspace> &workspaces)
{
    QStringList names;
    for (const Workspace &w : workspaces)
        names.append(w.name);
    return names.join(u", "_s);
}

} // namespace

// Both arguments are kept as references, so they must outlive the executor; registerInto passes
// the shared instances.
OrganizerToolExecutor::OrganizerToolExecutor(MemoryOrganizer &organizer, EventBus &bus)
    : m_organizer(organizer)
    , m_bus(bus)
{
}

// A name listed here also needs to be known to toolFromRawValue and to have a case in execute,
// otherwise the call ends in the unknown-tool answer.
QStringList OrganizerToolExecutor::toolNames() const
{
    return { u"organize_note"_s, u"list_workspaces"_s, u"move_notes"_s, u"review_inbox"_s, u"block_source"_s,
        u"related_notes"_s, u"explain_note"_s };
}

// Asks for the exclusion afresh on each call, so it reflects the recall state at that moment.
// Without a recall service nothing counts as excluded.
bool OrganizerToolExecutor::excludes(const QString &path) const
{
    const VaultRecall *recall = m_organizer.services().writer.recall;
    return recall && !recall->currentRecallExclusion().permits(path);
}

// Picks the handler for a call. Whatever is needed from scope directly is taken before the first
// co_await; the handlers that need the scope after suspending get a ToolScopeRef, whose pointer
// they test before use.
QCoro::Task<DispatchedTool> OrganizerToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    // Input that can't be parsed becomes an empty object, so the handlers need to deal only with
    // missing keys and give their own message about what is required.
    const QJsonObject input = ToolInput::parse(call.inputJSON).value_or(ToolInput(QJsonObject())).object();
    const std::optional<WorkspaceToolName> tool = toolFromRawValue(call.name);
    if (!tool)
        co_return TurnToolDispatcher::unknownTool(call);
    scope.showProgress(toolProgressLabel(call.name));
    const ToolConversationSource source = scope.conversationSource();
    ToolScopeRef ref(scope);
    WorkspaceStore *store = m_organizer.services().workspaces;
    // Must come before the switch: listWorkspaces, moveNotes and blockSource are not coroutines
    // and read the store as it is, so they can't wait for loading themselves.
    if (store && !store->isLoaded())
        co_await store->ensureLoaded();
    switch (*tool) {
    case WorkspaceToolName::organizeNote: {
        auto running = organizeNote(call, input, source);
        co_return co_await running;
    }
    case WorkspaceToolName::listWorkspaces:
        co_return listWorkspaces(call);
    case WorkspaceToolName::moveNotes:
        co_return moveNotes(call, input);
    case WorkspaceToolName::reviewInbox: {
        auto running = reviewInbox(call, input);
        co_return co_await running;
    }
    case WorkspaceToolName::blockSource:
        co_return blockSource(call, input);
    case WorkspaceToolName::relatedNotes: {
        auto running = relatedNotes(call, input, ref);
        co_return co_await running;
    }
    case WorkspaceToolName::explainNote: {
        auto running = explainNote(call, input, ref);
        co_return co_await running;
    }
    // These two names are recognised by toolFromRawValue but are not run here, so they fall
    // through to the same answer as an unknown name.
    case WorkspaceToolName::createVault:
    case WorkspaceToolName::deleteFolder:
        break;
    }
    co_return TurnToolDispatcher::unknownTool(call);
}

// Turns content into a plan, then files it or queues it for approval, depending on the plan's
// disposition. The arguments are taken by value because the coroutine still reads them after it
// has suspended, when references to the caller's objects could be gone.
QCoro::Task<DispatchedTool> OrganizerToolExecutor::organizeNote(
    ToolCallRequest call, QJsonObject json, ToolConversationSource source)
{
    const std::optional<OrganizeInput> input = organizeInput(json);
    if (!input)
        co_return result(call, u"A non-empty \"content\" is required."_s, true);
    WorkspaceStore *store = m_organizer.services().workspaces;
    std::optional<QUuid> explicitID;
    // A workspace named in the input must exist: an unknown name ends the call with the list of
    // real names instead of falling back to routing. With no name, explicitID stays empty and the
    // plan is made without a fixed target.
    if (input->workspace) {
        const std::optional<Workspace> found = store ? store->workspace(*input->workspace) : std::nullopt;
        if (!found)
            co_return result(call,
                u"There's no workspace called \"%1\". The user has: %2. Ask which one they meant."_s.arg(
                    *input->workspace, store ? allNames(store->workspaces()) : QString()),
                true);
        explicitID = found->id;
    }
    WorkspaceRouterLogic::ExtractedItem item;
    // Without a title, the first 60 graphemes of the content serve as one; cutting by grapheme
    // keeps a combined character whole. Content of 200 graphemes gives a 60-grapheme title, while
    // the summary keeps all 200.
    item.title = input->title.isEmpty() ? Graphemes::prefix(input->content, 60) : input->title;
    item.summary = input->content;
    // Only a category given in the input is recorded as proposed. The default, reference, travels
    // separately as the fallback argument of plan, so the two cases remain distinguishable.
    if (input->category)
        item.proposedCategory = MemoryCategories::rawName(*input->category);
    item.sourceApp = source.app;
    item.sourceDomain = source.domain;
    item.detectedSecrets = source.detectedSecrets;
    const MemoryCategory fallback = input->category.value_or(MemoryCategory::reference);
    if (store && !store->isLoaded())
        co_await store->ensureLoaded();
    std::optional<OrganizationPlan> plan;
    QStringList privateTitles;
    if (store && !store->workspaces().isEmpty()) {
        // The context is gathered once and used twice: to collect the titles that must stay
        // private, and to make the plan.
        auto gathering = m_organizer.routingContext({ item });
        const MemoryOrganizer::RoutingContext context = co_await gathering;
        for (const WorkspaceRouterLogic::NoteNeighbour &note : context.noteNeighbours) {
            // An empty title has to be left out, because every string contains the empty string
            // and the filter below would then drop all reasons.
            if (excludes(note.path) && !note.title.isEmpty())
                privateTitles.append(note.title);
        }
        auto planning = m_organizer.plan(item, fallback, explicitID, std::nullopt, std::nullopt, context);
        plan = co_await planning;
    }
    if (!plan)
        co_return result(call,
            u"No workspace would take that — the user's routing rules exclude it everywhere. Tell them so."_s, true);
    // What the model reads names no note the privacy settings keep from it.
    OrganizationPlan shown = *plan;
    // A reason is dropped whole if it contains a private title anywhere. Only the copy is trimmed;
    // file and enqueue below still receive the plan with all its reasons.
    shown.reasons.removeIf([&privateTitles](const QString &reason) {
        return std::any_of(privateTitles.cbegin(), privateTitles.cend(),
            [&reason](const QString &title) { return reason.contains(title); });
    });
    const QString lines = planLines(shown).join(u'\n');
    // A plan that needs no review is written at once. An empty path from file means that nothing
    // was written, and it is reported as an error with no activity line.
    if (!plan->disposition.isReview()) {
        auto filing = m_organizer.file(*plan, std::nullopt);
        const std::optional<QString> path = co_await filing;
        if (!path)
            co_return result(call,
                u"The write failed — the vault may be unreachable. Tell the user to check Settings ▸ Obsidian."_s, true);
        co_return result(call, u"Written to "_s + *path + u".\n"_s + lines, false,
            u"Filed \"%1\" into %2"_s.arg(plan->title, plan->workspaceName));
    }
    // The full plan is queued, so the reasons withheld from the reply are still there when the
    // user looks at the item.
    if (OrganizerInbox *inbox = m_organizer.services().inbox)
        inbox->enqueue(*plan);
    co_return result(call, u"Held for the user's approval in the inbox, not written yet.\n"_s + lines, false,
        u"Put \"%1\" in your inbox for approval"_s.arg(plan->title));
}

DispatchedTool OrganizerToolExecutor::listWorkspaces(const ToolCallRequest &call) const
{
    QList<WorkspaceEntry> entries;
    if (const WorkspaceStore *store = m_organizer.services().workspaces) {
        // The last value is the negation of allowsRemoteProcessing, so true marks a workspace
        // whose notes are kept from remote processing.
        for (const Workspace &w : store->workspaces())
            entries.append({ w.name, w.folder, w.isDefault, int(w.rules.size()), !w.privacy.allowsRemoteProcessing });
    }
    return result(call, workspaceListText(entries), false);
}

// Moves each path on its own and reports the outcome per path. The batch is not a transaction:
// notes moved before a failure stay where they were moved to.
DispatchedTool OrganizerToolExecutor::moveNotes(const ToolCallRequest &call, const QJsonObject &json) const
{
    const std::optional<MoveInput> input = moveInput(json);
    if (!input)
        return result(call, u"A non-empty \"paths\" array and a \"workspace\" are required."_s, true);
    const WorkspaceStore *store = m_organizer.services().workspaces;
    const std::optional<Workspace> workspace = store ? store->workspace(input->workspace) : std::nullopt;
    if (!workspace)
        return result(call,
            u"There's no workspace called \"%1\". The user has: %2."_s.arg(
                input->workspace, store ? allNames(store->workspaces()) : QString()),
            true);
    const ObsidianWriter::Services &writer = m_organizer.services().writer;
    const QString target = workspace->normalizedFolder();
    QStringList moved;
    QStringList failed;
    for (const QString &path : input->paths) {
        // The try block sits inside the loop so that one failing path is recorded with its message
        // and the remaining paths are still attempted.
        try {
            // The returned path is what the reply shows after the arrow, since it can differ from
            // the requested one. The time comes from the writer's own clock if it has one,
            // otherwise from the current UTC time.
            const QString now = ObsidianWriter::move(writer, path, target, workspace->vaultPath,
                writer.now ? writer.now() : QDateTime::currentDateTimeUtc());
            moved.append(path + u" → "_s + now);
        } catch (const std::exception &error) {
            failed.append(path + u" ("_s + QString::fromUtf8(error.what()) + u")"_s);
        }
    }
    QStringList lines;
    if (!moved.isEmpty()) {
        lines.append(u"Moved "_s + plural(moved.size(), u"note"_s) + u" into "_s + workspace->name + u":"_s);
        for (const QString &entry : moved)
            lines.append(u"- "_s + entry);
    }
    if (!failed.isEmpty()) {
        lines.append(u"Couldn't move:"_s);
        for (const QString &entry : failed)
            lines.append(u"- "_s + entry);
    }
    // The call counts as an error only if nothing moved. With three paths and one failure, the
    // reply lists two moved and one failed, is no error, and the activity says "Moved 2 notes";
    // with three failures it is an error without activity.
    return result(call, lines.join(u'\n'), moved.isEmpty(),
        moved.isEmpty() ? std::nullopt
                        : std::optional<QString>(u"Moved "_s + plural(moved.size(), u"note"_s) + u" into "_s + workspace->name));
}

// Has two modes. Without an action in the input it opens the inbox and describes the waiting
// items, changing none of them; with one it files the items that need no decision by the user.
QCoro::Task<DispatchedTool> OrganizerToolExecutor::reviewInbox(ToolCallRequest call, QJsonObject json)
{
    OrganizerInbox *inbox = m_organizer.services().inbox;
    // The list is a local copy, so the loop below can take items out of the inbox and put them
    // back without disturbing its own iteration.
    const QList<InboxItem> items = inbox ? inbox->pendingItems() : QList<InboxItem> {};
    if (!reviewAction(json)) {
        m_bus.post(EventNames::showOrganizerInbox);
        QList<InboxEntry> rows;
        for (const InboxItem &item : items) {
            const OrganizationPlan &p = item.plan;
            QString reason = u"waiting"_s;
            // Items whose disposition carries no review reason keep the plain word "waiting".
            if (p.disposition.review) {
                WorkspaceRouterLogic::ReviewReason shown = *p.disposition.review;
                // A reason that names a note kept private names no title.
                const bool privateNote = (p.conflict && excludes(p.conflict->path))
                    || (p.duplicate && excludes(p.duplicate->path));
                // Only these two kinds have their title replaced here, and only in the local copy;
                // the item in the inbox keeps the real title. Other kinds of reason pass through
                // unchanged even if the plan also refers to a private note.
                if (privateNote
                    && (shown.kind == WorkspaceRouterLogic::ReviewReason::Kind::conflictsWithExistingNote
                        || shown.kind == WorkspaceRouterLogic::ReviewReason::Kind::duplicateOfExistingNote))
                    shown.title = u"a note in a private workspace"_s;
                reason = WorkspaceRouterLogic::reviewReasonText(shown);
            }
            // The last value uses the same test as the filing loop below, so a flagged row is
            // exactly one that filing would hold back. Keep the two conditions in step.
            rows.append({ p.title, p.workspaceName, p.destinationFolder, p.confidence, reason,
                !p.detectedSecrets.isEmpty() || p.conflict.has_value() });
        }
        co_return result(call, inboxText(rows, items.size()), false,
            items.isEmpty() ? std::nullopt
                            : std::optional<QString>(u"Opened your inbox (%1 waiting)"_s.arg(items.size())));
    }
    qsizetype filed = 0;
    qsizetype held = 0;
    for (const InboxItem &item : items) {
        // Items with a detected secret or a conflict are never filed in bulk. They are skipped
        // before takeItem, so they simply remain in the inbox.
        if (!item.plan.detectedSecrets.isEmpty() || item.plan.conflict) {
            ++held;
            continue;
        }
        // The item leaves the inbox before the co_await, so nothing else can pick it up there
        // while the write is running. If it has already gone, it is skipped and counted as neither
        // filed nor held. The plan that gets filed is the one just taken, not the one in the
        // copied list.
        const std::optional<InboxItem> taken = inbox ? inbox->takeItem(item.id) : std::nullopt;
        if (!taken)
            continue;
        auto filing = m_organizer.file(taken->plan, std::nullopt);
        const std::optional<QString> path = co_await filing;
        if (path)
            ++filed;
        else if (inbox)
            inbox->putBack(*taken); // nothing is lost when the write fails
    }
    // With five items waiting, two of them holding a secret and the other three written, this
    // gives "Filed 3 items. 2 still need the user to look".
    QString text = u"Filed "_s + plural(filed, u"item"_s) + u"."_s;
    if (held > 0)
        text += u" "_s + QString::number(held) + (held == 1 ? u" still needs"_s : u" still need"_s)
            + u" the user to look — they hold a credential or contradict an existing note."_s;
    co_return result(call, text, false, u"Filed "_s + plural(filed, u"item"_s) + u" from your inbox"_s);
}

// Blocks an app either for one workspace or, when the input names none, for all of them. An
// unknown workspace name is an error and never widens into the global block.
DispatchedTool OrganizerToolExecutor::blockSource(const ToolCallRequest &call, const QJsonObject &json) const
{
    const std::optional<BlockInput> input = blockSourceInput(json);
    if (!input)
        return result(call, u"A non-empty \"app\" is required."_s, true);
    WorkspaceStore *store = m_organizer.services().workspaces;
    if (input->workspace) {
        const std::optional<Workspace> workspace = store ? store->workspace(*input->workspace) : std::nullopt;
        if (!workspace)
            return result(call, u"There's no workspace called \"%1\"."_s.arg(*input->workspace), true);
        // The store can't be null here, because a workspace is found only through it.
        store->blockApp(input->app, workspace->id, false);
        return result(call,
            u"%1 will no longer route into %2. It can still be captured elsewhere."_s.arg(input->app, workspace->name),
            false, u"Stopped filing %1 into %2"_s.arg(input->app, workspace->name));
    }
    if (store)
        store->blockApp(input->app, std::nullopt, true);
    return result(call,
        u"Nothing from %1 will be captured into any workspace from now on. Already-saved notes are untouched — say so, and tell the user they can undo this in Settings ▸ Workspaces."_s
            .arg(input->app),
        false, u"Stopped saving anything from %1"_s.arg(input->app));
}

QCoro::Task<DispatchedTool> OrganizerToolExecutor::relatedNotes(ToolCallRequest call, QJsonObject json, ToolScopeRef scope)
{
    const std::optional<QString> query = queryInput(json);
    if (!query)
        co_return result(call, u"A non-empty \"query\" is required."_s, true);
    auto gathering = m_organizer.related(*query, 8);
    const RelatedSummary summary = co_await gathering;
    QList<VaultCitation> citations;
    // A citation needs a path, so notes without one appear in the reply text but are not cited.
    for (const RelatedSummary::Entry &note : summary.notes) {
        if (note.path)
            citations.append(VaultCitation { *note.path, note.title, std::nullopt, std::nullopt, std::nullopt });
    }
    // The turn's scope may have ended during the wait above, so the pointer is fetched now and
    // tested; the answer is returned either way.
    if (ToolCallScope *live = scope.get(); live && !citations.isEmpty())
        live->addVaultToolCitations(citations);
    // Finding nothing is a normal answer, not an error, but it produces no activity line.
    const bool any = !summary.memories.isEmpty() || !summary.notes.isEmpty();
    co_return result(call, relatedText(summary.memories, summary.notes), false,
        any ? std::optional<QString>(u"Gathered everything related to \"%1\""_s.arg(*query)) : std::nullopt);
}

QCoro::Task<DispatchedTool> OrganizerToolExecutor::explainNote(ToolCallRequest call, QJsonObject json, ToolScopeRef scope)
{
    const std::optional<QString> path = notePath(json);
    if (!path)
        co_return result(call, u"A non-empty \"path\" is required."_s, true);
    auto reading = m_organizer.provenance(*path);
    const std::optional<NoteProvenance> found = co_await reading;
    // A missing note is reported as an ordinary answer rather than a tool error; only a missing
    // path argument is an error.
    if (!found)
        co_return result(call, u"There's no note at \"%1\" in the vault."_s.arg(*path), false);
    // The citation uses the path and title of the note that was found, not the path as it was
    // typed in the call.
    if (ToolCallScope *live = scope.get())
        live->addVaultToolCitations({ VaultCitation { found->path, found->title, std::nullopt, std::nullopt, std::nullopt } });
    co_return result(call, provenanceText(*found), false, u"Traced where %1 came from"_s.arg(found->title));
}

// --- Catalogs ---------------------------------------------------------------------------------

OrganizerCatalogService::OrganizerCatalogService(
    WorkspaceToolArea area, std::function<bool()> vaultConnected, std::function<QStringList()> workspaceNames)
    : m_area(area)
    , m_vaultConnected(std::move(vaultConnected))
    , m_workspaceNames(std::move(workspaceNames))
{
}

// Offers this service's own area, or nothing if tools are off, the vault is not connected, or the
// area doesn't apply to this message. An empty vaultConnected callback counts as not connected.
std::optional<ClientToolBudget::Catalog> OrganizerCatalogService::catalog(const ToolTurnFacts &facts)
{
    if (!facts.toolsAllowed || !m_vaultConnected || !m_vaultConnected())
        return std::nullopt;
    // Builds the catalogs of all applicable areas and then selects its own by name, so the choice
    // of areas is made in one place for the four services. The name is composed here just as in
    // OrganizerTools::catalogs and must stay identical.
    const QList<ClientToolBudget::Catalog> all = OrganizerTools::catalogs(
        facts.query, facts.mentions.contains(u"obsidian"_s), m_workspaceNames ? m_workspaceNames() : QStringList {});
    const QString name = u"workspaces."_s + areaName(m_area);
    for (const ClientToolBudget::Catalog &c : all) {
        if (c.name == name)
            return c;
    }
    return std::nullopt;
}

namespace OrganizerTools {

QList<ClientToolBudget::Catalog> catalogs(const QString &message, bool mentionsVault, const QStringList &workspaceNames)
{
    const QSet<WorkspaceToolArea> requested = requestedAreas(message);
    // A requested area gets 2, or 3 if the vault is mentioned; filing gets 1 when it wasn't
    // requested. A message asking only for curation with the vault mentioned yields filing with 1
    // and curation with 3. A mention alone adds no area and raises nothing.
    const int matched = mentionsVault ? 3 : 2;
    QList<ClientToolBudget::Catalog> result;
    for (WorkspaceToolArea a : allAreas()) {
        if (a != WorkspaceToolArea::filing && !requested.contains(a))
            continue;
        const QList<QJsonObject> specs = toolSpecs(workspaceNames, a);
        // An area without tool specs is left out rather than offered as an empty catalog.
        if (specs.isEmpty())
            continue;
        result.append({ u"workspaces."_s + areaName(a), requested.contains(a) ? matched : 1, specs });
    }
    return result;
}

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // Both lambdas capture nothing and ask the shared objects when called, so a later connection
    // or a renamed workspace shows up in the next catalog without registering again.
    const auto connected = [] { return ObsidianVault::shared().isConnected(); };
    const auto names = [] {
        QStringList list;
        for (const Workspace &w : WorkspaceStore::shared().workspaces())
            list.append(w.name);
        return list;
    };
    // The services are static because only their addresses are handed over below; they have to
    // exist for as long as anything uses that list. The executor, by contrast, is passed on as a
    // unique_ptr and belongs to the dispatcher.
    static OrganizerCatalogService filing(WorkspaceToolArea::filing, connected, names);
    static OrganizerCatalogService curation(WorkspaceToolArea::curation, connected, names);
    static OrganizerCatalogService vaultAdmin(WorkspaceToolArea::vaultAdmin, connected, names);
    static OrganizerCatalogService provenance(WorkspaceToolArea::provenance, connected, names);
    dispatcher.add(ToolOrder::organizer, std::make_unique<OrganizerToolExecutor>(MemoryOrganizer::shared(), EventBus::shared()));
    services.services.append({ &filing, &curation, &vaultAdmin, &provenance });
}

} // namespace OrganizerTools
