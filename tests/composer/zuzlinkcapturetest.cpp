// Capturing the browser's page as a Zuz Link: the browsers asked and their order, the read of a
// tab from an accessibility tree, the suggested name, and the add-Zuz-Link window.
// The real browser below runs on the display with no window manager, so it never takes the focus
// from a test on the main display.
// test-env: bare-display
#include "composer/capture/LastBrowserTracker.h"
#include "composer/capture/ZuzLinkCapture.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/ZuzLinkStore.h"
#include "composer/ui/AddZuzLinkSheet.h"
#include "base/settings/Settings.h"
#include "context/TreeElement.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/accessibility/AtspiElement.h"
#include "platform/x11/X11WindowList.h"
#include "support/FakeHttpServer.h"

#include <QProcess>
#include <QThread>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// A browser window whose web document shows `address` titled `title`, under some chrome.
TreePtr browserShowing(const std::optional<QString> &address, const std::optional<QString> &title)
{
    auto document = node("AXWebArea", { textNode(u"Body text"_s) });
    document->address = address;
    document->titleText = title;
    // The toolbar and its text field come before the page, and the web document sits one level
    // down in a group. A read therefore has to walk past other elements before it meets the
    // AXWebArea.
    return application({ node("AXToolbar", { node("AXTextField") }), node("AXGroup", { document }) });
}

} // namespace

// Most tests replace the desktop with hand-built trees or lambdas, and only readsARealBrowser goes
// through systemDesktop(). Tests that need settings use their own file name in m_dir, so no stored
// links pass from one to another. Each slot with a matching _data slot runs once per row of that
// table.
class ZuzLinkCaptureTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void knowsTheLinuxBrowsers_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("known");
        QTest::newRow("chrome") << u"google-chrome"_s << true;
        QTest::newRow("chrome unstable") << u"google-chrome-unstable"_s << true;
        QTest::newRow("edge") << u"microsoft-edge"_s << true;
        QTest::newRow("brave beta") << u"brave-browser-beta"_s << true;
        QTest::newRow("vivaldi") << u"vivaldi-stable"_s << true;
        QTest::newRow("opera") << u"opera"_s << true;
        QTest::newRow("chromium") << u"chromium"_s << true;
        QTest::newRow("chromium, as some distributions name it") << u"chromium-browser"_s << true;
        QTest::newRow("firefox") << u"firefox"_s << true;
        QTest::newRow("firefox esr") << u"firefox-esr"_s << true;
        QTest::newRow("another browser stays unknown") << u"epiphany"_s << false;
        // The known class google-chrome is a prefix of this one, so a prefix match would let it
        // through.
        QTest::newRow("exact only") << u"google-chrome-canary"_s << false;
        QTest::newRow("case counts") << u"Google-chrome"_s << false;
    }
    void knowsTheLinuxBrowsers()
    {
        QFETCH(QString, windowClass);
        QFETCH(bool, known);
        QCOMPARE(ZuzLinkCapture::isKnownBrowser(windowClass), known);
        // The tracker is shared and keeps its value from row to row. Noting opera first gives
        // every row the same known start: firefox then replaces it, while epiphany must leave
        // opera as the answer.
        LastBrowserTracker &tracker = LastBrowserTracker::shared();
        tracker.noteActivated(u"opera"_s);
        tracker.noteActivated(windowClass);
        QCOMPARE(tracker.lastBrowserClass(), std::optional(known ? windowClass : u"opera"_s));
    }

    // An empty url column means the read must give no page at all, and the name column is then
    // empty too.
    void readsTheActiveTab_data()
    {
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("page with a title") << std::optional(u" https://www.example.com/a?b=1 "_s)
                                           << std::optional(u"  Example page \n"_s)
                                           << u"https://www.example.com/a?b=1"_s << u"Example page"_s;
        QTest::newRow("blank title names the host without www.")
            << std::optional(u"http://www.example.org/"_s) << std::optional(u"  "_s) << u"http://www.example.org/"_s
            << u"example.org"_s;
        QTest::newRow("title with a line break keeps it") << std::optional(u"https://a.example/"_s)
                                                          << std::optional(u"Line one\nline two"_s)
                                                          << u"https://a.example/"_s << u"Line one\nline two"_s;
        // The document has both an address and a title here, so it is the file scheme alone that
        // rules the page out. The chrome scheme in the next row is refused in the same way.
        QTest::newRow("local file") << std::optional(u"file:///home/u/a.html"_s) << std::optional(u"a"_s) << QString()
                                    << QString();
        QTest::newRow("internal page") << std::optional(u"chrome://settings"_s) << std::optional(u"Settings"_s)
                                       << QString() << QString();
        QTest::newRow("empty tab") << std::optional<QString>() << std::optional<QString>() << QString() << QString();
    }
    void readsTheActiveTab()
    {
        QFETCH(std::optional<QString>, address);
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, url);
        QFETCH(QString, name);
        // The expected message has to be announced before the read. Qt Test fails a test whose
        // announced message never comes, so these rows also check that the refusal is logged.
        if (url.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Active-tab read failed: "_s));
        const std::optional<CapturedPage> page = ZuzLinkCapture::pageFromApplication(browserShowing(address, title));
        // A missing page is turned into an empty string, so one comparison serves the rows with a
        // page and those without.
        QCOMPARE(page ? page->url.toString() : QString(), url);
        QCOMPARE(page ? page->suggestedName() : QString(), name);
    }

    // A browser keeps its background tabs' documents in the window: the one on screen is read,
    // whichever comes first, and a window showing none gives none.
    void readsTheTabOnScreenOnly()
    {
        auto tab = [](const QString &address, bool showing) {
            auto document = node("AXWebArea");
            document->address = address;
            document->titleText = address.section(u'/', 2, 2);
            document->showing = showing;
            return document;
        };
        // The hidden tab comes first and lies nearer the root, while the one on screen comes later
        // and one group deeper. Taking the first document or the shallowest one would give
        // behind.example and fail.
        const std::optional<CapturedPage> page = ZuzLinkCapture::pageFromApplication(application({
            node("AXGroup", { tab(u"https://behind.example/"_s, false) }),
            node("AXGroup", { node("AXGroup", { tab(u"https://front.example/"_s, true) }) }),
        }));
        QCOMPARE(page ? page->url.toString() : QString(), u"https://front.example/"_s);
        QCOMPARE(page ? page->suggestedName() : QString(), u"front.example"_s);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Active-tab read failed: no web document"_s));
        QVERIFY(!ZuzLinkCapture::pageFromApplication(application({ tab(u"https://behind.example/"_s, false) })));
    }

    // A window larger than the read may visit gives up instead of walking on.
    void boundsTheWalk()
    {
        std::vector<TreePtr> many;
        // Ten more leaves than the budget stand ahead of the document. A walk that ignored the
        // budget would reach late.example and return a page, so the missing result shows that the
        // limit holds.
        for (int i = 0; i < ZuzLinkCapture::elementBudget + 10; ++i)
            many.push_back(node("AXGroup"));
        auto document = node("AXWebArea");
        document->address = u"https://late.example/"_s;
        many.push_back(document);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Active-tab read failed: the window is too large"_s));
        QVERIFY(!ZuzLinkCapture::pageFromApplication(application(std::move(many))));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^Active-tab read failed: no window"_s));
        // A bare application element has no window below it, which is a refusal of its own with
        // its own message.
        QVERIFY(!ZuzLinkCapture::pageFromApplication(node("AXApplication")));
    }

    // The withPages column lists the browsers that would answer with a page. The asked column is
    // the exact sequence of calls, joined with blanks, up to the first browser that answers.
    void asksBrowsersInOrder_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("front");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QStringList>("withPages");
        QTest::addColumn<QString>("asked");
        // Both browsers have a page, yet only opera is asked: the first answer ends the search.
        QTest::newRow("the remembered browser first") << u"opera"_s << u"code"_s
                                                      << QStringList { u"google-chrome"_s, u"opera"_s }
                                                      << QStringList { u"opera"_s, u"google-chrome"_s } << u"opera"_s;
        // Opera and vivaldi-stable have no page, so the search moves on to the running ones.
        // Chrome is asked before Brave although the running list names Brave first, and Brave's
        // page ends the search. Opera is running too but is not asked a second time.
        QTest::newRow("then the one in front, then running in table order, each once")
            << u"opera"_s << u"vivaldi-stable"_s
            << QStringList { u"opera"_s, u"brave-browser"_s, u"google-chrome"_s, u"vivaldi-stable"_s }
            << QStringList { u"brave-browser"_s } << u"opera vivaldi-stable google-chrome brave-browser"_s;
        QTest::newRow("unknown browsers are never asked")
            << u"epiphany"_s << u"falkon"_s << QStringList { u"epiphany"_s, u"falkon"_s } << QStringList()
            << QString();
        QTest::newRow("a remembered browser is asked even when not running")
            << u"microsoft-edge"_s << QString() << QStringList() << QStringList() << u"microsoft-edge"_s;
    }
    void asksBrowsersInOrder()
    {
        QFETCH(QString, last);
        QFETCH(QString, front);
        QFETCH(QStringList, running);
        QFETCH(QStringList, withPages);
        QFETCH(QString, asked);
        QStringList calls;
        ZuzLinkCapture::Desktop desktop;
        // An empty front column stands for a desktop where no window is in front.
        desktop.frontmostClass = [&] { return front.isEmpty() ? std::nullopt : std::optional(front); };
        desktop.runningClasses = [&] { return running; };
        desktop.pageOf = [&](const QString &browser) -> std::optional<CapturedPage> {
            // The call is recorded before the answer is chosen, so browsers without a page show up
            // in the sequence too.
            calls << browser;
            if (!withPages.contains(browser))
                return std::nullopt;
            return CapturedPage { QUrl(u"https://"_s + browser + u".example/"_s), std::nullopt };
        };
        const auto page = ZuzLinkCapture::captureCurrentPage(std::optional(last), desktop);
        QCOMPARE(calls.join(u' '), asked);
        // The comparison above has already tied calls to asked, and an empty asked stops the
        // condition before last() is reached, which must not be called on an empty list. With
        // calls ending in brave-browser a page is due; with microsoft-edge alone there is none.
        QCOMPARE(page.has_value(), !asked.isEmpty() && withPages.contains(calls.last()));
    }

    // The read runs on a worker over copies of what it is given and lets each go once, whether it
    // answers in time or too late: the remembered browser's name (the tracker holds its text) and
    // what the desktop's calls hold are whole after it.
    void capturesOnAWorker_data()
    {
        QTest::addColumn<int>("readMs");
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<bool>("answered");
        QTest::newRow("in time") << 0 << 10000 << true;
        // The read sleeps 600 ms against a budget of 100 ms, so the caller gives up about half a
        // second before the worker has its answer.
        QTest::newRow("too late, the answer dropped") << 600 << 100 << false;
    }
    void capturesOnAWorker()
    {
        QFETCH(int, readMs);
        QFETCH(int, budgetMs);
        QFETCH(bool, answered);
        // Made at run time, as the tracker's is: every copy shares this text.
        const std::optional<QString> remembered = QString::fromLatin1("Chromium").toLower();
        // The use count of this pointer tells how many copies of the pageOf closure are still
        // alive, which shows whether the worker has let go of its own.
        const auto held = std::make_shared<int>(0);
        ZuzLinkCapture::Desktop desktop;
        // The captures are by value because in the late row the worker still runs this after the
        // wait has returned.
        desktop.pageOf = [held, readMs](const QString &browser) -> std::optional<CapturedPage> {
            QThread::msleep(readMs);
            return CapturedPage { QUrl(u"https://"_s + browser + u".example/"_s), std::nullopt };
        };
        if (!answered)
            QTest::ignoreMessage(QtInfoMsg, "Active-tab read failed: the browser did not answer in time");
        // waitFor runs an event loop until the coroutine ends, so the test can go on in plain
        // sequence.
        const std::optional<CapturedPage> page = QCoro::waitFor(
            ZuzLinkCapture::captureInBackground(remembered, desktop, std::chrono::milliseconds(budgetMs)));
        QCOMPARE(page ? page->url.toString() : QString(), answered ? u"https://chromium.example/"_s : QString());
        // Once the worker is done, only this test and `desktop` hold what was handed over.
        QTRY_COMPARE(held.use_count(), 2);
        // isDetached() holds only while no other string shares the text, so a copy still kept by
        // the worker would fail here. A copy released once too often would have freed the text
        // that the next line reads.
        QVERIFY(remembered->isDetached());
        QCOMPARE(*remembered, u"chromium"_s);
    }

    // The sheet proposes the page, words the hint, refuses with the store's sentence and saves.
    void savesFromTheSheet()
    {
        Settings settings(m_dir.filePath(u"sheet.json"_s));
        ZuzLinkStore links(settings);
        CopilotStore windows(settings);
        // The link store needs the window store to know which names are taken. Without it the
        // clash on /docs below could not be found.
        links.setCopilotStore(&windows);
        QVERIFY(windows.add(u"Docs"_s, u"https://docs.example/"_s));
        AddZuzLinkSheet sheet({ QUrl(u"https://www.docs.example/guide"_s), u"Docs"_s }, links);
        QCOMPARE(sheet.name(), u"Docs"_s);
        QCOMPARE(sheet.urlString(), u"https://www.docs.example/guide"_s);
        // The command is the name in lower case, Docs giving /docs. The clash with the window of
        // that name is not reported yet; it shows only after save() is tried.
        QCOMPARE(sheet.hint(), u"Invoke by typing /docs in Quorvel."_s);
        sheet.save();
        QCOMPARE(sheet.hint(), u"/docs is already a Dedorav window. Pick another name, or delete the Dedorav window."_s);
        QVERIFY(sheet.hintIsError());
        sheet.setName(u"!!!"_s); // an edit clears the refusal at once
        QVERIFY(!sheet.hintIsError());
        // The sentence about letters and numbers appears as an ordinary hint: hintIsError() stays
        // false, since no save has been refused for this name.
        QCOMPARE(sheet.hint(), u"Use at least one letter or number in the name."_s);
        sheet.setName(u"  "_s);
        QVERIFY(!sheet.canSave());
        // The spy starts after the refused save, so its count covers only the two calls below:
        // none for the blank name, then one for Guide.
        QSignalSpy closed(&sheet, &AddZuzLinkSheet::closeRequested);
        sheet.save(); // disabled: nothing happens
        QCOMPARE(closed.count(), 0);
        sheet.setName(u"Guide"_s);
        sheet.save();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(links.zuzLinks().first().name, u"Guide"_s);
    }

    void showsTheSheetOffscreen()
    {
        Settings settings(m_dir.filePath(u"view.json"_s));
        ZuzLinkStore links(settings);
        // With no title the name comes from the host, example.com. The command drops the dot,
        // which gives the /examplecom expected below.
        AddZuzLinkSheet sheet({ QUrl(u"https://example.com/"_s), std::nullopt }, links);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"AddZuzLinkView.qml"_s));
        // The sheet is passed at creation, so it is set before the view's bindings are first
        // evaluated. The caller owns the created object, and as it is declared after the sheet and
        // the engine it is destroyed before them.
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({ { u"sheet"_s, QVariant::fromValue<QObject *>(&sheet) } }));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *view = qobject_cast<QQuickItem *>(object.get());
        QCOMPARE(QSizeF(view->implicitWidth(), view->implicitHeight()), QSizeF(420, 300));
        QCOMPARE(view->findChild<QObject *>(u"nameField"_s)->property("text").toString(), u"example.com"_s);
        QCOMPARE(view->findChild<QObject *>(u"hint"_s)->property("text").toString(),
            u"Invoke by typing /examplecom in Quorvel."_s);
        QObject *save = view->findChild<QObject *>(u"saveButton"_s);
        QVERIFY(save->property("enabled").toBool());
        // The change is made on the sheet, not in the view, so the button can only turn off
        // through its binding.
        sheet.setUrlString(QString());
        QVERIFY(!save->property("enabled").toBool());
    }

    // A real browser under the test display: Chromium, under its own window class, shows a page of a
    // local server, and the capture reads its address and title over the accessibility bus.
    void readsARealBrowser()
    {
        const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
        if (chromium.isEmpty() || !X11WindowList::available() || !Atspi::available())
            QSKIP("needs chromium, an X display and the accessibility bus");
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("GET", u"/guide"_s)
            .reply(FakeHttpResponse::bytes("<html><head><title>Local guide</title></head><body>Hi</body></html>",
                "text/html; charset=utf-8"));
        // With a profile of its own, Chromium cannot hand the address to an instance already
        // running and exit. The folder is declared before the process and the stop guard, so it is
        // removed after both are done.
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QProcess browser;
        browser.setProgram(chromium);
        // Chromium joins the accessibility bus only when the desktop asks for assistive technology.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ACCESSIBILITY_ENABLED"_s, u"1"_s);
        environment.insert(u"GNOME_ACCESSIBILITY"_s, u"1"_s);
        browser.setProcessEnvironment(environment);
        browser.setArguments({ u"--force-renderer-accessibility"_s, u"--no-sandbox"_s,
            u"--no-first-run"_s, u"--disable-gpu"_s, u"--user-data-dir="_s + profile.path(),
            server.url(u"/guide"_s).toString() });
        // Its own process group, so the stop below ends its helper processes too, not only the first.
        browser.setChildProcessModifier([] { ::setsid(); });
        browser.start();
        QVERIFY(browser.waitForStarted());
        // setsid() makes the child the leader of a new group, so its process id is the group id
        // too. It is read now because processId() returns 0 once the process has ended, and kill()
        // with group 0 would signal the test's own group.
        const pid_t group = static_cast<pid_t>(browser.processId());
        // A failed QVERIFY or QCOMPARE returns from the function, and the guard still runs then.
        // The group is first asked to end and given five seconds, then the browser is killed and
        // waited for.
        const auto stop = qScopeGuard([&] {
            ::kill(-group, SIGTERM);
            if (!browser.waitForFinished(5000))
                browser.kill();
            browser.waitForFinished(5000);
            // Helpers that outlive the browser itself.
            ::kill(-group, SIGKILL);
        });
        const ZuzLinkCapture::Desktop desktop = ZuzLinkCapture::systemDesktop();
        std::optional<CapturedPage> page;
        // The window and its accessibility tree take a while to appear, so the read is repeated
        // for up to 30 seconds. The assignment inside the condition keeps the page of the
        // successful try for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((page = desktop.pageOf(u"chromium"_s)).has_value(), 30000);
        QCOMPARE(page->url, server.url(u"/guide"_s));
        QCOMPARE(page->title, std::optional(u"Local guide"_s));
        // No browser is remembered here, so Chromium has to be found as the window in front or
        // among the running classes.
        QVERIFY(ZuzLinkCapture::captureCurrentPage(std::nullopt, desktop));
    }
};

QTEST_MAIN(ZuzLinkCaptureTest)
#include "zuzlinkcapturetest.moc"
