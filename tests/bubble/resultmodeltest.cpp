// The result model on a manual clock: the reveal pace, refusals before any request, errors that
// keep the revealed text, cancel, supersession and the copy flag.
#include "bubble/QuorvelResultModel.h"
#include "bubble/RevealPacing.h"

#include "base/async/ManualClock.h"
#include "platform/insert/InsertPlatform.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = QuorvelBubbleAction::Kind;

namespace {

// Plays scripted answer streams into QuorvelResultModel and checks what it shows at exact times. A
// Fixture hands the model its services: sign-in and model lookups, a pasteboard that records, and
// a stream function that logs the request and starts a coroutine over the current script. That
// coroutine and the model's reveal ticks sleep on one shared ManualClock, so advance() moves both
// and the expected lengths can be worked out by hand. The RevealPacing tables check the step and
// tick lengths that those timings rest on.
struct ScriptedChunk {
    std::chrono::milliseconds delay;
    QString text;
};

struct Script {
    QList<ScriptedChunk> chunks;
    // Thrown after the last chunk; when unset the stream ends normally.
    std::optional<QString> error;
};

// The script and the stop token are taken by value, so the coroutine keeps its own copies while
// suspended. The clock is only referenced and must outlive the stream.
QCoro::AsyncGenerator<AssistantStreamChunk> scripted(Clock &clock, Script script, std::stop_token stop)
{
    for (const ScriptedChunk &chunk : script.chunks) {
        // Delays add up from chunk to chunk: 0 ms and then 300 ms puts the second chunk at 300 ms.
        // A chunk without a delay comes with no sleep at all.
        if (chunk.delay > 0ms)
            co_await clock.sleep(chunk.delay, stop);
        co_yield AssistantStreamChunk::text(chunk.text);
    }
    if (script.error)
        throw std::runtime_error(script.error->toStdString());
}

class RecordingPasteboard final : public Pasteboard {
public:
    QList<PasteboardItem> snapshot() override { return {}; }
    void writeText(const QString &text, bool transient) override
    {
        writes.append(text);
        // A copy the user asked for has to be an ordinary, not a transient, one. The text is
        // recorded first, so it is listed even when this check fails.
        QVERIFY(!transient);
    }
    void restore(const QList<PasteboardItem> &) override { }
    qint64 changeCount() override { return writes.size(); }
    QStringList writes;
};

// The services capture this, so a Fixture must stay where it was built. The model is declared last
// and so destroyed first, while the clock and pasteboard it points to still exist.
struct Fixture {
    ManualClock clock;
    RecordingPasteboard pasteboard;
    bool signedIn = true;
    bool hasModel = true;
    Script script;
    QList<ChatRequest> requests;
    std::unique_ptr<QuorvelResultModel> model;

    Fixture()
    {
        QuorvelResultModel::Services services;
        // Read at each call, so a test can change the flags after the Fixture is built.
        services.isSignedIn = [this] { return signedIn; };
        services.defaultModel = [this]() -> std::optional<AIModel> {
            if (!hasModel)
                return std::nullopt;
            return AIModel::gpt6Luna;
        };
        services.stream = [this](ChatRequest request, std::stop_token stop) {
            requests.append(request);
            // The script is copied for each request; changing it later affects the next run, not a
            // stream already going.
            return scripted(clock, script, stop);
        };
        services.pasteboard = &pasteboard;
        services.clock = &clock;
        model = std::make_unique<QuorvelResultModel>(std::move(services));
    }
    // Advances tick by tick, recording the revealed length after each step of time.
    QList<int> lengthsOver(std::chrono::milliseconds total, std::chrono::milliseconds step = 1ms)
    {
        QList<int> lengths;
        int last = -1;
        for (auto t = 0ms; t < total; t += step) {
            clock.advance(step);
            if (int(model->text().size()) != last) {
                last = int(model->text().size());
                lengths.append(last);
            }
        }
        return lengths;
    }
};

} // namespace

class ResultModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The streaming column fits (pending - 8) / 4 kept between 1 and 12: 16 gives 2, 24 gives 4,
    // 56 gives 12. The finishing column fits pending / 12 rounded up, at least 3 and at least the
    // streaming step, at most 64 and never more than is pending: 200 gives 17, and 757 is the
    // first count to reach 64.
    void revealStep_data()
    {
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("streaming");
        QTest::addColumn<int>("finishing");
        QTest::newRow("none") << 0 << 0 << 0;
        QTest::newRow("2") << 2 << 1 << 2;
        QTest::newRow("12") << 12 << 1 << 3;
        QTest::newRow("16") << 16 << 2 << 3;
        QTest::newRow("24") << 24 << 4 << 4;
        QTest::newRow("56") << 56 << 12 << 12;
        QTest::newRow("200") << 200 << 12 << 17;
        QTest::newRow("500") << 500 << 12 << 42;
        QTest::newRow("757") << 757 << 12 << 64;
        QTest::newRow("5000") << 5000 << 12 << 64;
    }
    void revealStep()
    {
        QFETCH(int, pending);
        QFETCH(int, streaming);
        QFETCH(int, finishing);
        QCOMPARE(RevealPacing::revealStep(pending, false), streaming);
        QCOMPARE(RevealPacing::revealStep(pending, true), finishing);
    }

    // The rows fit 16 ms plus 1 ms for each full thousand characters shown, up to 33: 999 stays at
    // 16, and 17000 gives 16 + 17 = 33.
    void interval_data()
    {
        QTest::addColumn<int>("revealed");
        QTest::addColumn<int>("ms");
        QTest::newRow("short") << 10 << 16;
        QTest::newRow("999") << 999 << 16;
        QTest::newRow("1000") << 1000 << 17;
        QTest::newRow("17000") << 17000 << 33;
        QTest::newRow("capped") << 90000 << 33;
    }
    void interval()
    {
        QFETCH(int, revealed);
        QFETCH(int, ms);
        QCOMPARE(RevealPacing::interval(revealed).count(), ms);
    }

    void refusalsSendNothing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("hasModel");
        QTest::addColumn<QString>("error");
        QTest::newRow("signed out") << false << true << QuorvelResultModel::signedOutText();
        QTest::newRow("no model") << true << false << QuorvelResultModel::noModelText();
    }
    void refusalsSendNothing()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, hasModel);
        QFETCH(QString, error);
        Fixture f;
        f.signedIn = signedIn;
        f.hasModel = hasModel;
        int completions = 0;
        f.model->run(Kind::summarize, u"some text"_s, {}, [&] { ++completions; });
        // A refusal completes inside run(), without an advance, so a caller waiting for the end is
        // not left hanging. The title is set all the same.
        QCOMPARE(completions, 1);
        QVERIFY(!f.model->isStreaming());
        QCOMPARE(f.model->errorMessage(), error);
        QCOMPARE(f.model->title(), u"Summary"_s);
        QVERIFY(f.requests.isEmpty());
    }

    void requestIsOneUserMessage()
    {
        Fixture f;
        f.script.chunks = { { 0ms, u"ok"_s } };
        f.model->run(QuorvelBubbleAction::ask(u"Why?"_s), u"ab"_s);
        QCOMPARE(f.requests.size(), 1);
        const ChatRequest &request = f.requests.first();
        QCOMPARE(request.messages.size(), 1);
        QCOMPARE(request.messages.first().role, u"user"_s);
        // The selected text and the question travel together in the one prompt, with no system
        // text, tools, reasoning or web search.
        QCOMPARE(request.messages.first().content, QuorvelBubbleAction::ask(u"Why?"_s).prompt(u"ab"_s));
        QVERIFY(!request.system && !request.tools && !request.reasoning && !request.webSearch);
    }

    void pace()
    {
        // 1,000 characters in one chunk, the stream ending 200 ms later: 12 a tick, then up to 64.
        Fixture f;
        // The empty second chunk adds no text; it only keeps the stream open until 200 ms.
        f.script.chunks = { { 0ms, QString(1000, u'x') }, { 200ms, QString() } };
        QList<QString> reveals;
        int completions = 0;
        f.model->run(Kind::summarize, u"ab"_s, [&](const QString &t) { reveals.append(t); }, [&] { ++completions; });
        QVERIFY(f.model->isStreaming());
        // The first tick comes 45 ms after the text arrives, and the next ones 16 ms apart while
        // fewer than 1,000 characters are shown.
        f.clock.advance(44ms);
        QVERIFY(f.model->text().isEmpty());
        f.clock.advance(1ms);
        QCOMPARE(f.model->text().size(), 12);
        QCOMPARE(reveals.size(), 1);
        f.clock.advance(16ms);
        QCOMPARE(f.model->text().size(), 24);
        // Eight more streaming ticks up to the end of the stream at 200 ms.
        f.clock.advance(139ms);
        QCOMPARE(f.model->text().size(), 120);
        // The ticks fall at 45, 61 and so on to 189 ms, then 205 ms. By then the stream has ended
        // with 880 characters pending; a twelfth of that is over 64, so the cap applies.
        f.clock.advance(5ms);
        QCOMPARE(f.model->text().size(), 120 + 64);
        f.clock.advance(2000ms);
        QCOMPARE(f.model->text(), QString(1000, u'x'));
        // The end of the reveal reaches the stream's task through the event loop.
        QTRY_VERIFY(!f.model->isStreaming());
        QCOMPARE(completions, 1);
        // The callback gets the whole text revealed so far, not just the new part.
        QCOMPARE(reveals.last(), f.model->text());
        QCOMPARE(f.clock.pendingSleepers(), 0);
    }

    void pauseEndsRevealAndRestarts()
    {
        Fixture f;
        f.script.chunks = { { 0ms, u"ab"_s }, { 300ms, u"cd"_s } };
        f.model->run(Kind::summarize, u"xy"_s);
        // One character at 45 ms and the other at 61 ms, as a streaming step is 1 for so little
        // text.
        f.clock.advance(45ms + 16ms);
        QCOMPARE(f.model->text(), u"ab"_s);
        // Three empty ticks end the reveal: only the stream's own wait remains.
        f.clock.advance(60ms);
        QCOMPARE(f.clock.pendingSleepers(), 1);
        // Now at 300 ms, when "cd" arrives. The reveal starts anew with its 45 ms wait, so nothing
        // shows before 345 ms.
        f.clock.advance(300ms - 121ms);
        QCOMPARE(f.model->text(), u"ab"_s);
        f.clock.advance(44ms);
        QCOMPARE(f.model->text(), u"ab"_s);
        f.clock.advance(1ms);
        // The stream has ended: the last two come in one finishing step.
        QCOMPARE(f.model->text(), u"abcd"_s);
    }

    void errorKeepsRevealed()
    {
        Fixture f;
        f.script.chunks = { { 0ms, QString(100, u'a') }, { 2000ms, QString(50, u'b') } };
        f.script.error = u"The connection was lost."_s;
        int completions = 0;
        f.model->run(Kind::summarize, u"ab"_s, {}, [&] { ++completions; });
        f.clock.advance(1500ms);
        QCOMPARE(f.model->text(), QString(100, u'a'));
        // At 2000 ms the 50 new characters arrive and the error follows at once, before a tick can
        // show them. They are dropped, and the later advance proves that no tick is left to bring
        // them in.
        f.clock.advance(500ms);
        QCOMPARE(f.model->errorMessage(), u"The connection was lost."_s);
        QCOMPARE(f.model->text(), QString(100, u'a'));
        QVERIFY(!f.model->isStreaming());
        QCOMPARE(completions, 1);
        f.clock.advance(1000ms);
        QCOMPARE(f.model->text(), QString(100, u'a'));
    }

    void cancelAndSupersede()
    {
        Fixture f;
        f.script.chunks = { { 0ms, u"first answer"_s }, { 500ms, u" more"_s } };
        int completions = 0;
        f.model->run(Kind::summarize, u"ab"_s, {}, [&] { ++completions; });
        f.clock.advance(400ms);
        QCOMPARE(f.model->text(), u"first answer"_s);
        f.model->copy(true);
        QVERIFY(f.model->justCopied());
        // Cancelling keeps the text and title but clears the copy flag at once. It is not a
        // completion: the callback stays silent even after the time of the second chunk has
        // passed.
        f.model->cancel();
        QCOMPARE(f.model->text(), u"first answer"_s);
        QCOMPARE(f.model->title(), u"Summary"_s);
        QVERIFY(!f.model->isStreaming());
        QVERIFY(!f.model->justCopied());
        f.clock.advance(2000ms);
        QCOMPARE(completions, 0);
        QCOMPARE(f.model->text(), u"first answer"_s);

        // A run while another streams: the first one's later chunks change nothing.
        f.script.chunks = { { 0ms, u"one"_s }, { 300ms, u" late"_s } };
        f.model->run(Kind::summarize, u"ab"_s);
        f.clock.advance(100ms);
        f.script.chunks = { { 0ms, u"two"_s } };
        // At 100 ms into the first run, whose " late" is due at 300 ms. The new run empties the
        // text straight away, and the 1000 ms below go past that moment to show that nothing is
        // mixed in.
        f.model->run(Kind::translate, u"ab"_s);
        QVERIFY(f.model->text().isEmpty());
        QCOMPARE(f.model->title(), u"Translation"_s);
        f.clock.advance(1000ms);
        QCOMPARE(f.model->text(), u"two"_s);
    }

    void copyTrimsAndFlashes()
    {
        Fixture f;
        // With no text there is nothing to copy, so neither the pasteboard nor the flag changes.
        f.model->copy(true);
        QVERIFY(f.pasteboard.writes.isEmpty());
        QVERIFY(!f.model->justCopied());
        f.script.chunks = { { 0ms, u"\n\n  Answer text \n\n"_s } };
        f.model->run(Kind::summarize, u"ab"_s);
        f.clock.advance(1000ms);
        f.model->copy(true);
        QCOMPARE(f.pasteboard.writes, QStringList { u"Answer text"_s });
        f.clock.advance(1000ms);
        // A second copy starts the flag's time again. 1500 ms later the first copy is 2500 ms old,
        // yet the flag holds; it is gone 1600 ms after the second.
        f.model->copy(true);
        f.clock.advance(1500ms);
        QVERIFY(f.model->justCopied());
        f.clock.advance(100ms);
        QVERIFY(!f.model->justCopied());
        // Passing false still writes the text, the third write here, but does not raise the flag.
        f.model->copy(false);
        QCOMPARE(f.pasteboard.writes.size(), 3);
        QVERIFY(!f.model->justCopied());
    }
};

QTEST_GUILESS_MAIN(ResultModelTest)
#include "resultmodeltest.moc"
