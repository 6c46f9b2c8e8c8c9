// search_context through the real dispatcher: sources searched together under the deadline, the
// merged answer, context rows, citations and the marks of mail.
#include "ToolScopeFixture.h"

#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"
#include "conversation/ContextSearch.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/tools/ToolDispatcher.h"

#include <QtTest/QTest>

#include <QCoroTask>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ContextSearchLogic::Source;

namespace {

/// Sources whose answers and delays the test sets; a delayed search sleeps on the manual clock and
/// honours the fan-out's stop.
class ScriptedSearcher final : public ContextSourceSearcher {
public:
    // The clock is kept by reference, so it must outlive the searcher. The tests pass the
    // fixture's own clock, the one that run() advances.
    explicit ScriptedSearcher(ManualClock &clock)
        : m_clock(clock)
    {
    }
    // Returned afresh by connections(), so a test may change it after handing the searcher to an
    // executor or service.
    PromptParts::Connections links;
    // A source without an entry answers with empty hits, which still counts as searched.
    QHash<Source, ContextSearchLogic::Outcome> outcomes;
    // A source without an entry has a delay of zero and answers without sleeping.
    QHash<Source, std::chrono::seconds> delays;
    // Every search is recorded on entry, before any refusal or delay, so an empty list proves that
    // no source was reached.
    QList<Source> asked;

    PromptParts::Connections connections() const override { return links; }
    QCoro::Task<ContextSourceSearch> search(Source source, QString, bool mayReadMail, std::stop_token stop) override
    {
        asked.append(source);
        // The refusal comes before the delay and before the scripted outcome is read, so hits set
        // for mail cannot leak into a skipped answer.
        if (source == Source::mail && !mayReadMail)
            co_return ContextSourceSearch { { source, ContextSearchLogic::Skipped { u"not allowed for this model"_s } },
                {}, {}, false };
        if (const auto delay = delays.value(source); delay.count() > 0) {
            // A stop during the sleep arrives as CancelledError. Catching it here lets the search
            // still return an outcome for its source instead of throwing into the fan-out.
            try {
                auto waiting = m_clock.sleep(delay, stop);
                co_await waiting;
            } catch (const CancelledError &) {
                co_return ContextSearch::failure(source, u"cancelled"_s, stop);
            }
        }
        ContextSourceSearch found { { source, outcomes.value(source, ContextSearchLogic::Hits {}) }, {}, {}, false };
        // One item per hit. A failed or skipped source has none, and neither has one that found
        // nothing; the tests expect captures only for sources that had hits.
        if (const auto *hits = std::get_if<ContextSearchLogic::Hits>(&found.result.outcome)) {
            for (const auto &hit : hits->hits)
                found.items.append(TurnContext::Item { hit.locator, hit.title, {}, {} });
        }
        // The vault cites its note whatever its outcome was, so a citation in the scope shows that
        // the vault's search ran to its end.
        if (source == Source::vault)
            found.citations = { VaultCitation { u"Plans.md"_s, u"Plans"_s } };
        co_return found;
    }

private:
    ManualClock &m_clock;
};

ContextSearchLogic::Hit hit(Source source, const QString &title)
{
    return { source, u"id "_s + title, title, {}, {} };
}

} // namespace

// Each test sets up a ScriptedSearcher, puts a ContextSearchExecutor over it into a real
// ToolDispatcher, and sends JSON input through run(). The manual clock is shared by the slots and
// never set back, so delays count from whatever time it has reached.
class ContextSearchTest : public QObject {
    Q_OBJECT

    ManualClock m_clock;

    // Dispatches one search_context call and drives it to its answer. The dispatcher and scope are
    // taken by reference and must live until the call is over.
    DispatchedTool run(ToolDispatcher &dispatcher, RecordingToolScope &scope, const QString &input)
    {
        auto task = dispatcher.dispatch({ u"call-1"_s, u"search_context"_s, input }, scope);
        std::optional<DispatchedTool> answer;
        // The lambda captures nothing: the task and the output are parameters, so the coroutine's
        // frame owns the task and does not depend on the lambda object after a suspension.
        auto body = [](QCoro::Task<DispatchedTool> awaited, std::optional<DispatchedTool> &out) -> QCoro::Task<void> {
            out = co_await awaited;
        };
        auto waiting = body(std::move(task), answer);
        // Each turn lets the event loop run and then moves the manual clock by 100 ms. Two hundred
        // turns cover 20 seconds of clock time, more than the longest scripted delay of 10
        // seconds, in a fraction of that real time.
        for (int i = 0; i < 200 && !answer; ++i) {
            QTest::qWait(1);
            m_clock.advance(100ms);
        }
        // A call that never finishes yields a default DispatchedTool, so the checks fail instead
        // of the test hanging.
        return answer.value_or(DispatchedTool {});
    }

private Q_SLOTS:
    void slowSourceTimesOutAndOthersAnswer()
    {
        ScriptedSearcher searcher(m_clock);
        searcher.links.vaultConnected = true;
        searcher.links.localMailReadable = true;
        searcher.outcomes[Source::memory] = ContextSearchLogic::Hits { { hit(Source::memory, u"harbour plan"_s) } };
        searcher.outcomes[Source::vault] = ContextSearchLogic::Hits { { hit(Source::vault, u"Plans"_s) } };
        searcher.outcomes[Source::mail] = ContextSearchLogic::Hits { { hit(Source::mail, u"Re: plan"_s) } };
        // Mail's 10 seconds lie past the fan-out's deadline and the vault's 2 seconds within it,
        // so one slow source is waited for and the other given up.
        searcher.delays[Source::mail] = 10s;
        searcher.delays[Source::vault] = 2s;
        ToolDispatcher dispatcher;
        QVERIFY(dispatcher.add(
            ToolOrder::contextSearch, std::make_unique<ContextSearchExecutor>(searcher, [] { return true; }, m_clock)));
        RecordingToolScope scope;
        // The spaces around the query must be gone from every text checked below.
        const DispatchedTool answer = run(dispatcher, scope, u"{\"query\": \" harbour plan \"}"_s);

        QCOMPARE(scope.labels, QStringList { u"Searching your sources…"_s });
        QVERIFY(!answer.result.isError);
        QVERIFY2(answer.result.content.startsWith(u"2 results for “harbour plan” across Memory and Notes."_s),
            qPrintable(answer.result.content));
        // Mail had a hit scripted, but the answer came too late, so it appears only as a timeout
        // and not in the count of two.
        QVERIFY(answer.result.content.endsWith(
            u"Searched Memory and Notes. Mail timed out, so results are partial."_s));
        QCOMPARE(*answer.activity, u"Searched Memory and Notes for “harbour plan”"_s);
        // One capture for each source with hits, Memory before Notes. The vault's capture is filed
        // under the turn context's notes source.
        QCOMPARE(answer.fanOutCaptures.size(), 2);
        QCOMPARE(answer.fanOutCaptures[1].source, TurnContext::Source::notes);
        QCOMPARE(answer.fanOutCaptures[1].activities, QStringList { u"Searched your notes for “harbour plan”"_s });
        QCOMPARE(scope.citations.size(), 1);
        // Mail that timed out put no text into the answer, so the conversation must not be marked
        // as holding it.
        QVERIFY(!answer.marks.conversationHoldsGoogleData);
    }

    void mailHitsMarkTheConversationAndSkippedMailDoesNot()
    {
        ScriptedSearcher searcher(m_clock);
        searcher.links.localMailReadable = true;
        searcher.outcomes[Source::mail] = ContextSearchLogic::Hits { { hit(Source::mail, u"Invoice"_s) } };
        bool mayReadMail = true;
        ToolDispatcher dispatcher;
        // The permission is captured by reference, so changing the flag below affects the executor
        // already added. It has to be asked at each search, not once at construction.
        QVERIFY(dispatcher.add(ToolOrder::contextSearch,
            std::make_unique<ContextSearchExecutor>(searcher, [&] { return mayReadMail; }, m_clock)));
        RecordingToolScope scope;
        const DispatchedTool read = run(dispatcher, scope, u"{\"query\": \"invoice\"}"_s);
        QVERIFY(read.marks.conversationHoldsGoogleData);
        QVERIFY(read.marks.mailboxContentReadThisConversation);
        QCOMPARE(read.fanOutCaptures.first().activities, QStringList { u"Searched your email for “invoice”"_s });

        mayReadMail = false;
        const DispatchedTool skipped = run(dispatcher, scope, u"{\"query\": \"invoice\"}"_s);
        // Marks belong to a single answer: the first call's marks do not carry over to the second.
        QVERIFY(!skipped.marks.conversationHoldsGoogleData);
        QVERIFY(skipped.result.content.contains(u"Mail skipped: not allowed for this model."_s));
        // Memory is searched although no link names it. Its empty result still counts as an
        // answer, while skipped mail is left out of the activity.
        QCOMPARE(*skipped.activity, u"Searched Memory for “invoice”"_s);
        QVERIFY(skipped.fanOutCaptures.isEmpty());
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("no query") << u"{}"_s << u"A non-empty \"query\" is required."_s;
        QTest::newRow("blank query") << u"{\"query\": \"  \"}"_s << u"A non-empty \"query\" is required."_s;
        // An array is valid JSON but not an object, and gets the same message as malformed input.
        QTest::newRow("array") << u"[]"_s
                               << u"The tool input was not valid JSON. Retry with a well-formed input object."_s;
    }
    void badInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        ScriptedSearcher searcher(m_clock);
        ToolDispatcher dispatcher;
        QVERIFY(dispatcher.add(
            ToolOrder::contextSearch, std::make_unique<ContextSearchExecutor>(searcher, [] { return true; }, m_clock)));
        RecordingToolScope scope;
        const DispatchedTool answer = run(dispatcher, scope, input);
        QCOMPARE(answer.result.content, text);
        QVERIFY(answer.result.isError);
        // Bad input is refused before the fan-out starts: no source is asked and no progress label
        // is shown.
        QVERIFY(searcher.asked.isEmpty());
        QVERIFY(scope.labels.isEmpty());
    }

    // The tool is offered only when tools are allowed and the model may see some source besides
    // Memory, since a search across sources adds nothing with one alone.
    void catalogNeedsMoreThanMemory()
    {
        ScriptedSearcher searcher(m_clock);
        // The service is built before the mail link is set, so it must read the connections at
        // each catalog call.
        ContextSearchService service(searcher);
        ToolTurnFacts facts;
        facts.toolsAllowed = true;
        searcher.links.localMailReadable = true;
        QVERIFY(!service.catalog(facts)); // mail does not count for a model that may not see it
        facts.googleEligible = true;
        const auto catalog = service.catalog(facts);
        QVERIFY(catalog);
        QCOMPARE(catalog->name, u"context"_s);
        QCOMPARE(catalog->priority, 1);
        QVERIFY(service.mayReadMail());
        facts.toolsAllowed = false;
        QVERIFY(!service.catalog(facts));
    }

    void mailHitBuilder()
    {
        MailText::MailMessage message;
        message.id = u"m1"_s;
        message.date = u"Mon 3 Mar"_s;
        message.snippet = u"see attached"_s;
        const ContextSearchLogic::Hit built = ContextSearchHits::contextHit(message);
        QCOMPARE(built.locator, u"id m1"_s);
        // The message has no subject, so a placeholder stands in for the title. The date becomes
        // the detail.
        QCOMPARE(built.title, u"(no subject)"_s);
        QCOMPARE(built.detail.value_or(QString()), u"Mon 3 Mar"_s);
        QCOMPARE(built.snippet.value_or(QString()), u"see attached"_s);
    }
};

// The core application made here supplies the event loop that QTest::qWait turns in run().
QTEST_GUILESS_MAIN(ContextSearchTest)
#include "contextsearchtest.moc"
