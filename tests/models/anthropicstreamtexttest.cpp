// Event texts read in place: escapes decoded only when a chunk needs the text, and the events that
// must not read at all.
#include "models/anthropic/StreamReader.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class AnthropicStreamTextTest : public QObject {
    Q_OBJECT

    static QList<AssistantStreamChunk> read(const QByteArray &data, bool *handled)
    {
        AnthropicClient::StreamState state;
        QList<AssistantStreamChunk> out;
        *handled = AnthropicClient::handleEvent(data, state, out, AnthropicClient::EventDialect::anthropic);
        return out;
    }

private Q_SLOTS:
    void textDelta_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain UTF-8") << QByteArray("été 😀") << u"été 😀"_s;
        QTest::newRow("simple escapes") << QByteArray("a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t") << u"a\"b\\c/d\b\f\n\r\t"_s;
        QTest::newRow("unicode escapes") << QByteArray("\\u00e9\\u20AC\\ud83d\\ude00x") << u"é€😀x"_s;
        QTest::newRow("lone surrogates") << QByteArray("\\ud800x\\udc00\\ud800\\u0041\\ud800\\ud800")
                                         << u"\uFFFDx\uFFFD\uFFFDA\uFFFD\uFFFD"_s;
        QTest::newRow("escape then non-ASCII") << QByteArray("\\n→ ok") << u"\n→ ok"_s;
    }

    void textDelta()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        bool handled = false;
        const QList<AssistantStreamChunk> out
            = read("{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"" + text
                    + "\"}}",
                &handled);
        QVERIFY(handled);
        QCOMPARE(out, QList<AssistantStreamChunk> { AssistantStreamChunk::text(expected) });
    }

    void escapedNamesStillMatch()
    {
        // Names are compared in place, but an escaped spelling of the same name is the same name.
        bool handled = false;
        const QList<AssistantStreamChunk> out = read(
            "{\"t\\u0079pe\":\"message_\\u0064elta\",\"delta\":{\"stop_reason\":\"pause\\u005fturn\"}}", &handled);
        QVERIFY(handled);
        QCOMPARE(out,
            (QList<AssistantStreamChunk> {
                AssistantStreamChunk::searchPaused(), AssistantStreamChunk::stopReason(u"pause_turn"_s) }));
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("bad escape") << QByteArray(
            "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\\x\"}}");
        QTest::newRow("short unicode escape")
            << QByteArray("{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\\u12\"}}");
        QTest::newRow("raw control character")
            << QByteArray("{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"a\tb\"}}");
        QTest::newRow("invalid UTF-8") << QByteArray(
            "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"\xc3\"}}");
        QTest::newRow("invalid UTF-8 in a skipped value") << QByteArray("{\"type\":\"ping\",\"extra\":[\"\xff\"]}");
        QTest::newRow("invalid UTF-8 in a key") << QByteArray("{\"type\":\"ping\",\"k\xe9\":1}");
        QTest::newRow("non-ASCII outside a string") << QByteArray("{\"type\":\"ping\",\"n\":\xc3\xa9}");
        QTest::newRow("unterminated") << QByteArray(
            "{\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"abc");
        QTest::newRow("type not text") << QByteArray("{\"type\":5}");
        QTest::newRow("trailing data") << QByteArray("{\"type\":\"ping\"} x");
    }

    void unreadable()
    {
        QFETCH(QByteArray, data);
        bool handled = true;
        QVERIFY(read(data, &handled).isEmpty());
        QVERIFY(!handled);
    }
};

QTEST_GUILESS_MAIN(AnthropicStreamTextTest)
#include "anthropicstreamtexttest.moc"
