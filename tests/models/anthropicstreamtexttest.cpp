// Event texts read in place: escapes decoded only when a chunk needs the text, and the events that
// must not read at all.
#include "models/anthropic/StreamEvent.h"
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

    /// Every member of an event as read, decoded, or "unreadable".
    static QString described(QByteArrayView data, bool (*parse)(QByteArrayView, AnthropicClient::StreamEvent &))
    {
        AnthropicClient::StreamEvent event;
        if (!parse(data, event))
            return u"unreadable"_s;
        using Text = std::optional<StreamJson::JsonText>;
        const auto text = [](const Text &value) { return value ? u'<' + value->toString() + u'>' : u"-"_s; };
        QString out = u"type <"_s + event.type.toString() + u"> index "_s
            + (event.index ? QString::number(*event.index) : u"-"_s);
        if (event.delta) {
            const auto &delta = *event.delta;
            out += u" delta "_s + text(delta.type) + text(delta.text) + text(delta.stop_reason)
                + text(delta.partial_json);
            if (delta.citation)
                out += u" citation "_s + text(delta.citation->url) + text(delta.citation->title);
        }
        if (event.content_block) {
            const auto &block = *event.content_block;
            out += u" block "_s + text(block.type) + text(block.id) + text(block.name);
        }
        return out;
    }

private Q_SLOTS:
    void shortcutReadsAsGeneral_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        const QByteArray text
            = "{\"type\":\"content_block_delta\",\"index\":3,\"delta\":{\"type\":\"text_delta\",\"text\":\"";
        const QByteArray input = "{\"type\":\"content_block_delta\",\"index\":3,\"delta\":{\"type\":\"input_json_"
                                 "delta\",\"partial_json\":\"";
        const QString textRead = u"type <content_block_delta> index 3 delta <text_delta><%1>--"_s;
        QTest::newRow("text") << text + "Hello\"}}" << textRead.arg(u"Hello");
        QTest::newRow("empty text") << text + "\"}}" << textRead.arg(u"");
        QTest::newRow("tool input") << input + "{\\\"q\\\": \\\"x" + "\"}}"
                                    << u"type <content_block_delta> index 3 delta <input_json_delta>--<{\"q\": \"x>"_s;
        QTest::newRow("escapes") << text + "a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u00e9\\u20AC" + "\"}}"
                                 << textRead.arg(u"a\"b\\c/d\b\f\n\r\t\u00e9\u20AC"_s);
        QTest::newRow("surrogates") << text + "\\ud83d\\ude00\\ud800x\\udc00" + "\"}}"
                                    << textRead.arg(u"😀\uFFFDx\uFFFD"_s);
        QTest::newRow("non-ASCII") << text + "été → 😀 over sixteen bytes, é at the end é\"}}"
                                   << textRead.arg(u"été → 😀 over sixteen bytes, é at the end é"_s);
        QTest::newRow("closing braces inside the text") << text + "x\\\"}}" + "\"}}" << textRead.arg(u"x\"}}"_s);
        QTest::newRow("quote after sixteen bytes")
            << text + "0123456789abcdef\"}}" << textRead.arg(u"0123456789abcdef");
        QTest::newRow("escape after sixteen bytes")
            << text + "0123456789abcdefghij\\n" + "\"}}" << textRead.arg(u"0123456789abcdefghij\n"_s);
        QTest::newRow("index zero")
            << "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << u"type <content_block_delta> index 0 delta <text_delta><a>--"_s;
        QTest::newRow("largest short index")
            << "{\"type\":\"content_block_delta\",\"index\":999999999,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << u"type <content_block_delta> index 999999999 delta <text_delta><a>--"_s;
        QTest::newRow("ten-digit index")
            << "{\"type\":\"content_block_delta\",\"index\":2147483647,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << u"type <content_block_delta> index 2147483647 delta <text_delta><a>--"_s;
        QTest::newRow("negative index")
            << "{\"type\":\"content_block_delta\",\"index\":-1,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << u"type <content_block_delta> index -1 delta <text_delta><a>--"_s;
        QTest::newRow("other key order")
            << "{\"delta\":{\"text\":\"a\",\"type\":\"text_delta\"},\"index\":1,\"type\":\"content_block_delta\"}"_ba
            << u"type <content_block_delta> index 1 delta <text_delta><a>--"_s;
        QTest::newRow("spaces")
            << "{ \"type\": \"content_block_delta\", \"index\": 1, \"delta\": {\"type\": \"text_delta\", \"text\": \"a\"} }"_ba
            << u"type <content_block_delta> index 1 delta <text_delta><a>--"_s;
        QTest::newRow("line break at the end") << text + "a\"}}\n" << textRead.arg(u"a");
        QTest::newRow("extra key") << text + "a\",\"x\":[1]}}" << textRead.arg(u"a");
        QTest::newRow("repeated text key") << text + "a\",\"text\":\"b\"}}" << textRead.arg(u"b");
        QTest::newRow("null text")
            << "{\"type\":\"content_block_delta\",\"index\":3,\"delta\":{\"type\":\"text_delta\",\"text\":null}}"_ba
            << u"type <content_block_delta> index 3 delta <text_delta>---"_s;
        QTest::newRow("escaped key")
            << "{\"type\":\"content_block_delta\",\"index\":3,\"delta\":{\"type\":\"text_delta\",\"t\\u0065xt\":\"a\"}}"_ba
            << textRead.arg(u"a");
        const QString unreadable = u"unreadable"_s;
        QTest::newRow("index overflow")
            << "{\"type\":\"content_block_delta\",\"index\":2147483648,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << unreadable;
        QTest::newRow("leading zero index")
            << "{\"type\":\"content_block_delta\",\"index\":01,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << unreadable;
        QTest::newRow("fraction index")
            << "{\"type\":\"content_block_delta\",\"index\":1.0,\"delta\":{\"type\":\"text_delta\",\"text\":\"a\"}}"_ba
            << unreadable;
        QTest::newRow("bad escape") << text + "\\x" + "\"}}" << unreadable;
        QTest::newRow("short unicode escape") << text + "\\u12" + "\"}}" << unreadable;
        QTest::newRow("raw control character") << text + "a\tb\"}}" << unreadable;
        QTest::newRow("invalid UTF-8") << text + "0123456789abcdef\xc3\"}}" << unreadable;
        QTest::newRow("unterminated") << text + "abc\\\"" << unreadable;
        QTest::newRow("missing brace") << text + "a\"}" << unreadable;
        QTest::newRow("trailing data") << text + "a\"}} x" << unreadable;
    }

    void shortcutReadsAsGeneral()
    {
        // The one-pass reading of the usual deltas must give exactly what the general reader gives.
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        QCOMPARE(described(data, &AnthropicClient::StreamEvent::parseGeneral), expected);
        QCOMPARE(described(data, &AnthropicClient::StreamEvent::parse), expected);
    }

    void reusedEventForgetsThePrevious()
    {
        // One event object serves a whole reply: what the previous event held must not show through.
        AnthropicClient::StreamEvent event;
        QVERIFY(AnthropicClient::StreamEvent::parse("{\"type\":\"content_block_start\",\"index\":1,\"content_block\":{"
                                                    "\"type\":\"tool_use\",\"id\":\"t\",\"name\":\"n\"}}",
            event));
        QVERIFY(AnthropicClient::StreamEvent::parse(
            "{\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\",\"type\":\"x\"}}", event));
        QVERIFY(!event.index && !event.content_block && event.delta && !event.delta->text);
        QVERIFY(AnthropicClient::StreamEvent::parse("{\"type\":\"content_block_delta\",\"index\":2,\"delta\":{\"type\":"
                                                    "\"input_json_delta\",\"partial_json\":\"{\"}}",
            event));
        QVERIFY(event.delta && !event.delta->stop_reason && !event.delta->text && event.delta->partial_json);
        QVERIFY(AnthropicClient::StreamEvent::parse("{\"type\":\"ping\"}", event));
        QVERIFY(!event.index && !event.delta && !event.content_block);
    }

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
