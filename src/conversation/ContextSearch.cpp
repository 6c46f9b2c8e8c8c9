/*
 * Answers one query from several sources at once and shapes the outcomes into a tool answer. When
 * a turn is planned, `catalog` decides whether the tool is offered and notes whether mail may be
 * read; `execute` later asks for that note through a callback, so planning has to come first.
 * `execute` then fans out the searches, waits for them to settle, and passes the ordered outcomes
 * to ContextSearchLogic for ranking and text. Failures travel as outcomes beside the hits, so one
 * failing source doesn't lose the others.
 */
#include "conversation/ContextSearch.h"

#include "account/PrivacyRedactor.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/TaskGroup.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using ContextSearchLogic::Source;

namespace {

// The last case leaves the switch so that every path returns; a source added without a case would
// also come out as notion.
TurnContext::Source rowSource(Source source)
{
    switch (source) {
    case Source::memory:
        return TurnContext::Source::memory;
    case Source::vault:
        return TurnContext::Source::notes;
    case Source::linear:
        return TurnContext::Source::linear;
    case Source::slack:
        return TurnContext::Source::slack;
    case Source::mail:
        return TurnContext::Source::mail;
    case Source::notion:
        break;
    }
    return TurnContext::Source::notion;
}

// Only memory, notes and mail read as the user's own; the rest use their plain label. A row then
// says "Searched your notes for “budget”" but "Searched Slack for “budget”".
QString rowPhrase(Source source)
{
    switch (source) {
    case Source::memory:
        return u"your memory"_s;
    case Source::vault:
        return u"your notes"_s;
    case Source::mail:
        return u"your email"_s;
    case Source::linear:
    case Source::slack:
    case Source::notion:
        break;
    }
    return ContextSearchLogic::label(source);
}

DispatchedTool contextAnswer(const QString &id, const QString &text, bool isError)
{
    DispatchedTool answer;
    answer.result = { id, text, isError };
    return answer;
}

// Shared by the search tasks and the timer task. The two stop sources work in opposite directions:
// the timer stops `searches` when time is up, and the last search to end stops `deadline` so that
// the timer doesn't run on.
struct FanOutState {
    QList<std::optional<ContextSourceSearch>> results;
    qsizetype remaining = 0;
    std::stop_source searches;
    std::stop_source deadline;
};

} // namespace

ContextSourceSearcher::~ContextSourceSearcher() = default;

PromptParts::Connections ContextSourceSearcher::connections() const
{
    return {};
}

QCoro::Task<ContextSourceSearch> ContextSourceSearcher::search(Source source, QString, bool, std::stop_token)
{
    co_return ContextSourceSearch { { source, ContextSearchLogic::Hits {} }, {}, {}, false };
}

namespace ContextSearch {

QList<Source> sources(const PromptParts::Connections &connections, bool includeMail)
{
    QList<Source> found;
    for (const PromptParts::ContextSource source : PromptParts::contextSearchSources(connections, includeMail))
        found.append(Source(int(source)));
    return found;
}

ContextSourceSearch failure(Source source, const QString &message, const std::stop_token &stop)
{
    ContextSourceSearch failed;
    failed.result.source = source;
    // A search stopped by the deadline may end by throwing, and its message would then describe
    // the stop and not a fault of the source.
    if (stop.stop_requested())
        failed.result.outcome = ContextSearchLogic::TimedOut {};
    else
        failed.result.outcome = ContextSearchLogic::Failed { message };
    return failed;
}

// Each search writes to the slot of its index, so the order of finishing doesn't matter. With
// three sources of which one hangs, two results bring `remaining` to 1, the timer runs out and
// stops the third, and the group can settle. Stopping only signals the token; a search has to
// watch it.
QCoro::Task<QList<ContextSourceSearch>> fanOutContextSearch(
    QList<Source> sources, QString query, bool mayReadMail, ContextSourceSearcher &searcher, Clock &clock)
{
    auto state = std::make_shared<FanOutState>();
    state->results.resize(sources.size());
    state->remaining = sources.size();
    TaskGroup<void> group;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Source source = sources.at(i);
        group.add([state, i, source, query, mayReadMail, &searcher](std::stop_token) -> QCoro::Task<void> {
            const std::stop_token stop = state->searches.get_token();
            ContextSourceSearch found;
            try {
                auto searching = searcher.search(source, query, mayReadMail, stop);
                found = co_await searching;
            } catch (const std::exception &error) {
                // A throw becomes an outcome so that the countdown below still runs and can end
                // the timer.
                found = ContextSearch::failure(source, QString::fromUtf8(error.what()), stop);
            }
            state->results[i] = std::move(found);
            // A plain counter without a lock: the tasks must all resume on one thread.
            if (--state->remaining == 0)
                state->deadline.request_stop();
        });
    }
    // Without sources no search would ever count down to zero, and an empty answer would wait out
    // the whole deadline.
    if (!sources.isEmpty()) {
        group.add([state, &clock](std::stop_token) -> QCoro::Task<void> {
            try {
                auto waiting = clock.sleep(std::chrono::seconds(ContextSearchLogic::deadlineSeconds),
                    state->deadline.get_token());
                co_await waiting;
            } catch (const CancelledError &) {
                // The last search has ended, so there is nothing left to stop.
                co_return;
            }
            state->searches.request_stop();
        });
    }
    auto settled = group.resultsSettled();
    co_await settled;
    QList<ContextSourceSearch> ordered;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (state->results.at(i))
            ordered.append(*state->results.at(i));
        else
            ordered.append(ContextSourceSearch { { sources.at(i), ContextSearchLogic::TimedOut {} }, {}, {}, false });
    }
    co_return ordered;
}

} // namespace ContextSearch

ContextSearchService::ContextSearchService(ContextSourceSearcher &searcher)
    : m_searcher(searcher)
{
}

std::optional<ClientToolBudget::Catalog> ContextSearchService::catalog(const ToolTurnFacts &facts)
{
    // Set before the early return, so a turn without the tool doesn't keep the permission of the
    // turn before.
    m_mayReadMail = facts.googleEligible;
    // One source alone is better served by its own tool. If only memory and mail are connected, a
    // turn that may not read mail counts one source and gets no catalog.
    if (!facts.toolsAllowed || ContextSearch::sources(m_searcher.connections(), facts.googleEligible).size() < 2)
        return std::nullopt;
    return ClientToolBudget::Catalog { u"context"_s, 1, ContextSearchLogic::toolSpec() };
}

ContextSearchExecutor::ContextSearchExecutor(
    ContextSourceSearcher &searcher, std::function<bool()> mayReadMail, Clock &clock)
    : m_searcher(searcher)
    , m_mayReadMail(std::move(mayReadMail))
    , m_clock(clock)
{
}

QStringList ContextSearchExecutor::toolNames() const
{
    return { u"search_context"_s };
}

QCoro::Task<DispatchedTool> ContextSearchExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    if (!input)
        co_return contextAnswer(call.id, ToolInput::invalidInputText, true);
    const std::optional<QString> query = ContextSearchLogic::queryArgument(input->object());
    if (!query)
        co_return contextAnswer(call.id, u"A non-empty \"query\" is required."_s, true);
    scope.showProgress(u"Searching your sources…"_s);
    // An empty callback counts as no permission.
    const bool mayReadMail = m_mayReadMail && m_mayReadMail();
    // Taken before the wait, as the scope may be gone when the searches end; `get()` is checked
    // for that below.
    const ToolScopeRef ref(scope);
    // Mail is listed whatever the permission; the searcher gets the flag and decides what mail
    // answers.
    auto searching = ContextSearch::fanOutContextSearch(
        ContextSearch::sources(m_searcher.connections(), true), *query, mayReadMail, m_searcher, m_clock);
    const QList<ContextSourceSearch> searched = co_await searching;

    DispatchedTool answer;
    QList<ContextSearchLogic::SourceResult> results;
    QList<VaultCitation> citations;
    for (const ContextSourceSearch &search : searched) {
        results.append(search.result);
        citations.append(search.citations);
        const auto *hits = std::get_if<ContextSearchLogic::Hits>(&search.result.outcome);
        // The result is already recorded above, so a source that failed or found nothing still
        // shows in the status text, only without a context row.
        if (!hits || hits->hits.isEmpty())
            continue;
        TurnContext row;
        row.source = rowSource(search.result.source);
        row.activities = { u"Searched "_s + rowPhrase(search.result.source) + u" for “"_s + *query + u"”"_s };
        row.items = search.items;
        answer.fanOutCaptures.append(row);
        // Marked only when mail gave hits: a mail search that failed or came back empty put no
        // mail content into the conversation.
        if (search.result.source == Source::mail) {
            answer.marks.mailboxContentReadThisConversation = true;
            answer.marks.conversationHoldsGoogleData = true;
        }
    }
    if (ToolCallScope *live = ref.get(); live && !citations.isEmpty())
        live->addVaultToolCitations(citations);
    // Redacts the finished text, so titles, snippets, error messages and the echoed query are all
    // covered. The answer isn't an error even when every source failed; the status line tells the
    // model so.
    answer.result = { call.id, PrivacyRedactor::redact(ContextSearchLogic::renderResults(results, *query)), false };
    answer.activity = ContextSearchLogic::renderSummary(results, *query);
    co_return answer;
}

namespace ContextSearchTools {

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, ContextSourceSearcher &searcher)
{
    // Static because `services` keeps a pointer to it and the callback reads it long after this
    // function returns.
    static ContextSearchService service(searcher);
    dispatcher.add(ToolOrder::contextSearch,
        std::make_unique<ContextSearchExecutor>(searcher, [] { return service.mayReadMail(); }, systemClock()));
    services.services.append(&service);
}

} // namespace ContextSearchTools
