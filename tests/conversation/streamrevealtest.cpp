// The paced reveal of streamed text, driven by the manual clock.
#include "conversation/StreamReveal.h"
#include "conversation/StreamingResponseBuffer.h"

#include "base/async/ManualClock.h"
#include "base/async/Sleep.h"

#include <QCoroTask>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class StreamRevealTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The buffer counts what a reader sees as one character, piece by piece: Latin letters and
    // punctuation one a unit, and clusters (a letter and its marks, emoji, CR LF) as one.
    void bufferCountsPerceivedCharacters_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<qint64>("length");
        QTest::newRow("ascii") << QStringList { u"ab"_s, u"c\n"_s } << qint64(4);
        QTest::newRow("latin letters and signs") << QStringList { u"caf\u00e9 "_s, u"\u00a9\u00bd\u017e"_s } << qint64(8);
        QTest::newRow("combining mark") << QStringList { u"e\u0301 x"_s } << qint64(3);
        QTest::newRow("emoji and a carriage return") << QStringList { u"\U0001F680!"_s, u"a\r\nb"_s } << qint64(5);
    }
    void bufferCountsPerceivedCharacters()
    {
        QFETCH(QStringList, pieces);
        QFETCH(qint64, length);
        StreamingResponseBuffer buffer;
        for (const QString &piece : std::as_const(pieces))
            buffer.append(piece);
        QCOMPARE(buffer.length(), length);
        StreamingResponseBuffer replaced;
        replaced.replace(pieces.join(QString()));
        QCOMPARE(replaced.length(), length);
    }

    // A piece may view the buffer's own text: growing the text (and moving it) does not lose it.
    void bufferAppendsAViewOfItsOwnText()
    {
        StreamingResponseBuffer buffer;
        QString expected = u"ab\u00e9"_s;
        buffer.append(expected);
        for (int i = 0; i < 12; ++i) {
            const QStringView tail = buffer.textView().sliced(1);
            expected += tail;
            buffer.append(tail);
            QCOMPARE(buffer.lastAppendStart(), expected.size() - tail.size());
        }
        QCOMPARE(buffer.text(), expected);
        QCOMPARE(buffer.length(), expected.size());
    }

    // Readers are called once a change, before `changed`, in the order they came; one removed while a
    // change is announced (by a reader before it) is not called, and one added then is.
    void readersAreCalledOnceEachChange()
    {
        struct Reader : StreamingResponseBuffer::Reader {
            std::function<void()> onChange;
            int calls = 0;
            void bufferChanged() override
            {
                ++calls;
                if (onChange)
                    onChange();
            }
        };
        StreamingResponseBuffer buffer;
        Reader first;
        Reader second;
        Reader third;
        Reader late;
        int changedAfterReaders = 0;
        QObject::connect(&buffer, &StreamingResponseBuffer::changed, &buffer,
            [&] { changedAfterReaders += first.calls > 0 && second.calls > 0 ? 1 : 0; });
        buffer.addReader(&first);
        buffer.addReader(&second);
        buffer.addReader(&first);
        buffer.append(u"a"_s);
        QCOMPARE(first.calls, 1);
        QCOMPARE(second.calls, 1);
        QCOMPARE(changedAfterReaders, 1);
        buffer.addReader(&third);
        first.onChange = [&] {
            buffer.removeReader(&second);
            buffer.addReader(&late);
            first.onChange = nullptr;
        };
        buffer.replace(u"b"_s);
        QCOMPARE(first.calls, 2);
        QCOMPARE(second.calls, 1);
        QCOMPARE(third.calls, 1);
        QCOMPARE(late.calls, 1);
        buffer.removeReader(&first);
        buffer.append(u"c"_s);
        QCOMPARE(first.calls, 2);
        QCOMPARE(second.calls, 1);
        QCOMPARE(third.calls, 2);
        QCOMPARE(late.calls, 2);
    }

    void stepSizes_data()
    {
        QTest::addColumn<qsizetype>("pending");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<qsizetype>("step");
        QTest::newRow("nothing pending") << qsizetype(0) << false << qsizetype(0);
        QTest::newRow("small backlog, running") << qsizetype(15) << false << qsizetype(1);
        QTest::newRow("large backlog, running") << qsizetype(500) << false << qsizetype(12);
        QTest::newRow("600 bytes draining") << qsizetype(600) << true << qsizetype(50);
        QTest::newRow("2000 bytes draining") << qsizetype(2000) << true << qsizetype(64);
        QTest::newRow("20 bytes draining") << qsizetype(20) << true << qsizetype(3);
        QTest::newRow("2 bytes draining, capped") << qsizetype(2) << true << qsizetype(2);
        QTest::newRow("30 bytes draining, running step") << qsizetype(30) << true << qsizetype(5);
    }

    void stepSizes()
    {
        QFETCH(qsizetype, pending);
        QFETCH(bool, finished);
        QFETCH(qsizetype, step);
        QCOMPARE(revealStepSize(pending, finished), step);
    }

    void revealsOneCharacterPerStepThenIdles()
    {
        ManualClock clock;
        StreamReveal reveal(clock);
        QSignalSpy has(&reveal, &StreamReveal::hasStreamingTextChanged);
        reveal.append(u"Hello"_s);
        clock.advance(44ms);
        QCOMPARE(reveal.buffer()->text(), QString());
        clock.advance(1ms);
        QCOMPARE(reveal.buffer()->text(), u"H"_s);
        QCOMPARE(has.count(), 1);
        clock.advance(16ms);
        QCOMPARE(reveal.buffer()->text(), u"He"_s);
        clock.advance(48ms);
        QCOMPARE(reveal.buffer()->text(), u"Hello"_s);
        QVERIFY(reveal.isRevealing());
        clock.advance(16ms * 3);
        QVERIFY(!reveal.isRevealing()); // the third empty step ends the task
        QCOMPARE(clock.pendingSleepers(), 0);
        reveal.append(u"!"_s);
        QVERIFY(reveal.isRevealing());
    }

    void drainsWithLargerStepsWithoutSplittingCharacters()
    {
        ManualClock clock;
        StreamReveal reveal(clock);
        const QString emoji = u"😀"_s.repeated(40); // 160 bytes
        reveal.append(emoji);
        bool drained = false;
        auto draining = [](StreamReveal *revealing, bool *done) -> QCoro::Task<void> {
            co_await revealing->awaitDrain();
            *done = true;
        }(&reveal, &drained);
        clock.advance(45ms);
        // ceil(160 / 12) = 14 characters in the first draining step.
        QCOMPARE(reveal.buffer()->length(), 14);
        QVERIFY(reveal.buffer()->text() == emoji.left(28));
        for (int i = 0; i < 40 && reveal.isRevealing(); ++i)
            clock.advance(16ms);
        QVERIFY(!reveal.isRevealing());
        QTRY_VERIFY(drained);
        QCOMPARE(reveal.buffer()->text(), emoji);
    }

    void aLongAnswerDrainsWholeAndInOrder()
    {
        // Long enough that revealed text is cut off the pending text's front several times; a cluster
        // of 700 combining marks runs past the boundary finder's first window.
        ManualClock clock;
        StreamReveal reveal(clock);
        const QString cluster = u"e"_s + QString(700, QChar(0x0301));
        QString text;
        for (int i = 0; i < 3000; ++i)
            text += u"Line %1 of the answer, é and 😀.\n"_s.arg(i);
        text.insert(text.size() / 2, cluster);
        text += cluster;
        for (qsizetype at = 0; at < text.size(); at += 5000)
            reveal.append(text.mid(at, 5000));
        bool drained = false;
        // The coroutine keeps its parameters in its frame (a capturing lambda's closure would be gone).
        auto draining = [](StreamReveal *revealing, bool *done) -> QCoro::Task<void> {
            co_await revealing->awaitDrain();
            *done = true;
        }(&reveal, &drained);
        for (int i = 0; i < 20000 && reveal.isRevealing(); ++i) {
            const QString shown = reveal.buffer()->text();
            QVERIFY(text.startsWith(shown));
            clock.advance(34ms);
        }
        QTRY_VERIFY(drained);
        QCOMPARE(reveal.buffer()->text(), text);
        QVERIFY(reveal.pendingText().isEmpty());
    }

    void intervalGrowsWithRevealedLength()
    {
        ManualClock clock;
        StreamReveal reveal(clock);
        reveal.setStreamingText(QString(20000, u'x'));
        reveal.append(u"ab"_s);
        clock.advance(45ms);
        QCOMPARE(reveal.buffer()->length(), 20001);
        clock.advance(32ms);
        QCOMPARE(reveal.buffer()->length(), 20001);
        clock.advance(1ms);
        QCOMPARE(reveal.buffer()->length(), 20002);
    }

    void resetKeepsTheSuccessorsHandle()
    {
        ManualClock clock;
        StreamReveal reveal(clock);
        reveal.append(u"old"_s);
        clock.advance(45ms);
        reveal.reset();
        QVERIFY(!reveal.isRevealing());
        QVERIFY(reveal.pendingText().isEmpty());
        reveal.append(u"new"_s);
        QVERIFY(reveal.isRevealing());
        QCoreApplication::processEvents(); // the cancelled task ends now
        QVERIFY(reveal.isRevealing());
        clock.advance(45ms);
        QCOMPARE(reveal.buffer()->text(), u"on"_s);
    }

    void flushShowsEverythingAndTextSignalsOnlyOnChange()
    {
        ManualClock clock;
        StreamReveal reveal(clock);
        reveal.append(u"all at once"_s);
        reveal.flush();
        QCOMPARE(reveal.buffer()->text(), u"all at once"_s);
        QVERIFY(!reveal.isRevealing());
        QSignalSpy changes(reveal.buffer(), &StreamingResponseBuffer::changed);
        reveal.setStreamingText(u"all at once"_s);
        QCOMPARE(changes.count(), 0);
        reveal.setStreamingText(QString());
        QCOMPARE(changes.count(), 1);
        QVERIFY(!reveal.hasStreamingText());
    }

    void revealedTextEndsAWebSearch()
    {
        ManualClock clock;
        StreamReveal reveal(clock);
        QSignalSpy revealed(&reveal, &StreamReveal::textRevealed);
        reveal.append(u"a"_s);
        clock.advance(45ms);
        QCOMPARE(revealed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(StreamRevealTest)
#include "streamrevealtest.moc"
