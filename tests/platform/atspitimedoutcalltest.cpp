// test-env: display
// test-timeout: 90
// test-lock: mousepad
// Calls to an application that stops answering run out of their time and leave nothing behind: no
// pending call, time-out or reply of theirs stays allocated. A text editor (GTK, which answers on a
// connection of its own beside the bus) is frozen while its selection is read.
#include "platform/accessibility/AtspiElement.h"
#include "platform/accessibility/AtspiTextSelection.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <atspi/atspi.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <csignal>
#include <memory>

#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int frozenTimeoutMs = 150;

// Blocks no longer reachable now (LeakSanitizer reports them); none without it.
int leakedNow()
{
#ifdef __SANITIZE_ADDRESS__
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

// Whether the application of `pid` answers on a connection of its own (not the accessibility bus).
bool answersOnOwnConnection(qint32 pid)
{
    const QMutexLocker lock(&Atspi::lock());
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return false;
    bool own = false;
    if (desktop->children) {
        for (guint i = 0; i < desktop->children->len; ++i) {
            auto *app = static_cast<AtspiAccessible *>(g_ptr_array_index(desktop->children, i));
            if (app && app->parent.app && desktop->parent.app
                && static_cast<qint32>(atspi_accessible_get_process_id(app, nullptr)) == pid)
                own = app->parent.app->bus != desktop->parent.app->bus;
        }
    }
    g_object_unref(desktop);
    return own;
}

} // namespace

class AtspiTimedOutCallTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QProcess m_editor;

    qint32 editorPid() const { return static_cast<qint32>(m_editor.processId()); }

private Q_SLOTS:
    void initTestCase()
    {
#ifndef __SANITIZE_ADDRESS__
        QSKIP("needs a build with LeakSanitizer (the ci preset)");
#endif
        if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
            QSKIP("needs mousepad (scripts/install-deps)");
        if (!Atspi::available())
            QSKIP("needs the accessibility bus of the test session (scripts/with-test-session)");
        QVERIFY(m_root.isValid());
        const QString file = m_root.filePath(u"notes.txt"_s);
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Dear team,\n");
        notes.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"config"_s));
        environment.insert(u"NO_AT_BRIDGE"_s, u"0"_s);
        environment.insert(u"GTK_A11Y"_s, u"atspi"_s);
        m_editor.setProcessEnvironment(environment);
        m_editor.start(u"mousepad"_s, { file });
        QVERIFY(m_editor.waitForStarted(10000));
    }
    void cleanupTestCase()
    {
        if (m_editor.state() != QProcess::NotRunning) {
            ::kill(editorPid(), SIGCONT);
            m_editor.kill();
            m_editor.waitForFinished(3000);
        }
    }

    // The reads run on a worker, as the bubble's do: its stack keeps nothing of a call once it is over.
    void readsOfFrozenApplicationLeaveNothing()
    {
        AtspiTextSelection::FocusedTextReader reader(2000);
        AtspiTextSelection::Read read;
        QTRY_VERIFY_WITH_TIMEOUT(
            (read = QtConcurrent::run([&] { return reader.read(editorPid()); }).result(),
                read.outcome == AtspiTextSelection::Outcome::text && read.field),
            30000);
        QVERIFY2(answersOnOwnConnection(editorPid()), "the editor does not answer on a connection of its own");
        QCOMPARE(leakedNow(), 0);

        const std::shared_ptr<SelectedTextField> field
            = AtspiTextSelection::readFocused(editorPid(), 2000, frozenTimeoutMs).field;
        QVERIFY(field);
        QVERIFY(::kill(editorPid(), SIGSTOP) == 0);
        QElapsedTimer timer;
        timer.start();
        const QStringList answered = QtConcurrent::run([&] {
            QStringList calls;
            // (A property read that timed out gives 0, as an empty text would: only its leftovers count.)
            (void)field->characterCount();
            if (field->selection())
                calls << u"selection"_s;
            if (field->text(0, 4))
                calls << u"text"_s;
            if (AtspiTextSelection::readFocused(editorPid(), frozenTimeoutMs).outcome == AtspiTextSelection::Outcome::text)
                calls << u"read"_s;
            return calls;
        }).result();
        const qint64 took = timer.elapsed();
        QVERIFY(::kill(editorPid(), SIGCONT) == 0);

        // The late answers come in and are handled; nothing of the calls that gave up stays.
        QTest::qWait(300);
        (void)QtConcurrent::run([] { return Atspi::available(); }).result();
        QCOMPARE(leakedNow(), 0);
        // Each call failed as one, within its own time (not a longer one).
        QVERIFY2(answered.isEmpty(), qPrintable(u"answered while frozen: "_s + answered.join(u", "_s)));
        QVERIFY2(took < 20 * frozenTimeoutMs, qPrintable(QString::number(took)));
    }

    // An application that goes while libatspi still waits on it (its check whether the application
    // hangs, after a call timed out) leaves nothing behind either.
    void applicationGoneWhileFrozenLeavesNothing()
    {
        const std::shared_ptr<SelectedTextField> field
            = AtspiTextSelection::readFocused(editorPid(), 2000, frozenTimeoutMs).field;
        QVERIFY(field);
        QVERIFY(::kill(editorPid(), SIGSTOP) == 0);
        (void)QtConcurrent::run([&] { return field->characterCount(); }).result();
        m_editor.kill();
        QVERIFY(m_editor.waitForFinished(3000));
        for (int turn = 0; turn < 10; ++turn) {
            QTest::qWait(100);
            (void)QtConcurrent::run([] { return Atspi::available(); }).result();
        }
        QCOMPARE(leakedNow(), 0);
    }
};

QTEST_MAIN(AtspiTimedOutCallTest)
#include "atspitimedoutcalltest.moc"
