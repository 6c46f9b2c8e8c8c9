/*
 * Offers the memory tools to the model and runs the calls it makes. MemoryToolService supplies the
 * tool specs and, on a turn about memory, an instruction to search before answering.
 * MemoryToolExecutor parses a call, answers searches at once, and turns remember, update and
 * forget into a plan that goes to a confirmation card. The checks before that card run in a fixed
 * order, and a refusal returns early with text for the model. registerInto connects both halves to
 * the dispatcher and the turn's services.
 */
#include "knowledge/memory/MemoryTools.h"

#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryLifecycleLogic.h"
#include "knowledge/memory/MemoryRetrievalLogic.h"

#include "account/PrivacyRedactor.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include "base/text/Graphemes.h"

using namespace Qt::StringLiterals;
using MemoryLifecycleLogic::Change;
using MemoryLifecycleLogic::ChangeError;
using MemoryLifecycleLogic::ChangeKind;
using MemoryRetrievalLogic::ToolKind;

namespace {

DispatchedTool toolAnswer(const QString &id, const QString &text, bool isError, std::optional<QString> activity = {})
{
    DispatchedTool answer;
    answer.result = { id, text, isError };
    answer.activity = std::move(activity);
    return answer;
}

// `forget` breaks out to the return after the switch, so the function returns a string on every
// path.
QString confirmedActivity(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::remember:
        return u"Saved to memory"_s;
    case ChangeKind::update:
        return u"Updated a memory"_s;
    case ChangeKind::forget:
        break;
    }
    return u"Forgot a memory"_s;
}

} // namespace

// The catalog.

std::optional<ClientToolBudget::Catalog> MemoryToolService::catalog(const ToolTurnFacts &facts)
{
    // The second brain's search rides in the memory catalog while the second brain is on.
    QList<QJsonObject> specs = MemoryRetrievalLogic::toolSpecs();
    // Checked on each catalog request, so switching the second brain on or off shows in the next
    // catalog built.
    if (BrainStore::isEnabled())
        specs.append(BrainLogic::searchToolSpec());
    return ClientToolBudget::Catalog { u"memory"_s, facts.memoryTurn ? 3 : 1, specs };
}

QCoro::Task<std::optional<QString>> MemoryToolService::promptSection(ToolTurnFacts facts, QStringList attachedNames)
{
    // The directive tells the model to call a search tool, so it is given only when the catalog
    // holding that tool is attached.
    if (!facts.memoryTurn || !attachedNames.contains(u"memory"_s))
        co_return std::nullopt;
    // Tested first because a question about the user's own work needs search_brain instead of
    // search_memory. With no predicate set, the memory wording applies.
    if (isBrainRecall && isBrainRecall(facts.query))
        co_return u"The user is asking about their own recent work or history. Call search_brain before answering — "
                  "with their topic, or an empty query for what's active and the latest moments — and answer from its "
                  "results, dating things where it helps. Say plainly when nothing is stored; never invent a moment."_s;
    co_return u"The user is asking about what you remember. Call search_memory before answering — with their topic, "
              "or an empty query to list recent memories — and answer from its results. Say plainly when nothing is "
              "stored; never invent a memory."_s;
}

// The executor.

MemoryToolExecutor::MemoryToolExecutor(CloudKitManager &store)
    : m_store(&store)
{
}

QStringList MemoryToolExecutor::toolNames() const
{
    // search_brain is not claimed here, although catalog() may list its spec.
    return { u"remember"_s, u"update_memory"_s, u"forget_memory"_s, u"search_memory"_s };
}

QCoro::Task<DispatchedTool> MemoryToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    return runMemoryTool(std::move(call), scope);
}

// `call` is taken by value and so lives in the coroutine frame across suspensions; `scope` is a
// reference and must outlive the task.
QCoro::Task<DispatchedTool> MemoryToolExecutor::runMemoryTool(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    const std::optional<ToolKind> kind = MemoryRetrievalLogic::toolKind(call.name);
    if (!input || !kind)
        co_return toolAnswer(call.id, ToolInput::invalidInputText, true);
    // Searches leave before the change limit, so they neither use it up nor are refused by it.
    if (*kind == ToolKind::searchMemory) {
        DispatchedTool searched = co_await runSearchMemory(call.id, call.name, input->object(), scope);
        co_return searched;
    }
    // The counter rises only when a card is about to be shown, so refused calls cost nothing. With
    // changesPerTurn at 3, a fourth change is turned away here after three cards.
    if (scope.turnGuards().memoryChanges >= changesPerTurn)
        co_return toolAnswer(call.id,
            u"You've already asked about "_s + QString::number(changesPerTurn)
                + u" memory changes in this response. List any others in your answer and let the user ask."_s,
            true);
    // Forgetting stores nothing new, so it stays allowed after email has been read; remember and
    // update do not.
    if (*kind == ToolKind::forgetMemory) {
        scope.showProgress(u"Forgetting…"_s);
    } else if (scope.marksSoFar().mailboxContentReadThisConversation) {
        co_return toolAnswer(call.id,
            u"This conversation read the user's email, so nothing from it can be saved to memory. Tell them they can "
            "add it themselves in Settings ▸ Memory."_s,
            true);
    } else {
        scope.showProgress(*kind == ToolKind::remember ? u"Saving to memory…"_s : u"Updating memory…"_s);
    }
    // The QPointer turns null if the store has been destroyed; the call then reports that nothing
    // matched.
    if (!m_store)
        co_return toolAnswer(call.id, u"No stored memory matches that. Nothing was changed."_s, true);

    // Plans see only what remote models may see: a memory in a private workspace is never matched,
    // listed or quoted. New keys stay unique against every stored key.
    const CloudKitManager::Memories all = m_store->currentMemories();
    const CloudKitManager::Memories memories = m_store->visibleMemories();
    const CloudKitManager::Records records = m_store->currentRecords();
    const QJsonObject &object = input->object();
    // Placeholder only: each branch below either assigns a plan or returns.
    MemoryLifecycleLogic::Plan plan = ChangeError { ChangeError::Kind::noMatch, {}, {} };
    if (*kind == ToolKind::remember) {
        const std::optional<QString> fact = MemoryRetrievalLogic::stringArgument(object, u"fact"_s);
        if (!fact)
            co_return toolAnswer(call.id, u"`fact` is required."_s, true);
        plan = MemoryLifecycleLogic::planRemember(*fact, memories);
    } else {
        const std::optional<QString> target = MemoryRetrievalLogic::stringArgument(object, u"memory"_s);
        const std::optional<QString> newFact = MemoryRetrievalLogic::stringArgument(object, u"new_fact"_s);
        // An update names both arguments in its complaint, so the check after this one can only
        // fail for forget.
        if (*kind == ToolKind::updateMemory && (!target || !newFact))
            co_return toolAnswer(call.id, u"`memory` and `new_fact` are required."_s, true);
        if (!target)
            co_return toolAnswer(call.id, u"`memory` is required."_s, true);
        // Yields either the key of one memory or the reason none could be chosen. The reason
        // becomes the plan, so refusals of every kind are answered in one place below.
        const auto resolved = MemoryLifecycleLogic::resolveTarget(*target, memories, records);
        if (const auto *refused = std::get_if<ChangeError>(&resolved))
            plan = *refused;
        else if (*kind == ToolKind::updateMemory)
            plan = MemoryLifecycleLogic::planUpdate(std::get<QString>(resolved), *newFact, memories);
        else
            plan = MemoryLifecycleLogic::planForget(std::get<QString>(resolved), memories);
    }
    if (const auto *refused = std::get_if<ChangeError>(&plan)) {
        // A fact already stored, or a description that fits several memories, is an ordinary
        // answer for the model to act on; the other refusals are marked as errors.
        const bool isError = refused->kind != ChangeError::Kind::alreadyKnown
            && refused->kind != ChangeError::Kind::ambiguous;
        co_return toolAnswer(call.id, refused->message(), isError);
    }
    Change change = std::get<Change>(plan);
    if (change.newText) {
        QStringList keys = all.keys();
        // Built from all stored keys, hidden ones included, so that a new key cannot collide with
        // a memory the plan never saw. An update's old key is released first, which lets the
        // memory keep its own key.
        QSet<QString> taken(keys.cbegin(), keys.cend());
        if (change.oldKey)
            taken.remove(*change.oldKey);
        change.newKey = MemoryLifecycleLogic::uniqueKey(*change.newText, taken);
    }
    // Runs before the counter and the card, so text with a detected secret is never put to the
    // user for confirmation and does not use up a change.
    if (change.newText && !change.newText->isEmpty() && !PrivacyRedactor::detectedSecrets(*change.newText).isEmpty())
        co_return toolAnswer(call.id,
            u"That looks like it contains a password or key. Memories are sent with every conversation, so "
            "credentials don't belong there — nothing was saved."_s,
            true);
    // Raised before the wait, so a call that runs while this one is suspended already sees it. A
    // change the user declines counts too.
    ++scope.turnGuards().memoryChanges;
    auto asking = scope.reviewCards().requestMemoryChangeConfirmation(change);
    const bool confirmed = co_await asking;
    // Declining is not an error: the model gets the matching reply and no activity is shown. This
    // function does not write to the store itself.
    co_return toolAnswer(call.id, MemoryRetrievalLogic::changeReply(change, confirmed), false,
        confirmed ? std::optional<QString>(confirmedActivity(change.kind)) : std::nullopt);
}

// The strings and the input are taken by value so that they survive the wait for the store.
QCoro::Task<DispatchedTool> MemoryToolExecutor::runSearchMemory(
    QString id, QString name, QJsonObject input, ToolCallScope &scope)
{
    const MemoryRetrievalLogic::SearchArguments arguments = MemoryRetrievalLogic::searchArguments(input);
    scope.showProgress(u"Searching memory…"_s);
    MemorySearchOutcome outcome;
    if (m_store) {
        auto searching = m_store->searchMemories(arguments.query, arguments.limit);
        outcome = co_await searching;
    } else {
        // Without a store, the reply is built as for a search with no hits, so the model gets a
        // normal answer.
        outcome.text = MemoryRetrievalLogic::searchResultText({}, arguments.query, {}, 0);
    }
    DispatchedTool answer;
    answer.result = { id, outcome.text, false };
    // Hits are captured for the turn only when the tool name maps to a source.
    if (const std::optional<TurnContext::Source> source = TurnContext::sourceForTool(name)) {
        TurnContext capture;
        capture.source = *source;
        for (const MemorySearchHit &hit : std::as_const(outcome.hits)) {
            TurnContext::Item item;
            item.id = hit.key;
            // Titles are cut to 140 user-perceived characters; the offset conversion keeps the cut
            // from splitting an emoji or accented letter.
            item.title = hit.text.first(Graphemes::offsetAfter(hit.text, 140));
            capture.items.append(item);
        }
        answer.capture = capture;
    }
    if (arguments.query.isEmpty())
        answer.activity = u"Listed what you remember"_s;
    else
        answer.activity = u"Searched your memory for “"_s + arguments.query + u"”"_s
            + (outcome.hits.isEmpty() ? u" — nothing matched"_s : QString());
    co_return answer;
}

namespace MemoryTools {

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // Static because `services` stores a plain pointer to it, which must remain valid after this
    // function returns.
    static MemoryToolService service;
    // Asks whether the second brain is enabled at every question instead of once at registration.
    service.isBrainRecall = [](const QString &query) { return BrainStore::isEnabled() && BrainLogic::isRecallQuestion(query); };
    dispatcher.add(ToolOrder::memory, std::make_unique<MemoryToolExecutor>(CloudKitManager::shared()));
    services.services.append(&service);
}

} // namespace MemoryTools
