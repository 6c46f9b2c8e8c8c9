/*
 * Checks how the text of a page or window is read from a tree of accessibility elements, using
 * trees built by hand. The walk tests hand one tree to walkDocument() and look at which
 * alternative of its outcome comes back. The tests of the full read go through readFullDocument()
 * instead, where a scripted platform supplies a tree for each walk and counts the walks. A manual
 * clock stands in for the pauses between walks, so a test must either advance it or pass a stopped
 * token. Smaller rules, such as browser matching and line cleaning, are checked by tables.
 */
#include "ScriptedPlatform.h"
#include "TreeElement.h"

#include "base/async/ManualClock.h"
#include "context/screen/DocumentRead.h"

#include <QCoroTask>
#include <QtTest/QTest>

using namespace std::chrono_literals;

namespace {

// longLine("body", 3) gives "body0 body1 body2". As each word is numbered, finding the last one,
// such as "main59", shows that the line came through to its end.
QString longLine(const QString &word, int repeat)
{
    QStringList words;
    for (int i = 0; i < repeat; ++i)
        words.append(word + QString::number(i));
    return words.join(u' ');
}

// The title is set on the area itself and comes out as the first line of the captured text.
TreePtr webArea(std::vector<TreePtr> children, const char *title = "Page title")
{
    auto area = node("AXWebArea", std::move(children));
    area->titleText = QString::fromUtf8(title);
    return area;
}

// For any other outcome it logs the index of the alternative and returns an empty value, so the
// caller's comparisons fail instead of a null pointer being read. The result is copied because
// outcome ends with this function.
DocumentRead::Captured captured(TreeElement &app)
{
    const auto outcome = DocumentRead::walkDocument(app, u"Browser"_qs);
    const auto *result = std::get_if<DocumentRead::Captured>(&outcome);
    if (!result) {
        qWarning("walk yielded no text (outcome %d)", int(outcome.index()));
        return {};
    }
    return *result;
}

} // namespace

class DocumentReadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void browserTest_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("browser");
        QTest::newRow("chrome") << u"google-chrome"_qs << true;
        QTest::newRow("firefox upper case") << u"Firefox"_qs << true;
        // An identifier may go on after a known name if a full stop follows; the next row has the
        // same beginning without the stop and is refused.
        QTest::newRow("variant after full stop") << u"google-chrome.beta-channel"_qs << true;
        QTest::newRow("continues without full stop") << u"google-chromex"_qs << false;
        QTest::newRow("no identifier") << QString() << false;
        QTest::newRow("editor") << u"gedit"_qs << false;
    }
    void browserTest()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, browser);
        // The application's name is the same for each row, so the answer can come only from the
        // identifier.
        QCOMPARE(DocumentRead::isBrowser(RunningApplication { 1, u"X"_qs, identifier, true }), browser);
    }

    // Regions are stored in the table as int and cast back in regionRule().
    void regionRule_data()
    {
        QTest::addColumn<int>("inherited");
        QTest::addColumn<QString>("subrole");
        QTest::addColumn<int>("expected");
        const int main = int(ScreenRegion::main), content = int(ScreenRegion::content),
                  chrome = int(ScreenRegion::chrome);
        QTest::newRow("main landmark") << content << u"AXLandmarkMain"_qs << main;
        QTest::newRow("navigation") << content << u"AXLandmarkNavigation"_qs << chrome;
        QTest::newRow("chrome inside main") << main << u"AXLandmarkSearch"_qs << chrome;
        // Chrome is final on the way down: a main landmark can't lift its subtree out of it, while
        // a chrome landmark does take over inside main.
        QTest::newRow("main inside navigation stays chrome") << chrome << u"AXLandmarkMain"_qs << chrome;
        QTest::newRow("other subrole inherits") << main << u"AXSomething"_qs << main;
    }
    void regionRule()
    {
        QFETCH(int, inherited);
        QFETCH(QString, subrole);
        QFETCH(int, expected);
        QCOMPARE(int(DocumentRead::region(ScreenRegion(inherited), subrole)), expected);
        // An element without a subrole keeps the inherited region, just like one with an unknown
        // subrole.
        QCOMPARE(DocumentRead::region(ScreenRegion(inherited), std::nullopt), ScreenRegion(inherited));
    }

    void cleanLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("tabs and spaces") << u"  a \t\t b  "_qs << QStringList { u"a b"_qs };
        // The Unicode line separator and next-line characters end a line just as CR LF does. The
        // one at the end of the text adds no empty line.
        QTest::newRow("blank lines dropped")
            << u"one\r\n\r\ntwo\u2028three\u0085"_qs << QStringList { u"one"_qs, u"two"_qs, u"three"_qs };
        // Text of nothing but white space gives an empty list, not a list with one empty string.
        QTest::newRow("only space") << u" \n\t "_qs << QStringList();
    }
    void cleanLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(DocumentRead::cleanLines(text), lines);
    }

    void joinsMainThenContentThenChrome()
    {
        // These 40 words make 269 characters, enough for the walk to yield text; failedWalks()
        // shows that 150 are too few.
        const QString body = longLine(u"body"_qs, 40);
        auto reload = node("AXButton");
        reload->titleText = u"Reload"_qs;
        // This title is not in the expected text, although that of the Reload button outside the
        // web area is.
        auto webButton = node("AXButton");
        webButton->titleText = u"Buy now"_qs;
        auto password = withSubrole(node("AXTextField", { textNode(u"hint inside field"_qs) }), "AXSecureTextField");
        // The value of a secure field must never reach the text. Its child is ordinary text and is
        // still read.
        password->valueText = u"hunter2"_qs;
        auto app = application({ reload,
            webArea({
                withSubrole(node("AXGroup", { textNode(u"Home"_qs, "AXLink"), textNode(u"Pricing"_qs, "AXLink") }),
                    "AXLandmarkNavigation"),
                textNode(u"Plain content"_qs),
                withSubrole(
                    node("AXGroup", { textNode(body), textNode(u"Home"_qs), webButton, password }), "AXLandmarkMain"),
                withSubrole(node("AXGroup", { textNode(u"Home"_qs, "AXLink"), textNode(u"Pricing"_qs, "AXLink") }),
                    "AXLandmarkContentInfo"),
            }) });
        const auto result = captured(*app);
        QCOMPARE(result.title, u"Page title"_qs);
        // The tree has the navigation first, yet its lines come last. "Home" occurs three times
        // and "Pricing" twice, but each is kept once, among the chrome lines; the "Home" inside
        // main is dropped as a repeat.
        QCOMPARE(result.text,
            (QStringList { u"Page title"_qs, body, u"hint inside field"_qs, u"Reload"_qs, u"Plain content"_qs,
                u"Home"_qs, u"Pricing"_qs }
                    .join(u'\n')));
    }

    void desktopAppReadsDocumentBeforeItsBars_data()
    {
        QTest::addColumn<QString>("barRole");
        QTest::newRow("toolbar") << u"AXToolbar"_qs;
        QTest::newRow("menu bar") << u"AXMenuBar"_qs;
    }
    void desktopAppReadsDocumentBeforeItsBars()
    {
        // A text editor's window: a bar of buttons with tooltips above the document, no landmarks.
        QFETCH(QString, barRole);
        auto save = node("AXButton");
        save->titleText = u"Save"_qs;
        save->descriptionText = u"Save the current document"_qs;
        auto undo = node("AXButton");
        undo->titleText = u"Undo"_qs;
        undo->descriptionText = u"Undo the last action"_qs;
        // The role comes from the data row, so the node is made without one and gets it on the
        // next line.
        auto bar = node(nullptr, { save, undo });
        bar->roleValue = barRole;
        auto document = textNode(u"Dear team,\nthe launch moves to Friday."_qs, "AXTextArea");
        auto app = application({ bar, node("AXGroup", { document }) });
        const auto outcome = DocumentRead::walkDocument(*app, u"Mousepad"_qs);
        // Without a web area the outcome is NoWebContent, which still carries the window's text.
        const auto *plain = std::get_if<DocumentRead::NoWebContent>(&outcome);
        QVERIFY(plain);
        // The bar is first in the tree but its lines follow the document's. Each button gives its
        // title and then its description, and the line break inside the document text makes two
        // lines.
        QCOMPARE(plain->windowText,
            (QStringList { u"Dear team,"_qs, u"the launch moves to Friday."_qs, u"Save"_qs,
                u"Save the current document"_qs, u"Undo"_qs, u"Undo the last action"_qs }
                    .join(u'\n')));
    }

    void chromeBudgetCutsExactly()
    {
        // 11,000 chrome characters, then a 2,000-character chrome line: it is cut to fill 12,000 exactly.
        std::vector<TreePtr> nav;
        // Each line has 999 characters and counts as 1,000 with its line break. A different letter
        // per line keeps them distinct, since repeated lines come out only once.
        for (int i = 0; i < 11; ++i)
            nav.push_back(textNode(QString(999, QChar(u'a' + i))));
        nav.push_back(textNode(QString(2000, u'z')));
        nav.push_back(textNode(u"dropped chrome"_qs));
        auto app = application({ webArea({ withSubrole(node("AXGroup", std::move(nav)), "AXLandmarkBanner"),
            textNode(longLine(u"main"_qs, 60)) }) });
        const auto result = captured(*app);
        const QStringList lines = result.text.split(u'\n');
        // 11 lines use 11,000 of the 12,000, so 1,000 of the 2,000 characters of this line remain.
        // The chrome line after it finds no room at all.
        QCOMPARE(lines.at(lines.size() - 1), QString(12000 - 11 * 1000, u'z'));
        QVERIFY(!result.text.contains(u"dropped chrome"_qs));
        // The page's own text comes through to its last word, so it doesn't share the chrome
        // budget.
        QVERIFY(result.text.contains(u"main59"_qs));
    }

    // The outcome column is the index of the alternative in the walk's result, so reordering those
    // alternatives changes these numbers.
    void failedWalks_data()
    {
        QTest::addColumn<TreePtr>("app");
        QTest::addColumn<int>("outcome");
        QTest::newRow("thin page") << application({ webArea({ textNode(QString(150, u'x')) }) }) << 2;
        // This line is far longer than the thin page's text, so the outcome depends on the web
        // area and not on length.
        QTest::newRow("no web area") << application({ textNode(longLine(u"native"_qs, 80)) }) << 1;
        QTest::newRow("no window") << node("AXApplication") << 3;
    }
    void failedWalks()
    {
        QFETCH(TreePtr, app);
        QFETCH(int, outcome);
        const auto result = DocumentRead::walkDocument(*app, u"Browser"_qs);
        QCOMPARE(int(result.index()), outcome);
        // 150 characters and one for the line break; the page title is not counted.
        if (const auto *thin = std::get_if<DocumentRead::ThinPage>(&result))
            QCOMPARE(thin->pageChars, 151);
    }

    void sourceDomain_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("host");
        QTest::newRow("www and case") << u"https://WWW.Example.COM/path"_qs << 2 << u"example.com"_qs;
        QTest::newRow("no host") << u"about:blank"_qs << 2 << QString();
        QTest::newRow("sixth level") << u"https://deep.test/"_qs << 5 << u"deep.test"_qs;
        QTest::newRow("seventh level") << u"https://deep.test/"_qs << 6 << QString();
    }
    void sourceDomain()
    {
        QFETCH(QString, address);
        QFETCH(int, depth);
        QFETCH(QString, host);
        auto area = webArea({});
        area->address = address;
        TreePtr top = area;
        // The web area is wrapped in depth - 1 groups: none for 1, four for 5 and five for 6. With
        // four it is still found, with five the search has ended.
        for (int i = 1; i < depth; ++i)
            top = node("AXGroup", { top });
        auto app = application({ top });
        // No answer is turned into an empty string, so rows that expect none can use QString().
        QCOMPARE(DocumentRead::sourceDomain(*app).value_or(QString()), host);
    }

    void retriesUntilThePageFills()
    {
        ScriptedPlatform platform;
        ManualClock clock;
        // Walks count from 1, so the first three see a thin page and the fourth a full one.
        platform.tree = [](qint32, int walk) {
            return application({ webArea({ textNode(walk < 4 ? QString(150, u'x') : longLine(u"ready"_qs, 60)) }) });
        };
        auto task = DocumentRead::readFullDocument(&platform, 5, u"Browser"_qs, {}, &clock);
        for (int i = 0; i < 3; ++i) {
            // Time may move only once the read is asleep on the clock. Advancing earlier could
            // pass before the pause began and leave the read waiting.
            QTRY_COMPARE(clock.pendingSleepers(), 1);
            clock.advance(250ms);
        }
        const auto page = QCoro::waitFor(task);
        QVERIFY(page);
        QCOMPARE(platform.walks.load(), 4);
        QVERIFY(page->first.contains(u"ready59"_qs));
    }

    void unexposedPageGivesUpAfterTwoWalks()
    {
        ScriptedPlatform platform;
        ManualClock clock;
        platform.tree = [](qint32, int) { return application({ textNode(u"toolbar"_qs) }); };
        // A stopped token drops the pauses: no clock advance is needed.
        std::stop_source stop;
        stop.request_stop();
        // The stopped token doesn't end the read itself: the walk count below still reaches two. A
        // window without a web area is given up sooner than a thin page, which gets ten walks.
        QCOMPARE(QCoro::waitFor(DocumentRead::readFullDocument(&platform, 5, u"Browser"_qs, stop.get_token(), &clock)),
            std::nullopt);
        QCOMPARE(platform.walks.load(), 2);
    }

    void thinPageAfterTenWalksAndNoPermission()
    {
        ScriptedPlatform platform;
        ManualClock clock;
        std::stop_source stop;
        stop.request_stop();
        platform.tree = [](qint32, int) { return application({ webArea({ textNode(QString(150, u'x')) }) }); };
        // Must be registered before the read that logs it, and the test fails if the message never
        // comes. Both counts are 151 because the window holds no text outside the page.
        QTest::ignoreMessage(QtInfoMsg,
            "Full-document read from Browser found only 151 chars of page text inside 151 chars of window text after "
            "10 attempts. Using OCR.");
        QCOMPARE(QCoro::waitFor(DocumentRead::readFullDocument(&platform, 5, u"Browser"_qs, stop.get_token(), &clock)),
            std::nullopt);
        QCOMPARE(platform.walks.load(), 10);

        platform.trusted = false;
        // The platform is used again, so the count must start from zero for the last check to show
        // that no walk took place.
        platform.walks = 0;
        // This token is not stopped and nothing advances the clock, so without permission the read
        // has to return before its first pause.
        QCOMPARE(QCoro::waitFor(DocumentRead::readFullDocument(&platform, 5, u"Browser"_qs, {}, &clock)), std::nullopt);
        QCOMPARE(platform.walks.load(), 0);
    }
};

QTEST_GUILESS_MAIN(DocumentReadTest)
#include "documentreadtest.moc"
