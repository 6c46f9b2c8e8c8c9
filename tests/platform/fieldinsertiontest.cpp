// test-env: display
// test-timeout: 90
//
// Field insertion against a real application under the test display: the answer lands in the
// field, its value is read back, the clipboard comes back; a paste keystroke is never sent while
// the keyboard focus lies elsewhere.

#include "base/async/Clock.h"
#include "context/insert/FieldInserter.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/insert/AtspiFieldElement.h"
#include "platform/x11/X11InsertPlatform.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "platform/x11/X11WindowList.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

// The slots build on each other and rely on running in declaration order: one fixture process
// serves them all, and the text in its field grows from "Hello from the answer" by " and more" and
// then by "must not arrive". A slot run alone would wait for a line that never comes.
class FieldInsertionTest : public QObject {
    Q_OBJECT

private:
    QProcess m_fixture;
    // Everything the fixture has printed since it started. It is not cleared between the slots, so
    // a line once seen keeps matching.
    QByteArray m_output;

    qint32 fixturePid() const { return static_cast<qint32>(m_fixture.processId()); }

    // The element is fetched anew on each call. It is null while the application cannot be found
    // by its process id, which initTestCase() relies on to poll for it.
    FieldElementPtr fixtureField()
    {
        const FieldElementPtr app = AtspiField::application(fixturePid(), 500);
        return app ? app->element(u"AXFocusedUIElement"_s) : nullptr;
    }

    // Reads can end in the middle of a line, so the output is collected first and then split. Only
    // a whole line counts: "value:Hello from the answer" does not match once " and more" follows
    // on the same line.
    bool fixtureSaid(const QByteArray &line)
    {
        m_output += m_fixture.readAllStandardOutput();
        return m_output.split('\n').contains(line);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!X11WindowList::available() || !desktopInsertPlatform().accessibilityTrusted())
            QSKIP("needs the X display and the accessibility bus");
        m_fixture.start(QStringLiteral(QUORVEL_BINARY_DIR "/tests/quorvel_insert_fixture"), {});
        QVERIFY(m_fixture.waitForStarted());
        // The printed line does not prove that the field can be reached over the accessibility
        // bus, so that is polled for separately.
        QTRY_VERIFY_WITH_TIMEOUT(fixtureSaid("ready"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(fixtureField() != nullptr, 15000);
    }
    void cleanupTestCase()
    {
        m_fixture.kill();
        m_fixture.waitForFinished();
    }

    void answerArrivesAndClipboardComesBack()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // The clipboard takes ownership of the data, so it is not deleted here. It carries two
        // formats because putting back the plain text alone must not pass.
        auto *earlier = new QMimeData;
        earlier->setText(u"earlier clipboard"_s);
        earlier->setHtml(u"<b>earlier clipboard</b>"_s);
        clipboard->setMimeData(earlier);

        FieldInserter inserter(desktopInsertPlatform(), desktopPasteboard(), systemClock());
        inserter.captureTarget(desktopScreenPlatform().runningApplication(fixturePid()));
        // Capturing runs on after the call returns; the target may be read only once the inserter
        // is idle.
        QCoro::waitFor(inserter.idle());
        QVERIFY(inserter.target());
        QCOMPARE(inserter.targetLabel(), u"Message to the team"_s);

        // With false the text passes through the clipboard only for the paste and the earlier
        // content returns; historyEntryStaysOnClipboard() passes true and finds the text still
        // there.
        inserter.insert(u"Hello from the answer"_s, false);
        QCoro::waitFor(inserter.idle());
        QCOMPARE(inserter.noticeText(), QString());
        QTRY_VERIFY(fixtureSaid("value:Hello from the answer"));
        // Read back the way the inserter reads: off the main thread, which keeps serving the
        // clipboard to the fixture meanwhile.
        const FieldElementPtr field = inserter.target()->element;
        // result() would block the main thread until the read ends, so the test first polls
        // isFinished() with the event loop running.
        auto read = QtConcurrent::run([field] { return field->string(u"AXValue"_s); });
        QTRY_VERIFY(read.isFinished());
        const auto value = read.result();
        QCOMPARE(value.value_or(u"(unreadable)"_s), u"Hello from the answer"_s);

        // The earlier clipboard is back with all its types, and without the transient marker.
        const QMimeData *now = clipboard->mimeData();
        QCOMPARE(now->text(), u"earlier clipboard"_s);
        QVERIFY(now->html().contains(u"<b>earlier clipboard</b>"_s));
        QVERIFY(!now->hasFormat(QtPasteboard::transientType));
    }

    // This continues in the field the slot before has filled, so the expected value is both texts
    // joined. The inserted text has to remain as ordinary clipboard content, without the transient
    // marker.
    void historyEntryStaysOnClipboard()
    {
        FieldInserter inserter(desktopInsertPlatform(), desktopPasteboard(), systemClock());
        inserter.captureTarget(desktopScreenPlatform().runningApplication(fixturePid()));
        QCoro::waitFor(inserter.idle());
        QVERIFY(inserter.target());
        inserter.insert(u" and more"_s, true);
        QCoro::waitFor(inserter.idle());
        QCOMPARE(inserter.noticeText(), QString());
        QTRY_VERIFY(fixtureSaid("value:Hello from the answer and more"));
        const QMimeData *now = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(now->text(), u" and more"_s);
        QVERIFY(!now->hasFormat(QtPasteboard::transientType));
    }

    void noKeystrokeWhileFocusIsElsewhere()
    {
        const QByteArray before = m_output;
        QWindow elsewhere;
        elsewhere.setGeometry(700, 300, 300, 200);
        elsewhere.show();
        elsewhere.requestActivate();
        // Activation is up to the window manager and takes time. Without this wait the keystroke
        // could be posted while the fixture still has the focus, and the refusal below would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(X11InsertPlatform::processHasKeyboardFocus(desktopInsertPlatform().ownPid()), 10000);
        QVERIFY(!X11InsertPlatform::processHasKeyboardFocus(fixturePid()));

        // A text of its own makes a paste visible: had the keystroke gone through, the fixture
        // would print its old value with these words at the end.
        QGuiApplication::clipboard()->setText(u"must not arrive"_s);
        QVERIFY(!desktopInsertPlatform().postPasteKeystroke(fixturePid()));
        QTest::qWait(200); // what a stray keystroke would take to arrive
        QVERIFY(!fixtureSaid("value:Hello from the answer and moremust not arrive"));

        // Back in front, the target takes the keystroke again.
        desktopInsertPlatform().activate(fixturePid());
        // The focus has to be back before posting, since postPasteKeystroke() refuses without it.
        // The line that had to be absent above is now the proof of arrival.
        QTRY_VERIFY_WITH_TIMEOUT(X11InsertPlatform::processHasKeyboardFocus(fixturePid()), 10000);
        QVERIFY(desktopInsertPlatform().postPasteKeystroke(fixturePid()));
        QTRY_VERIFY(fixtureSaid("value:Hello from the answer and moremust not arrive"));
    }
};

// The clipboard and QWindow need a GUI application, so the guiless main will not do here.
QTEST_MAIN(FieldInsertionTest)
#include "fieldinsertiontest.moc"
