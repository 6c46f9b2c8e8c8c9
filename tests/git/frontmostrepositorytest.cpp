/*
 * Checks how a process id is turned into the repository its user is working in, using a scripted
 * platform for windows and accessibility but real child processes for working folders. Candidate
 * paths come from the accessibility document, the window title and the working folder, and the
 * first one that lies in a repository decides. A successful lookup is remembered in the shared
 * settings, per application and globally, and those entries answer when the application shows
 * nothing. On top of this, FocusedRepository turns the folder into an owner/name pair from the
 * origin remote, keeps it until clear() is called and gives up after a time limit. The remaining
 * tests cover the parsing of document texts and titles.
 */
#include "integrations/git/FrontmostRepository.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "context/ScriptedPlatform.h"
#include "integrations/git/FocusedRepository.h"
#include "support/GitFixture.h"

#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class FrontmostRepositoryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GitFixture> fx;
    // The folder name contains a space on purpose, so URL decoding and the search for a path's end
    // in a title are both put to work.
    QString repo;

    /// An editor-like process of our own: its pid is real, so its working folder is read from /proc.
    std::unique_ptr<QProcess> startProcess(const QString &folder)
    {
        // The caller owns the process. If a failed check leaves a test early, the QProcess
        // destructor still kills the sleep.
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(folder);
        p->start(u"/bin/sleep"_s, { u"60"_s });
        if (!p->waitForStarted())
            return nullptr;
        return p;
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so a test may delete or change its
    // repositories without affecting the next one.
    void init()
    {
        fx = std::make_unique<GitFixture>();
        QVERIFY(fx->isValid());
        repo = fx->makeRepository(fx->root() + u"/work/my repo"_s);
        QVERIFY(GitFixture::writeFile(repo + u"/src/main.cpp"_s, "int main() {}\n"));
    }
    void cleanup() { fx.reset(); }

    void documentSources_data()
    {
        // ROOT is a placeholder for the fixture's folder. Qt Test calls the data function before
        // init(), when fx does not exist yet, so the real path is filled in by the test itself.
        QTest::addColumn<QString>("document"); // accessibility document, empty for none
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cwdInRepo");
        QTest::addColumn<int>("source");
        const QString file = u"/work/my repo/src/main.cpp"_s;
        QTest::newRow("file URL with encoded space") << u"file://ROOT/work/my%20repo/src/main.cpp"_s << QString()
                                                     << false << int(FrontmostRepository::Source::accessibility);
        QTest::newRow("plain path") << u"ROOT"_s + file << QString() << false
                                    << int(FrontmostRepository::Source::accessibility);
        // Spaces belong to the path, so nothing marks where it ends. Of "ROOT/work/my repo/src -
        // Editor" the longest part that exists on disk is "ROOT/work/my repo/src".
        QTest::newRow("title path, longest existing prefix")
            << QString() << u"main.cpp - ROOT/work/my repo/src - Editor"_s << false
            << int(FrontmostRepository::Source::windowTitle);
        QTest::newRow("working folder") << QString() << u"Terminal"_s << true
                                        << int(FrontmostRepository::Source::workingFolder);
        // The document is found first but lies in no repository, so the lookup must go on to the
        // title instead of stopping there.
        QTest::newRow("document outside, title inside") << u"/tmp"_s << u"ROOT/work/my repo/src/main.cpp"_s << false
                                                        << int(FrontmostRepository::Source::windowTitle);
    }
    void documentSources()
    {
        QFETCH(QString, document);
        QFETCH(QString, title);
        QFETCH(bool, cwdInRepo);
        QFETCH(int, source);
        document.replace(u"ROOT"_s, fx->root());
        title.replace(u"ROOT"_s, fx->root());
        // Rows that are not about the working folder start the process in the fixture's root,
        // above the repository, so that folder cannot produce the expected answer by itself.
        auto process = startProcess(cwdInRepo ? repo + u"/src"_s : fx->root());
        QVERIFY(process);
        const qint32 pid = qint32(process->processId());

        ScriptedPlatform platform;
        platform.windows
            = QList<ScreenWindow> { ScreenWindow { 1, pid, 0, QRectF(0, 0, 100, 100), title, u"Editor"_s, true } };
        // Builds an application whose focused window holds one web area carrying the document.
        // With an empty document the window has no children, leaving the title and the working
        // folder as sources.
        platform.tree = [document](qint32, int) {
            auto window = node("AXWindow");
            if (!document.isEmpty())
                window->kids.push_back([&] {
                    auto d = node("AXWebArea");
                    d->address = document;
                    return d;
                }());
            auto app = node("AXApplication");
            app->focused = window;
            return app;
        };
        const auto candidates = FrontmostRepository::documentCandidates(&platform, pid);
        QVERIFY(!candidates.isEmpty());
        Settings &settings = Settings::shared();
        const auto root = FrontmostRepository::resolve(&platform, pid, u"editor"_s, settings);
        QCOMPARE(root, std::optional<QString>(repo));
        // resolve() returns just the folder, so the source is checked on the candidate list: the
        // first path inside the repository must come from the expected one. In the "/tmp" row this
        // passes over the document and stops at the title.
        const auto winner = std::find_if(
            candidates.cbegin(), candidates.cend(), [&](const auto &c) { return c.path.startsWith(repo); });
        QVERIFY(winner != candidates.cend());
        QCOMPARE(int(winner->source), source);
        // The successful resolve() has stored the repository as a side effect, under the
        // application's key and as the global entry.
        QCOMPARE(FrontmostRepository::lastUsed(settings, u"editor"_s), std::optional<QString>(repo));
        QCOMPARE(FrontmostRepository::lastUsed(settings, std::nullopt), std::optional<QString>(repo));
        process->kill();
        process->waitForFinished();
    }

    void fallsBackToRememberedRepositories()
    {
        Settings &settings = Settings::shared();
        const QString other = fx->makeRepository(fx->root() + u"/work/other"_s);
        FrontmostRepository::remember(settings, other, u"notes"_s);
        // Coming last, this call without an application leaves repo as the global entry, while
        // "notes" keeps other.
        FrontmostRepository::remember(settings, repo, std::nullopt);
        ScriptedPlatform platform;
        platform.trusted = false;
        // The application shows nothing: its own memory, else the global one. Nothing new is remembered.
        QCOMPARE(
            FrontmostRepository::resolve(&platform, std::nullopt, u"notes"_s, settings), std::optional<QString>(other));
        // "unknown" has no entry of its own, so the global one answers.
        QCOMPARE(FrontmostRepository::resolve(&platform, std::nullopt, u"unknown"_s, settings),
            std::optional<QString>(repo));
        // A deleted repository gives nothing, and its entry stays.
        QDir(other).removeRecursively();
        // The global entry still names an existing repository, yet it is not used: an application
        // with its own entry does not fall through to the global one.
        QCOMPARE(FrontmostRepository::resolve(&platform, std::nullopt, u"notes"_s, settings), std::nullopt);
        QCOMPARE(FrontmostRepository::lastUsed(settings, u"notes"_s), std::optional<QString>(other));
    }

    void aNonTextValueSpoilsTheWholeMap()
    {
        Settings &settings = Settings::shared();
        settings.setStoredValue(u"prLastUsedRepoByApp"_s, QVariantMap { { u"_global"_s, repo }, { u"code"_s, 3 } });
        // The global entry is valid text, but the number stored under "code" makes the whole map
        // count as empty.
        QCOMPARE(FrontmostRepository::lastUsed(settings, std::nullopt), std::nullopt);
        // Remembering starts from that empty map, so the number is replaced and both keys are
        // written again.
        FrontmostRepository::remember(settings, repo, u"code"_s);
        const QVariantMap stored = settings.storedValue(u"prLastUsedRepoByApp"_s).toMap();
        QCOMPARE(stored, (QVariantMap { { u"_global"_s, repo }, { u"code"_s, repo } }));
    }

    void focusedRepositoryOncePerTurn()
    {
        Settings &settings = Settings::shared();
        fx->git({ u"remote"_s, u"add"_s, u"origin"_s, u"git@github.com:Owner/My-Repo.git"_s }, repo);
        auto process = startProcess(repo + u"/src"_s);
        QVERIFY(process);
        const qint32 pid = qint32(process->processId());
        ScriptedPlatform platform;
        // Without accessibility trust the tree is not walked, so the answer comes from the child's
        // working folder and the walk counter stays at 0 for the checks below.
        platform.trusted = false;
        ManualClock clock;
        FocusedRepository focused(
            &platform,
            [pid] {
                return RunningApplication { pid, u"Terminal"_s, u"term"_s, true };
            },
            &settings, &clock);
        QCOMPARE(QCoro::waitFor(focused.resolve()), std::optional<QString>(u"Owner/My-Repo"_s));
        // Later calls of the turn get the same answer without looking again.
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, u"git@github.com:Other/Name.git"_s }, repo);
        QCOMPARE(QCoro::waitFor(focused.resolve()), std::optional<QString>(u"Owner/My-Repo"_s));
        focused.clear();
        QCOMPARE(QCoro::waitFor(focused.resolve()), std::optional<QString>(u"Other/Name"_s));

        // A lookup that needs longer than the time allowed: nothing, and nothing for the rest of the turn.
        QSemaphore release;
        platform.trusted = true;
        // Holds the lookup's worker thread until the test releases the semaphore, so the time
        // limit passes while the read is still running.
        platform.tree = [&release](qint32, int) {
            release.acquire();
            return TreePtr();
        };
        // Without this the remembered "Other/Name" would be returned and no new lookup would
        // start.
        focused.clear();
        auto slow = focused.resolve();
        QTRY_COMPARE(platform.walks.load(), 1); // the lookup is under way, blocked in the accessibility read
        // The limit is measured on the manual clock, so it expires at once without real waiting.
        // Advancing is only meaningful after the walk has begun, hence the wait above.
        clock.advance(FocusedRepository::kLookupTime);
        QCOMPARE(QCoro::waitFor(slow), std::nullopt);
        QCOMPARE(QCoro::waitFor(focused.resolve()), std::nullopt);
        // Still one walk: the empty result of the timeout was kept for the turn, and the second
        // call did not look again.
        QCOMPARE(platform.walks.load(), 1);
        // Must come before the wait for the pool, which would otherwise never end because the
        // worker is still blocked.
        release.release();
        QThreadPool::globalInstance()->waitForDone(); // the late lookup ends before the platform goes away
        process->kill();
        process->waitForFinished();
    }

    void documentTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Surrounding whitespace is trimmed and %20 is decoded. The next row shows that an
        // unencoded space in a URL is accepted too.
        QTest::newRow("encoded") << u" file:///a/b%20c.txt\n"_s << u"/a/b c.txt"_s;
        QTest::newRow("raw space") << u"file:///a/b c.txt"_s << u"/a/b c.txt"_s;
        QTest::newRow("path") << u"/a/b"_s << u"/a/b"_s;
        QTest::newRow("relative") << u"a/b"_s << QString();
        QTest::newRow("web") << u"https://x/y"_s << QString();
        QTest::newRow("empty") << u"  "_s << QString();
    }
    void documentTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A missing result is compared as an empty string, so rows that expect no path leave the
        // expected column empty.
        QCOMPARE(FrontmostRepository::fileFromDocument(text).value_or(QString()), expected);
    }

    void titlePaths()
    {
        QCOMPARE(FrontmostRepository::pathInTitle(u"user@host: ~/work/my repo/src"_s.replace(u"~"_s, u"~"_s)),
            std::nullopt); // HOME is the fixture's home, which holds no "work"
        const QString home = fx->home();
        // Only existing folders are recognised in titles, so the path has to be created before the
        // checks that expect it.
        QDir().mkpath(home + u"/proj/sub"_s);
        QCOMPARE(FrontmostRepository::pathInTitle(u"user@host: ~/proj/sub"_s),
            std::optional<QString>(home + u"/proj/sub"_s));
        // The text after "~" runs on as "/proj) - Editor"; cutting it back to what exists leaves
        // the proj folder in the home folder.
        QCOMPARE(
            FrontmostRepository::pathInTitle(u"a.txt (~/proj) - Editor"_s), std::optional<QString>(home + u"/proj"_s));
        QCOMPARE(FrontmostRepository::pathInTitle(u"Untitled - Editor"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(FrontmostRepositoryTest)
#include "frontmostrepositorytest.moc"
