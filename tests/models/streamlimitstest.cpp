// Streams a hostile or broken peer could send to exhaust memory or the stack: one line without end,
// millions of lines no reader takes, a flood of comment lines in one write, and a fast stream that
// never ends. Each ends with its sentence (or, for the comments, with the answer after them), and
// resident memory stays within a bound while it runs.
// test-timeout: 300
#include "ClientTestSupport.h"
#include "support/ClientServerFixture.h"

#include "models/AnthropicClient.h"
#include "models/OpenAIClient.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;

// Freed memory is handed back at once, so resident memory shows what the client really holds (the
// sanitizer would otherwise keep up to 256 MiB of freed blocks around).
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "quarantine_size_mb=4:thread_local_quarantine_size_kb=256";
}

namespace StreamLimitsTesting {

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

/// The highest resident memory seen while the event loop runs, sampled every few milliseconds.
class ResidentPeak {
public:
    ResidentPeak()
    {
        m_peak = residentBytes();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_peak = std::max(m_peak, residentBytes()); });
        m_timer.start(2);
    }
    [[nodiscard]] qint64 peak() const { return std::max(m_peak, residentBytes()); }

private:
    QTimer m_timer;
    qint64 m_peak = 0;
};

/// A body of `count` pieces that all share one buffer: the server sends it piece by piece,
/// `gap` apart, without holding more than one piece.
FakeHttpResponse repeatedPieces(const QByteArray &piece, qsizetype count, std::chrono::milliseconds gap)
{
    QList<FakeHttpResponse::Chunk> chunks;
    chunks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        chunks.append({ piece, gap });
    return FakeHttpResponse::stream(std::move(chunks), "text/event-stream");
}

QByteArray anthropicText(const char *text)
{
    return sseEvent("content_block_start",
               R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})")
        + sseEvent("content_block_delta",
            QByteArray(QByteArray(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")")
                + text + R"("}})"))
        + sseEvent("message_stop", R"({"type":"message_stop"})");
}

QByteArray openAIText(const char *text)
{
    return sseData(QByteArray(QByteArray(R"({"choices":[{"index":0,"delta":{"content":")") + text + R"("}}]})"))
        + sseData("[DONE]");
}

constexpr qint64 mebibyte = 1024 * 1024;

} // namespace StreamLimitsTesting

using namespace StreamLimitsTesting;

class StreamLimitsTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    std::unique_ptr<Endpoints::ScopedOverride> m_anthropic;

    StreamResult streamFrom(const QString &client)
    {
        const QList<AnthropicClient::Message> messages { AnthropicClient::Message::plain(u"user"_s, u"Hello"_s) };
        if (client == u"anthropic")
            return drain(AnthropicClient::stream(messages, AIModel::claudeSonnet, std::nullopt, false, std::nullopt));
        OpenAIClient::StreamOptions options;
        options.messages = messages;
        return drain(OpenAIClient::stream(std::move(options)));
    }

    void route(const QString &client, FakeHttpResponse response)
    {
        m_net.server->on("POST", client == u"anthropic" ? u"/v1/messages"_s : u"/v1/chat/completions"_s)
            .reply(std::move(response));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }

    void init()
    {
        QVERIFY(m_net.startServer());
        m_anthropic = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_net.server->baseUrl());
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
    }

    void cleanup()
    {
        m_anthropic.reset();
        m_net.stopServer();
    }

    void floodsEndWithTheirSentenceWithinTheMemoryBound_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("sentence");

        const QString tooLarge = u"The response was too large to read."_s;
        // 64 KiB of one line that never breaks, 800 times: a 50 MiB line.
        const QByteArray endlessLine(64 * 1024, 'x');
        // 4096 data lines a reader cannot use in each piece, 1221 pieces: five million lines.
        const QByteArray unusable = QByteArray("data: unusable\n").repeated(4096);
        const QList<QString> clients { u"openai"_s, u"anthropic"_s };
        for (const QString &client : clients) {
            const QByteArray name = client.toUtf8();
            QTest::newRow(QByteArray(name + ": a 50 MiB line").constData()) << client << QByteArray("data: ") << endlessLine << qsizetype(800)
                                                   << QByteArray() << tooLarge;
            QTest::newRow(QByteArray(name + ": five million unusable lines").constData())
                << client << QByteArray() << unusable << qsizetype(1221) << QByteArray() << tooLarge;
            // A line that never ends, sent as fast as it is read (all its pieces would be 12 GiB).
            QTest::newRow(QByteArray(name + ": a fast endless stream").constData()) << client << QByteArray("data: {\"a\":\"") << endlessLine
                                                            << qsizetype(200000) << QByteArray() << tooLarge;
        }
    }

    void floodsEndWithTheirSentenceWithinTheMemoryBound()
    {
        QFETCH(QString, client);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        QFETCH(qsizetype, count);
        QFETCH(QByteArray, tail);
        QFETCH(QString, sentence);

        FakeHttpResponse response = repeatedPieces(piece, count, 1ms);
        response.chunks.prepend({ head, 0ms });
        response.chunks.append({ tail, 0ms });
        route(client, std::move(response));

        const qint64 before = residentBytes();
        ResidentPeak peak;
        const StreamResult result = streamFrom(client);
        QCOMPARE(errorText(result.error), sentence);
        QVERIFY(result.chunks.isEmpty());
        // A line or an event may reach 16 MiB; with Qt's buffers on the way, well under 96 MiB more.
        const qint64 grown = peak.peak() - before;
        QVERIFY2(grown < 96 * mebibyte, qPrintable(u"resident memory grew by %1 MiB"_s.arg(grown / mebibyte)));
    }

    void commentFloodInOneWriteKeepsTheStackFlat_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("openai") << u"openai"_s << openAIText("after the comments");
        QTest::newRow("anthropic") << u"anthropic"_s << anthropicText("after the comments");
    }

    void commentFloodInOneWriteKeepsTheStackFlat()
    {
        QFETCH(QString, client);
        QFETCH(QByteArray, answer);
        // 160,000 lines arrive in one read; handed over one by one without a return to the event
        // loop, they would take a stack frame pair each.
        route(client, FakeHttpResponse::stream({ { QByteArray(": keep-alive\n").repeated(160000) + answer, 0ms } },
                          "text/event-stream"));
        const StreamResult result = streamFrom(client);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, QList<AssistantStreamChunk> { text("after the comments") });
    }
};

QTEST_GUILESS_MAIN(StreamLimitsTest)
#include "streamlimitstest.moc"
