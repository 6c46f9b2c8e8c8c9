// The installed-application index over temporary application folders: which entries are listed,
// how queries rank them, the answer cache, icons from a small icon theme; and opening an
// application: launched once through its entry, then its window activated, with no second process.
// test-env: display
// test-timeout: 60
#include "panel/composer/ApplicationLauncher.h"
#include "panel/composer/InstalledApplicationIndex.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Application = InstalledApplicationIndex::Application;

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The extra lines land after the fixed keys and in the same group, so a test can add Hidden, Icon
// or a second Exec without repeating the header. A null name leaves out the Name key, while an
// empty one writes "Name=".
QByteArray entry(const QString &name, const QByteArray &extra = {})
{
    QByteArray text = "[Desktop Entry]\nType=Application\nExec=true\n";
    if (!name.isNull())
        text += "Name=" + name.toUtf8() + "\n";
    return text + extra;
}

// These applications exist only as values: the urls name no files the test creates and no
// identifier is set, so they suit matching by name but not launching.
QList<Application> named(const QStringList &names)
{
    QList<Application> apps;
    for (const QString &name : names) {
        Application app;
        app.name = name;
        app.url = QUrl::fromLocalFile(u"/apps/"_s + name + u".desktop"_s);
        apps << app;
    }
    return apps;
}

QStringList names(const QList<Application> &apps)
{
    QStringList result;
    for (const Application &app : apps)
        result << app.name;
    return result;
}

/// The top-level windows whose WM_CLASS instance is `instance`.
QList<quint32> windowsNamed(const QString &instance)
{
    // A window list that can't be read counts as empty, so a caller that polls simply tries again.
    QList<quint32> found;
    for (const X11ClientWindow &client : X11WindowList::clients().value_or(QList<X11ClientWindow>())) {
        if (client.instanceName == instance)
            found << client.window.windowID;
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Every test builds its own folders and index, so none depends on what another left
// behind.
class ApplicationIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanListsShownEntriesOncePerId()
    {
        QTemporaryDir user;
        QTemporaryDir system;
        writeFile(user.filePath(u"editor.desktop"_s), entry(u"My Editor"_s));
        writeFile(system.filePath(u"editor.desktop"_s), entry(u"System Editor"_s));
        // An entry in a subfolder takes its id from the relative path with the slash turned into a
        // dash: vendor/tool.desktop is expected as vendor-tool.desktop.
        writeFile(system.filePath(u"vendor/tool.desktop"_s), entry(u"Tool"_s));
        writeFile(system.filePath(u"hidden.desktop"_s), entry(u"Hidden"_s, "Hidden=true\n"));
        writeFile(system.filePath(u"nodisplay.desktop"_s), entry(u"Quiet"_s, "NoDisplay=true\n"));
        writeFile(system.filePath(u"link.desktop"_s), "[Desktop Entry]\nType=Link\nName=Site\nURL=https://a.b\n");
        // Dot files are left out, and so is anything below a dot folder, even when the entry
        // itself is well formed.
        writeFile(system.filePath(u".secret.desktop"_s), entry(u"Dot"_s));
        writeFile(system.filePath(u".cache/inner.desktop"_s), entry(u"Dotdir"_s));
        writeFile(system.filePath(u"broken.desktop"_s), "this is = not [a key file\n\x01");
        writeFile(system.filePath(u"noname.desktop"_s), "[Desktop Entry]\nType=Application\nExec=true\nName=\n");
        writeFile(system.filePath(u"notes.txt"_s), entry(u"Text"_s));
        // A user's hidden entry hides the system one of the same id.
        writeFile(user.filePath(u"gone.desktop"_s), entry(u"Gone"_s, "Hidden=true\n"));
        writeFile(system.filePath(u"gone.desktop"_s), entry(u"Gone"_s));

        // The expected warning has to be registered before the scan that emits it. The test also
        // fails if the warning never comes, so this checks that a malformed entry is reported as
        // well as skipped.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"malformed desktop entry.*broken.desktop"_s));
        // Folder order is precedence: the user's folder comes first, so its editor.desktop wins
        // over the system one. The missing folder in the middle must not stop the scan from
        // reaching the last.
        const QList<Application> apps = InstalledApplicationIndex::scan(
            { user.path(), system.filePath(u"missing"_s), system.path() });
        QStringList seen;
        for (const Application &app : apps)
            seen << app.bundleIdentifier.value_or(QString()) + u'=' + app.name;
        // Sorting keeps this comparison independent of the order in which a folder's files are
        // read.
        seen.sort();
        // A blank name falls back to the file name.
        QCOMPARE(seen,
            (QStringList { u"editor.desktop=My Editor"_s, u"noname.desktop=noname"_s, u"vendor-tool.desktop=Tool"_s }));
        // The user folder is scanned first and its only other entry is hidden, so the first
        // application must be the user's editor.
        QCOMPARE(apps.first().url, QUrl::fromLocalFile(user.filePath(u"editor.desktop"_s)));
    }

    // A lower rank is a better match: 0 for the whole name, 1 for its start, 2 for the start of a
    // later word, 3 for text found elsewhere.
    void rank_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rank"); // -1: no match
        QTest::newRow("exact") << u"Firefox"_s << u"firefox"_s << 0;
        QTest::newRow("prefix") << u"Firefox"_s << u"fire"_s << 1;
        QTest::newRow("word prefix") << u"Visual Studio Code"_s << u"code"_s << 2;
        QTest::newRow("substring") << u"Visual Studio Code"_s << u"udio"_s << 3;
        // The first "code" sits inside "Decode" and would give 3. The search has to go on to the
        // second word, which starts with the query and gives 2.
        QTest::newRow("word prefix after a substring hit") << u"Decode Code"_s << u"code"_s << 2;
        QTest::newRow("several words are no word's prefix") << u"Visual Studio Code"_s << u"studio co"_s << 3;
        QTest::newRow("accents and case folded") << u"eclipse"_s << u"Écl"_s << 1;
        QTest::newRow("accented name") << u"Éditeur"_s << u"edit"_s << 1;
        QTest::newRow("no match") << u"Files"_s << u"term"_s << -1;
    }
    void rank()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(int, rank);
        const auto r = InstalledApplicationIndex::rank(
            InstalledApplicationIndex::fold(name), InstalledApplicationIndex::fold(query));
        // An empty result means no match and is mapped to -1, so the int column can express it.
        QCOMPARE(r ? int(*r) : -1, rank);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        const int limit = 6;
        QTest::newRow("ranks, then names in file-browser order")
            << u"app"_s << limit << QStringList { u"App"_s, u"App 9"_s, u"App 10"_s, u"apple"_s, u"My App"_s };
        // The limit applies after ranking: "App" comes fifth in the list given to the index, yet
        // it must lead the two names kept.
        QTest::newRow("limit") << u"app"_s << 2 << QStringList { u"App"_s, u"App 9"_s };
        QTest::newRow("trimmed") << u"  my ap \n"_s << limit << QStringList { u"My App"_s };
        // Empty text is a prefix of any name, so a blank query needs its own treatment to return
        // nothing.
        QTest::newRow("blank") << u"  "_s << limit << QStringList {};
        QTest::newRow("command") << u"/app"_s << limit << QStringList {};
        QTest::newRow("mention") << u"@app"_s << limit << QStringList {};
        QTest::newRow("four words") << u"a b c d"_s << limit << QStringList {};
        QTest::newRow("five words") << u"a b c d e"_s << limit << QStringList {};
    }
    void matches()
    {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        InstalledApplicationIndex index;
        // The names are given out of order, so the expected order can only come from matches().
        // For "app", "App" ranks 0, "App 9", "App 10" and "apple" rank 1 and "My App" ranks 2;
        // numbers compare by value, so 9 precedes 10.
        index.setApplications(named({ u"My App"_s, u"App 10"_s, u"apple"_s, u"App 9"_s, u"App"_s, u"Files"_s }));
        QCOMPARE(names(index.matches(query, limit)), expected);
    }

    void answersAreCachedUntilTheListChanges()
    {
        InstalledApplicationIndex index;
        index.setApplications(named({ u"Terminal"_s }));
        QCOMPARE(names(index.matches(u"term"_s, 6)), QStringList { u"Terminal"_s });
        // Assigning a new list drops the cached answer.
        index.setApplications(named({ u"Terminal"_s, u"Termite"_s }));
        QCOMPARE(names(index.matches(u"term"_s, 6)), (QStringList { u"Terminal"_s, u"Termite"_s }));
        // The same query with a smaller limit must not get back the two names just answered for a
        // limit of 6.
        QCOMPARE(names(index.matches(u"term"_s, 1)), QStringList { u"Terminal"_s });
    }

    void theScanFillsTheIndexOnTheMainThread()
    {
        QTemporaryDir root;
        writeFile(root.filePath(u"calc.desktop"_s), entry(u"Calculator"_s));
        InstalledApplicationIndex index;
        // The spy is connected before the scan starts, so the signal can't be missed.
        QSignalSpy changed(&index, &InstalledApplicationIndex::applicationsChanged);
        index.startScan({ root.path() });
        // startScan() returns before the list is filled; the result arrives while the event loop
        // runs, which happens inside the wait below.
        QVERIFY(index.applications().isEmpty());
        QVERIFY(changed.wait(5000));
        QCOMPARE(names(index.applications()), QStringList { u"Calculator"_s });
        // An entry installed later is found by a scan of its own; one removed goes.
        writeFile(root.filePath(u"notes.desktop"_s), entry(u"Notes"_s));
        // The polling comparison evaluates this again on each try, so it sees the current list. No
        // second startScan() is called: the index has to notice folder changes by itself.
        const auto sortedNames = [&index] {
            QStringList listed = names(index.applications());
            listed.sort();
            return listed;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sortedNames(), (QStringList { u"Calculator"_s, u"Notes"_s }), 10000);
        QVERIFY(QFile::remove(root.filePath(u"calc.desktop"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(names(index.applications()), QStringList { u"Notes"_s }, 10000);
    }

    void iconsComeFromPathsAndTheThemeAndAreCached()
    {
        QTemporaryDir root;
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(root.filePath(u"red.png"_s)));
        writeFile(root.filePath(u"apps/painter.desktop"_s),
            entry(u"Painter"_s, "Icon=" + root.filePath(u"red.png"_s).toUtf8() + "\n"));
        writeFile(root.filePath(u"apps/plain.desktop"_s), entry(u"Plain"_s));
        InstalledApplicationIndex index;
        index.setApplications(InstalledApplicationIndex::scan({ root.filePath(u"apps"_s) }));
        QCOMPARE(index.applications().size(), 2);
        // value(0) yields a default application instead of crashing when nothing matched.
        const Application painter = index.matches(u"painter"_s, 1).value(0);
        const QImage icon = index.icon(painter);
        QVERIFY(!icon.isNull());
        // Sampling the centre makes the check independent of the size at which the icon is
        // returned.
        QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::red));
        // With the image file gone, the next answer can only come from memory.
        QVERIFY(QFile::remove(root.filePath(u"red.png"_s)));
        QVERIFY(!index.icon(painter).isNull()); // cached by path
        QVERIFY(index.icon(index.matches(u"plain"_s, 1).value(0)).isNull());
    }

    void launchesOnceThenActivatesTheRunningWindow()
    {
        if (!X11WindowList::available() || !X11WindowList::clients().has_value())
            QSKIP("needs an X server with a window manager");
        QTemporaryDir root;
        const QString instance = u"quorvelopentest"_s;
        // This Exec follows the one entry() already wrote, so the test relies on the later key
        // winning. The -name option sets the window's WM_CLASS instance, and StartupWMClass
        // repeats it so that the running window can be tied to the entry.
        writeFile(root.filePath(u"message.desktop"_s),
            entry(u"Message"_s,
                "Exec=xmessage -name " + instance.toUtf8() + " hello\nStartupWMClass=" + instance.toUtf8() + "\n"));
        const QList<Application> apps = InstalledApplicationIndex::scan({ root.path() });
        QCOMPARE(apps.size(), 1);
        const auto platform = ApplicationLauncher::Platform::desktop();
        QVERIFY(ApplicationLauncher::open(apps.first(), platform));
        // The window appears some time after open() returns, since a new process has to start and
        // map it.
        QTRY_COMPARE_WITH_TIMEOUT(windowsNamed(instance).size(), 1, 15000);
        const quint32 window = windowsNamed(instance).first();

        // Another window takes the focus; opening again brings the message back, no second copy.
        QWindow other;
        other.resize(200, 100);
        other.show();
        other.requestActivate();
        // The message window must first lose the focus; otherwise the activation check after the
        // second open() would pass without anything having been activated.
        QTRY_VERIFY_WITH_TIMEOUT(X11WindowList::activeWindow() != std::optional<quint32>(window), 5000);
        QVERIFY(ApplicationLauncher::open(apps.first(), platform));
        QTRY_COMPARE_WITH_TIMEOUT(X11WindowList::activeWindow(), std::optional<quint32>(window), 5000);
        QCOMPARE(windowsNamed(instance).size(), 1);

        if (X11Connection *c = X11Connection::shared()) {
            xcb_kill_client(c->connection, window);
            // xcb buffers requests, so without the flush the kill might not reach the server
            // promptly and xmessage could linger.
            xcb_flush(c->connection);
        }
    }

    void aVanishedEntryIsOnlyLogged()
    {
        Application app;
        app.name = u"Ghost"_s;
        app.url = QUrl::fromLocalFile(u"/nonexistent/ghost.desktop"_s);
        app.bundleIdentifier = u"ghost.desktop"_s;
        ApplicationLauncher::Platform platform = ApplicationLauncher::Platform::desktop();
        // Reporting no running window sends open() down the launch path whatever is on the
        // display.
        platform.windowOf = [](const QString &) { return std::optional<quint32>(); };
        // The pattern requires some text after the colon, so the warning has to carry a reason as
        // well as the name.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not open Ghost: .+"_s));
        QVERIFY(!ApplicationLauncher::open(app, platform));
        // With no entry file to read a StartupWMClass from, the class falls back to the id without
        // its suffix: ghost.desktop gives ghost.
        QCOMPARE(ApplicationLauncher::windowClass(app), u"ghost"_s);
    }
};

// The generated main creates the application object that windows, signals and timed waits need.
// The moc file is included below because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_MAIN(ApplicationIndexTest)
#include "applicationindextest.moc"
