/*
 * Answers a search_brain call: the JSON input becomes search arguments, the store is searched
 * asynchronously, and the outcome is turned into a result text, an optional capture of the found
 * items and a line describing the activity. registerInto hands the dispatcher an executor bound to
 * the shared store.
 */
#include "knowledge/brain/BrainTools.h"

#include "knowledge/brain/BrainStore.h"

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

using namespace Qt::StringLiterals;

BrainSearchExecutor::BrainSearchExecutor(BrainStore &store)
    : m_store(&store)
{
}

QStringList BrainSearchExecutor::toolNames() const
{
    return { u"search_brain"_s };
}

QCoro::Task<DispatchedTool> BrainSearchExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    DispatchedTool answer;
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    // Input that does not parse ends the call here, before progress is shown or the store is read.
    if (!input) {
        answer.result = { call.id, ToolInput::invalidInputText, true };
        co_return answer;
    }
    const BrainLogic::SearchArguments arguments = BrainLogic::searchArguments(input->object());
    scope.showProgress(u"Searching your second brain…"_s);
    BrainSearchOutcome outcome;
    // The pointer becomes null when the store is destroyed; the answer is then built from a
    // default outcome.
    if (m_store) {
        auto searching = m_store->search(arguments.query, arguments.limit);
        outcome = co_await searching;
    }
    answer.result = { call.id, outcome.text, false };
    // Found items are captured just for a tool name that maps to a source.
    if (const std::optional<TurnContext::Source> source = TurnContext::sourceForTool(call.name)) {
        TurnContext capture;
        capture.source = *source;
        capture.items = outcome.items;
        answer.capture = capture;
    }
    // An empty query is reported as a listing, not as a search that found nothing.
    if (arguments.query.isEmpty())
        answer.activity = u"Listed what's active in your second brain"_s;
    else
        answer.activity = u"Searched your second brain for “"_s + arguments.query + u"”"_s
            + (outcome.items.isEmpty() ? u" — nothing matched"_s : QString());
    co_return answer;
}

namespace BrainTools {

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &)
{
    dispatcher.add(ToolOrder::brain, std::make_unique<BrainSearchExecutor>(BrainStore::shared()));
}

} // namespace BrainTools
