// test-env: display
#include "base/settings/Settings.h"
#include "integrations/git/FrontmostRepository.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "support/GitFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// A window of our own on the real desktop, titled with a path as editors and terminals do; the process's
// working folder lies in another repository.
class FrontmostDisplayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GitFixture> fx;

private Q_SLOTS:
    // Checking DISPLAY alone would not do: it can be set while Qt runs on another platform plugin,
    // whose windows would not be listed by the X server.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != "xcb"_L1)
            QSKIP("No X display (run under scripts/with-test-session).");
        fx = std::make_unique<GitFixture>();
        QVERIFY(fx->isValid());
    }
    void cleanupTestCase() { fx.reset(); }

    // Both lookups use the same pid and the same working folder; just the title changes. While the
    // title holds a path it must win over the working folder, and once it holds none the working
    // folder decides.
    void titleThenWorkingFolder()
    {
        const QString titled = fx->makeRepository(fx->root() + u"/work/titled"_s);
        const QString cwdRepo = fx->makeRepository(fx->root() + u"/work/cwd"_s);
        // The folder named in the title has to exist. It lies one level below the repository, so
        // the lookup must climb from titled/src to titled.
        QDir().mkpath(titled + u"/src"_s);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwdRepo);

        X11ScreenPlatform platform;
        const qint32 pid = platform.ownPid();
        QWindow window;
        window.setTitle(u"notes.txt \u2014 "_s + titled + u"/src - Editor"_s);
        window.resize(300, 200);
        window.show();
        // Showing a window is asynchronous on X11, so the test polls the window list until pid and
        // title both match. Starting earlier could let the lookup miss the title.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto windows = platform.windowList();
                return windows && std::any_of(windows->cbegin(), windows->cend(), [&](const ScreenWindow &w) {
                    return w.ownerPid == pid && w.title == window.title();
                });
            }(),
            10000);

        Settings &settings = Settings::shared();
        // Accessibility reads of our own process must not run on the thread that answers them.
        auto lookup
            = QtConcurrent::run([&] { return FrontmostRepository::resolve(&platform, pid, u"editor"_s, settings); });
        // The wait keeps the main event loop running, which lets this thread answer the
        // accessibility reads. Blocking on the future here would stall both sides.
        QTRY_VERIFY_WITH_TIMEOUT(lookup.isFinished(), 20000);
        QCOMPARE(lookup.result(), std::optional<QString>(titled));

        window.setTitle(u"Untitled - Editor"_s);
        // Without this wait the second lookup could still read the old title and return the first
        // repository.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto windows = platform.windowList();
                return windows && std::any_of(windows->cbegin(), windows->cend(), [&](const ScreenWindow &w) {
                    return w.ownerPid == pid && w.title == window.title();
                });
            }(),
            10000);
        auto second
            = QtConcurrent::run([&] { return FrontmostRepository::resolve(&platform, pid, u"editor"_s, settings); });
        QTRY_VERIFY_WITH_TIMEOUT(second.isFinished(), 20000);
        QCOMPARE(second.result(), std::optional<QString>(cwdRepo));
        QDir::setCurrent(previous);
    }
};

// QWindow needs a QGuiApplication, so the guiless main would not do here.
QTEST_MAIN(FrontmostDisplayTest)
#include "frontmostdisplaytest.moc"
