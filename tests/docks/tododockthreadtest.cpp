// Comment threads and expandable prose of the dock rows: the thread's states and texts, and the prose
// toggle measured on a laid-out document.
#include "docks/ui/TodoDockProseState.h"
#include "docks/ui/TodoDockThread.h"

#include "base/settings/Settings.h"
#include "docks/todos/DockProse.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Authors count up from "@c1" in list order, and all share the timestamp 10:00 UTC. With equal
// times nothing but the position tells old from new, so the last entry is the one the tests expect
// as the latest.
QList<TodoDockComment> comments(int count)
{
    QList<TodoDockComment> out;
    for (int i = 1; i <= count; ++i)
        out.append(TodoDockComment { u"@c%1"_s.arg(i), u"body %1"_s.arg(i),
            QDateTime(QDate(2025, 5, 20), QTime(10, 0), Qt::UTC), std::nullopt });
    return out;
}

// Reads the maps that shown() hands to the view by their "author" key, so renaming that key would
// turn the results here into empty strings.
QStringList shownAuthors(const TodoDockThreadState &thread)
{
    QStringList out;
    for (const QVariant &v : thread.shown())
        out.append(v.toMap().value(u"author"_s).toString());
    return out;
}

} // namespace

// Settings are redirected once, before the other slots run. The storage path lies inside m_dir,
// whose folder is removed with the test object, so it outlasts the slots.
class TodoDockThreadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    // The "older" text counts what the next step adds, not all that is hidden. With eight
    // comments, @c8 is shown and seven are hidden, but the recent step lists five, @c4 to @c8, so
    // the text says 4. With three, both hidden ones fit and it says 2.
    void states_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("latest");
        QTest::addColumn<QString>("older");
        QTest::addColumn<QStringList>("recent");
        // The empty older text also serves as a flag: states() takes it to mean that no button is
        // expected and skips the recent step.
        QTest::newRow("one") << 1 << QStringList { u"@c1"_s } << QString() << QStringList();
        QTest::newRow("three") << 3 << QStringList { u"@c3"_s } << u"Show 2 older"_s
                               << QStringList { u"@c1"_s, u"@c2"_s, u"@c3"_s };
        QTest::newRow("eight") << 8 << QStringList { u"@c8"_s } << u"Show 4 older"_s
                               << QStringList { u"@c4"_s, u"@c5"_s, u"@c6"_s, u"@c7"_s, u"@c8"_s };
    }

    // closed → latest → recent → closed; reopening shows only the latest again.
    void states()
    {
        QFETCH(int, count);
        QFETCH(QStringList, latest);
        QFETCH(QString, older);
        QFETCH(QStringList, recent);
        TodoDockThreadState thread;
        // The clock is set to 12:00 UTC against comments from 10:00 UTC, which gives the "2h"
        // below. Both sides name UTC, so the result does not depend on the machine's time zone.
        thread.setNow(QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC));
        thread.setCommentList(comments(count));
        // Setting comments must not open the thread, though the latest author can already be read
        // while it is closed.
        QVERIFY(thread.shown().isEmpty());
        QCOMPARE(thread.latestAuthor(), latest.last());
        thread.openLatest();
        QCOMPARE(shownAuthors(thread), latest);
        QCOMPARE(thread.ageAt(0), u"2h"_s);
        QCOMPARE(thread.showsOlder(), !older.isEmpty());
        if (!older.isEmpty()) {
            QCOMPARE(thread.olderText(), older);
            thread.showOlder();
            QCOMPARE(shownAuthors(thread), recent);
            // Holds for eight comments too: @c1 to @c3 are still unlisted, yet no second button is
            // offered.
            QVERIFY(!thread.showsOlder());
        }
        thread.hide();
        QVERIFY(!thread.isOpen());
        // Hiding has to reset showAll as well as close the thread; if it stayed set, the reopening
        // below would list the recent comments instead of the latest alone.
        QVERIFY(!thread.showAll());
        thread.openLatest();
        QCOMPARE(shownAuthors(thread), latest);
    }

    void badge()
    {
        // The badge is the larger of the loaded count and the reported total. A total of 17 beats
        // 2 loaded, a missing total leaves 2, and a total of 1 cannot pull the badge below the 2
        // comments at hand.
        QCOMPARE(TodoDockThreadState::badgeCount(2, 17), 17);
        QCOMPARE(TodoDockThreadState::badgeCount(2, std::nullopt), 2);
        QCOMPARE(TodoDockThreadState::badgeCount(2, 1), 2);
    }

    void preview_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("preview");
        QTest::newRow("code only") << u"```\nlet a = 1\n```"_s << QString();
        QTest::newRow("lines joined") << u"one\ntwo\n\n- three"_s << u"one  two  \u2022 three"_s;
        // The body is 300 characters. The cut at 160 falls after 53 whole groups (159 characters)
        // plus one "a": the preview neither backs up to a word's end nor adds an ellipsis.
        QTest::newRow("cut at 160") << u"ab "_s.repeated(100) << u"ab "_s.repeated(100).left(160);
        // The body is cut at 400 characters before it is read: an emoji there stays whole (a link's
        // address, which is not shown, fills the most of them).
        QTest::newRow("emoji at the body's cut") << u"[link]("_s + QString(380, u'u') + u") "_s + QString(10, u'c')
                + u"\U0001F44B tail"_s
                                                 << u"link "_s + QString(10, u'c') + u"\U0001F44B"_s;
        // The emoji is one visible character made of five UTF-16 units, starting at the 160th. A
        // plain cut would leave half a surrogate pair, so the preview runs over its limit, to 164
        // units, to keep it whole.
        QTest::newRow("emoji at the cut of 160") << QString(159, u'a') + u"\U0001F469\u200D\U0001F4BB more"_s
                                                 << QString(159, u'a') + u"\U0001F469\u200D\U0001F4BB"_s;
    }

    void preview()
    {
        QFETCH(QString, body);
        QFETCH(QString, preview);
        QCOMPARE(TodoDockThreadState::previewText(body), preview);
    }

    // A body that renders to nothing shows its header alone; an empty thread shows nothing.
    void emptyBodiesAndThreads()
    {
        TodoDockThreadState thread;
        QVERIFY(thread.isEmpty());
        // Opening needs at least one comment; on an empty thread the call changes nothing.
        thread.openLatest();
        QVERIFY(!thread.isOpen());
        thread.setCommentList({ TodoDockComment { u"@a"_s, u"```\ncode\n```"_s, std::nullopt, u"src/x.cpp"_s } });
        thread.openLatest();
        const QVariantMap shown = thread.shown().first().toMap();
        // A fenced code block leaves no prose, and the value is then an invalid variant rather
        // than an empty text. The context is still passed on, and a comment without a date has an
        // empty age.
        QVERIFY(!shown.value(u"prose"_s).isValid());
        QCOMPARE(shown.value(u"context"_s).toString(), u"src/x.cpp"_s);
        QCOMPARE(thread.ageAt(0), QString());
    }

    // The toggle shows only when the text needs more than `lines` lines at the laid-out width, and
    // appears when the width narrows.
    void proseToggle()
    {
        QTextDocument document;
        // A text document has a margin of its own by default, which would add to the measured
        // height and take from the line width.
        document.setDocumentMargin(0);
        QFont font(u"Inter"_s);
        font.setPixelSize(12);
        document.setDefaultFont(font);
        TodoDockProseState prose;
        const QString fiveLines = u"one\ntwo\nthree\nfour\nfive"_s;
        prose.setText(QVariant::fromValue(*dockProseAttributed(fiveLines)));
        dockProseStyled(*dockProseAttributed(fiveLines), 12).writeToDocument(&document);
        document.setTextWidth(400);
        // Measuring reads the finished layout, so the document needs its text, font and width
        // first. Five lines at width 400 fit exactly and must not bring up the toggle.
        prose.measureDocument(&document);
        QVERIFY(prose.shownHeight() > 0);
        QVERIFY(!prose.showsToggle());

        // Narrow enough that "three" and the rest wrap: more than five lines.
        AttributedText longer = *dockProseAttributed(u"one two three four five six seven eight nine ten"_s);
        // The new text goes into the document alone, without setText, so the change of the toggle
        // below follows from the measured layout.
        dockProseStyled(longer, 12).writeToDocument(&document);
        document.setTextWidth(400);
        prose.measureDocument(&document);
        QVERIFY(!prose.showsToggle());
        document.setTextWidth(20);
        prose.measureDocument(&document);
        QVERIFY(prose.showsToggle());
        QCOMPARE(prose.toggleText(), u"Show more"_s);
        prose.toggle();
        QVERIFY(prose.expanded());
        // The toggle stays while expanded, or there would be no way back to the short form.
        QVERIFY(prose.showsToggle());
        QCOMPARE(prose.toggleText(), u"Show less"_s);
        // Measures again while expanded: the new measurement must keep the full height and not
        // fall back to the short one.
        prose.measureDocument(&document);
        QVERIFY(prose.shownHeight() > prose.probeHeight());
    }

    // The two views on screen: the prose toggle follows the width, the thread card opens and hides.
    void viewsOffscreen()
    {
        // Set before the engine loads anything, so that warnings raised during creation fail the
        // test as well. The probe below gets a qrc:/ address so that its own warnings match the
        // pattern too.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorvel\nColumn { width: 300; spacing: 8\n"
                          "property alias prose: p; property alias thread: t\n"
                          "TodoDockProse { id: p; width: parent.width }\n"
                          "TodoDockCommentThread { id: t; width: parent.width } }",
            QUrl(u"qrc:/test/Probe.qml"_s));
        // The pointer owns the root; setParentItem below gives it a visual parent and no owner.
        // The window, declared later, goes first and leaves the item to this pointer.
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(300, 600);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *prose = root->property("prose").value<QQuickItem *>();
        auto *thread = root->property("thread").value<QQuickItem *>();
        QVERIFY(prose && thread);
        const QString text = u"Fixed the **crash** in one line.\nSecond line with a [link](https://example.com)."_s;
        prose->setProperty("text", QVariant::fromValue(*dockProseAttributed(text)));
        // Layout follows the text after a delay, hence the retrying checks here and after the
        // width changes.
        QTRY_VERIFY(prose->property("lineHeightShown").toReal() > 0);
        QVERIFY(!prose->property("showsToggle").toBool());
        root->setWidth(40);
        QTRY_VERIFY(prose->property("showsToggle").toBool());
        root->setWidth(300);
        QTRY_VERIFY(!prose->property("showsToggle").toBool());

        QVERIFY(!thread->isVisible());
        QVariantList list;
        for (const TodoDockComment &c : comments(3))
            list.append(QVariant::fromValue(c));
        thread->setProperty("comments", list);
        thread->setProperty("total", 9);
        QVERIFY(thread->isVisible());
        auto *state = thread->property("threadState").value<TodoDockThreadState *>();
        QVERIFY(state);
        QCOMPARE(state->badge(), 9);
        // Taken after the comments and the total are set, so the growth and the return to this
        // height come from opening and hiding alone.
        const qreal closedHeight = thread->implicitHeight();
        state->openLatest();
        state->showOlder();
        QTRY_VERIFY(thread->implicitHeight() > closedHeight);
        state->hide();
        QTRY_COMPARE(thread->implicitHeight(), closedHeight);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it.
QTEST_MAIN(TodoDockThreadTest)
#include "tododockthreadtest.moc"
