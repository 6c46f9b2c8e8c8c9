// JSON string bodies of stream events checked and decoded in place: the UTF-8 rule against Qt's own,
// and the decoded text, by every way a reader asks for it, against pieces whose text is known.
#include "models/StreamJson.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

/// A piece of a string body and the text it stands for.
struct Piece {
    QByteArray bytes;
    QString text;
};

/// The pieces a body is made of in the generated cases: raw UTF-8 of each length, every escape,
/// surrogate pairs and lone surrogates. A lone high surrogate is followed by a plain letter, since a
/// following escape would be read together with it.
QList<Piece> pieces()
{
    return {
        { "\xc3\xa9", u"é"_s },
        { "\xe2\x82\xac", u"€"_s },
        { "\xf0\x9f\x9a\x80", u"🚀"_s },
        { "\\n", u"\n"_s },
        { "\\\"", u"\""_s },
        { "\\\\", u"\\"_s },
        { "\\/", u"/"_s },
        { "\\b\\f\\r\\t", u"\b\f\r\t"_s },
        { "\\u00e9", u"é"_s },
        { "\\u20AC", u"€"_s },
        { "\\uD83D\\uDE80", u"🚀"_s },
        { "\\ud800x", u"\uFFFDx"_s },
        { "\\udc00", u"\uFFFD"_s },
        { "\\ud83d\\u0041", u"\uFFFDA"_s },
    };
}

/// Reads `quoted` as a whole JSON text holding one string; none when it does not read. The text
/// points into `quoted`.
std::optional<StreamJson::JsonText> readString(const QByteArray &quoted)
{
    StreamJson::Reader reader(quoted);
    StreamJson::JsonText text;
    if (!reader.string(&text) || !reader.atEnd())
        return std::nullopt;
    return text;
}

} // namespace

class StreamJsonTextTest : public QObject {
    Q_OBJECT

    /// Every way to get the text of the body gives `expected`.
    static void checkDecoded(const QByteArray &body, const QString &expected)
    {
        const QByteArray quoted = '"' + body + '"';
        const std::optional<StreamJson::JsonText> text = readString(quoted);
        QVERIFY2(text, body.constData());
        QCOMPARE(text->toString(), expected);
        QString appended = u"prefix "_s;
        text->appendTo(appended);
        QCOMPARE(appended, u"prefix "_s + expected);
        QString reused = u"a longer text left from before"_s;
        text->decodeInto(reused);
        QCOMPARE(reused, expected);
        QString decoded;
        QVERIFY(StreamJson::decodeStringBody(body, decoded));
        QCOMPARE(decoded, expected);
        // Read in blocks past its end where the bytes after it may be read, as within an event.
        const QByteArray event = quoted + "}]} and more of the event after the string";
        QString inEvent;
        QVERIFY(StreamJson::decodeStringBody(
            QByteArrayView(event).sliced(1, body.size()), inEvent, event.constData() + event.size()));
        QCOMPARE(inEvent, expected);
    }

private Q_SLOTS:
    void generatedBodies()
    {
        // Plain runs of every length around the sixteen-byte blocks, between random pieces.
        const QList<Piece> all = pieces();
        QRandomGenerator random(40);
        for (int round = 0; round < 3000; ++round) {
            QByteArray body;
            QString expected;
            const int count = random.bounded(6);
            for (int i = 0; i <= count; ++i) {
                const int plain = random.bounded(40);
                for (int c = 0; c < plain; ++c) {
                    const char letter = char('a' + random.bounded(26));
                    body += letter;
                    expected += QLatin1Char(letter);
                }
                if (i < count) {
                    const Piece &piece = all[random.bounded(all.size())];
                    body += piece.bytes;
                    expected += piece.text;
                }
            }
            checkDecoded(body, expected);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // Qt's UTF-8 decoder drops a mark that begins a run; the texts stay the ones it gave.
        const QByteArray mark = "\xef\xbb\xbf";
        QTest::newRow("at the start") << mark + "abc" << u"abc"_s;
        QTest::newRow("two at the start") << mark + mark + "a" << u"\uFEFFa"_s;
        QTest::newRow("in the middle") << "a" + mark << u"a\uFEFF"_s;
        QTest::newRow("right after an escape") << "a\\n" + mark + "b" << u"a\nb"_s;
        QTest::newRow("at the start before an escape") << mark + "\\n" << u"\n"_s;
        QTest::newRow("after a plain run longer than a block")
            << "0123456789abcdefgh" + mark + "\\t" << u"0123456789abcdefgh\uFEFF\t"_s;
    }

    void byteOrderMarks()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        checkDecoded(body, expected);
    }

    void utf8AsQtChecksIt()
    {
        // Every lead byte from 0x80 with every second byte and the telling third and fourth bytes,
        // between letters: the reader and the one-pass decoder accept exactly what Qt calls valid,
        // and decode it as Qt does.
        const QList<int> later { 0x41, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0 };
        const auto isStop = [](int c) { return c < 0x20 || c == '"' || c == '\\'; };
        int accepted = 0;
        for (int lead = 0x80; lead < 0x100; ++lead) {
            for (int second = 0; second < 0x100; ++second) {
                if (isStop(second))
                    continue;
                for (const int third : later) {
                    for (const int fourth : later) {
                        const char bytes[] = { 'a', char(lead), char(second), char(third), char(fourth), 'b' };
                        const QByteArray body(bytes, sizeof bytes);
                        const bool valid = QByteArrayView(body).isValidUtf8();
                        const QByteArray quoted = '"' + body + '"';
                        const std::optional<StreamJson::JsonText> text = readString(quoted);
                        QString decoded;
                        const bool oneGo = StreamJson::decodeStringBody(body, decoded);
                        if (text.has_value() != valid || oneGo != valid)
                            QFAIL(qPrintable(u"disagrees with Qt on "_s + QString::fromLatin1(body.toHex(' '))));
                        if (!valid)
                            continue;
                        ++accepted;
                        const QString expected = QString::fromUtf8(body);
                        if (text->toString() != expected || decoded != expected)
                            QFAIL(qPrintable(u"decodes differently: "_s + QString::fromLatin1(body.toHex(' '))));
                    }
                }
            }
        }
        // The grid is not all refusals.
        QVERIFY(accepted > 1000);
    }

    void decodeStringBodyRefusesWhatIsNoBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a quote inside") << QByteArray("ab\"cd");
        QTest::newRow("a quote after a block") << QByteArray("0123456789abcdef\"");
        QTest::newRow("an escape cut at the end") << QByteArray("ab\\");
        QTest::newRow("a unicode escape cut at the end") << QByteArray("ab\\u12");
        QTest::newRow("an unknown escape") << QByteArray("\\x");
        QTest::newRow("a control character") << QByteArray("a\tb");
        QTest::newRow("a cut sequence") << QByteArray("a\xe2\x82");
    }

    void decodeStringBodyRefusesWhatIsNoBody()
    {
        QFETCH(QByteArray, body);
        QString decoded;
        QVERIFY(!StreamJson::decodeStringBody(body, decoded));
        const QByteArray event = body + "\"} and more of the event after the string";
        QVERIFY(!StreamJson::decodeStringBody(
            QByteArrayView(event).first(body.size()), decoded, event.constData() + event.size()));
        QVERIFY(!readString('"' + body + '"'));
    }

    void eventLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("payload");
        const int blank = int(StreamJson::EventLine::blank);
        const int data = int(StreamJson::EventLine::data);
        const int other = int(StreamJson::EventLine::other);
        QTest::newRow("usual") << QByteArray("data: {\"a\":1}") << data << QByteArray("{\"a\":1}");
        QTest::newRow("one byte") << QByteArray("data: x") << data << QByteArray("x");
        QTest::newRow("no space") << QByteArray("data:x") << data << QByteArray("x");
        QTest::newRow("two spaces") << QByteArray("data:  x") << data << QByteArray("x");
        QTest::newRow("tab before") << QByteArray("data: \tx") << data << QByteArray("x");
        QTest::newRow("space after") << QByteArray("data: x ") << data << QByteArray("x");
        QTest::newRow("tab after") << QByteArray("data: xy\t") << data << QByteArray("xy");
        QTest::newRow("indented") << QByteArray(" data: x") << data << QByteArray("x");
        QTest::newRow("empty payload") << QByteArray("data:") << data << QByteArray();
        QTest::newRow("only spaces after") << QByteArray("data:   ") << data << QByteArray();
        QTest::newRow("empty line") << QByteArray() << blank << QByteArray();
        QTest::newRow("spaces only") << QByteArray(" \t ") << blank << QByteArray();
        QTest::newRow("event name") << QByteArray("event: delta") << other << QByteArray();
        QTest::newRow("short") << QByteArray("data") << other << QByteArray();
        QTest::newRow("other case") << QByteArray("Data: x") << other << QByteArray();
    }

    void eventLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(QByteArray, payload);
        QByteArrayView read;
        QCOMPARE(int(StreamJson::readEventLine(line, read)), kind);
        if (kind == int(StreamJson::EventLine::data))
            QCOMPARE(read.toByteArray(), payload);
    }

    void sameRunFindsEveryDifference()
    {
        // Every length across the word and block sizes, with one byte changed at each place.
        const QByteArray a = QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(2);
        for (qsizetype size = 0; size <= 80; ++size) {
            QByteArray b = a.left(size);
            QVERIFY2(StreamJson::sameRun(a.constData(), b.constData(), size), QByteArray::number(size).constData());
            for (qsizetype at = 0; at < size; ++at) {
                b[at] = char(b[at] ^ 0x20);
                const QByteArray where = QByteArray::number(size) + " at " + QByteArray::number(at);
                QVERIFY2(!StreamJson::sameRun(a.constData(), b.constData(), size), where.constData());
                b[at] = a[at];
            }
        }
    }
};

QTEST_GUILESS_MAIN(StreamJsonTextTest)
#include "streamjsontexttest.moc"
