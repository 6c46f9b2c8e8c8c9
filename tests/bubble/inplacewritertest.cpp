// Writing an answer over another application's selection: the owned range in code points, the
// 80 ms throttle, the caret after, and the mends (changed selection, typing in the range, restore).
#include "bubble/QuorvelInPlaceWriter.h"

#include "MemoryTextField.h"

#include "base/async/ManualClock.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Runs QuorvelInPlaceWriter against a MemoryTextField that the test keeps a pointer to, so that it
// can read the text, selection and caret and type as the user would. The order is begin(), which
// checks the field and its selection, then write() with the whole answer so far, then finish() or
// restore(). Between writes the writer has to know which range it owns, since each text replaces
// the one before it. Time passes only through the ManualClock.
class InPlaceWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rewritesWithEmoji()
    {
        ManualClock clock;
        // "Hello wrold!" with "wrold" selected (code points 6 to 11).
        auto field = std::make_shared<MemoryTextField>(u"Hello wrold!"_s, 6, 11);
        QuorvelInPlaceWriter writer(field, u"wrold"_s, clock);
        QVERIFY(writer.begin());
        // The first write goes through at once. The owned range is now code points 6 to 8, though
        // the text is three UTF-16 units long; counting those instead would take in the "!" at the
        // next write.
        writer.write(u"w\U0001F30D"_s);
        QCOMPARE(field->all(), u"Hello w\U0001F30D!"_s);
        // Within 80 ms: held back, replaced by the newer text, written by the next write after it.
        clock.advance(30ms);
        writer.write(u"w\U0001F30Dr"_s);
        writer.write(u"w\U0001F30Drl"_s);
        QCOMPARE(field->all(), u"Hello w\U0001F30D!"_s);
        clock.advance(60ms);
        // 90 ms after the first write, so this one goes through. The two texts held back never
        // reach the field, hence two writes in all.
        writer.write(u"world \U0001F30D\U0001F30D"_s);
        QCOMPARE(field->all(), u"Hello world \U0001F30D\U0001F30D!"_s);
        QCOMPARE(field->writes, 2);
        clock.advance(10ms);
        writer.write(u"world \U0001F600"_s);
        // Only 10 ms after the last write, so the text is still held back and finish() has to put
        // it in; otherwise the end of a fast answer would be lost.
        writer.finish();
        QCOMPARE(field->all(), u"Hello world \U0001F600!"_s);
        // The selection's start, 6, plus seven code points: six for "world " and one for the
        // emoji.
        QCOMPARE(field->caret, 6 + 7);
        QVERIFY(!writer.isWriting());
        writer.write(u"later"_s);
        writer.finish();
        QCOMPARE(field->all(), u"Hello world \U0001F600!"_s);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("askedAbout");
        QTest::addColumn<bool>("editable");
        QTest::newRow("no selection") << u"abc"_s << 1 << 1 << u"b"_s << true;
        // Code points 4 to 7 hold "def", not the "abc" that was asked about.
        QTest::newRow("a changed selection") << u"abc def"_s << 4 << 7 << u"abc"_s << true;
        QTest::newRow("a read-only field") << u"abc def"_s << 0 << 3 << u"abc"_s << false;
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, askedAbout);
        QFETCH(bool, editable);
        ManualClock clock;
        auto field = std::make_shared<MemoryTextField>(text, start, end);
        field->editable = editable;
        QuorvelInPlaceWriter writer(field, askedAbout, clock);
        QVERIFY(!writer.begin());
        // After a refused begin() a write must leave the field alone.
        writer.write(u"x"_s);
        QCOMPARE(field->all(), text);
        QuorvelInPlaceWriter none(nullptr, askedAbout, clock);
        QVERIFY(!none.begin());
    }

    void typingStopsTheWrite_data()
    {
        QTest::addColumn<int>("typedAt");
        QTest::newRow("inside the range") << 7;
        QTest::newRow("before the range") << 0;
    }
    void typingStopsTheWrite()
    {
        QFETCH(int, typedAt);
        ManualClock clock;
        auto field = std::make_shared<MemoryTextField>(u"Hello there"_s, 6, 11);
        QuorvelInPlaceWriter writer(field, u"there"_s, clock);
        int diverted = 0;
        writer.onDiverted = [&] { ++diverted; };
        QVERIFY(writer.begin());
        writer.write(u"the"_s);
        // The writer left "the" at 6 to 9. Typing at 7 changes that range; typing at 0 shifts the
        // text, so that 6 to 9 reads " th".
        field->type(typedAt, u"X"_s);
        const QString typed = field->all();
        // Past the throttle, so the next write is really tried and not just held back.
        clock.advance(100ms);
        writer.write(u"the answer"_s);
        QCOMPARE(diverted, 1);
        QCOMPARE(field->all(), typed);
        QVERIFY(!writer.isWriting());
        writer.finish();
        QCOMPARE(field->all(), typed);
        // A diverted writer sets no caret either, as that would move the user away from where they
        // type.
        QVERIFY(!field->caret);
    }

    void restoreAfterError()
    {
        ManualClock clock;
        auto field = std::make_shared<MemoryTextField>(u"Say h\u00E9llo now"_s, 4, 9);
        QuorvelInPlaceWriter writer(field, u"h\u00E9llo"_s, clock);
        QVERIFY(writer.begin());
        // The range grows from five code points to twelve, 4 to 16; restore() has to replace all
        // of it and select 4 to 9 again.
        writer.write(u"Greetings, \U0001F44B"_s);
        QCOMPARE(field->all(), u"Say Greetings, \U0001F44B now"_s);
        writer.restore();
        QCOMPARE(field->all(), u"Say h\u00E9llo now"_s);
        QCOMPARE(field->selection(), std::make_optional(std::make_pair(4, 9)));
    }
};

QTEST_GUILESS_MAIN(InPlaceWriterTest)
#include "inplacewritertest.moc"
