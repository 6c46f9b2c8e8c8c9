// The action row under an answer: what it shows for live, older, latest and image answers, the
// Copy and Insert buttons acting through their models, and the timing label giving way in narrow
// panels.
#include "../context/FakeInsertDesktop.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/insert/FieldInserter.h"
#include "panel/answer/AnswerButtons.h"
#include "panel/answer/TasteFeedbackKind.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fake platform finds the app under this id, so the captured RunningApplication has to carry
// the same one.
constexpr qint32 mailPid = 77;

// Fakes and the models built on them, fresh for each test. The declaration order matters:
// inserter, copy and insert are constructed from the members above them, and members are
// initialised from top to bottom.
struct Desktop {
    FakeInsertPlatform platform;
    FakePasteboard pasteboard;
    ManualClock clock;
    FieldInserter inserter { platform, pasteboard, clock };
    CopyButtonModel copy { u"Copy"_s, pasteboard, clock };
    InsertButtonModel insert { inserter };

    // Puts a focused text area into a fake Mail app and has the inserter capture it, which is what
    // makes the Insert button appear. On return the capture has finished.
    void rememberField()
    {
        auto field = std::make_shared<FakeElement>();
        field->strings[u"AXRole"_s] = u"AXTextArea"_s;
        auto app = std::make_shared<FakeElement>();
        // The lambda holds its own shared pointer, so the field lives on after this function
        // returns, for as long as the app stays in platform.apps.
        app->focused = [field] { return field; };
        platform.apps[mailPid] = app;
        inserter.captureTarget(RunningApplication { mailPid, u"Mail"_s, {}, true });
        // The capture finishes asynchronously; without this wait a test could look at the button
        // before the target is known.
        QCoro::waitFor(inserter.idle());
    }
};

// Searches the whole tree below root by objectName and gives null when no item has that name.
QQuickItem *child(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

} // namespace

// The engine and the isolated settings are shared by all slots, while the desktop, window and row
// are made anew in each. A setting written by one slot is still there in the next, so slots that
// depend on the taste setting write it first.
class AnswerActionRowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in initTestCase() and owned by this object as its QObject parent.
    QQmlEngine *m_engine = nullptr;

    // Builds the row from a line of QML and puts it into the window, or returns null after logging
    // the QML errors. The row works on the desktop's models through plain pointers, so callers
    // declare the desktop and window before the row, which is then destroyed first.
    std::unique_ptr<QQuickItem> makeRow(Desktop &desktop, QQuickWindow &window, const QVariantMap &extra)
    {
        QQmlComponent component(m_engine);
        component.setData("import Quorvel\nAnswerActionRow {}", QUrl(u"qrc:/test/Probe.qml"_s));
        QVariantMap properties = extra;
        // The models and text go in after the caller's extras, so they win over an extra of the
        // same name.
        properties.insert(u"copyModel"_s, QVariant::fromValue(&desktop.copy));
        properties.insert(u"insertModel"_s, QVariant::fromValue(&desktop.insert));
        properties.insert(u"text"_s, u"**Done**"_s);
        std::unique_ptr<QQuickItem> row(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!row) {
            qWarning() << component.errorString();
            return row;
        }
        // This sets only the visual parent; the returned pointer still owns the row.
        row->setParentItem(window.contentItem());
        // No layout manages the row here, so its size is set by hand;
        // timingLabelGivesWayInNarrowPanels() later changes the width.
        row->setWidth(600);
        row->setHeight(row->implicitHeight());
        return row;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Redirected before any test writes a setting, so the user's own stored settings are not
        // touched.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        m_engine = new QQmlEngine(this);
        QmlEngineSetup::prepare(*m_engine);
    }

    void showsWhatTheAnswerOffers_data()
    {
        // The first four columns are inputs, the last two the expected result. Each row after the
        // first flips exactly one input of "latest text answer", and each flip alone is enough to
        // take the refine menu away.
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("tasteEnabled");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<bool>("refine");
        QTest::newRow("latest text answer") << false << false << true << true << true << true;
        QTest::newRow("taste setting off") << false << false << true << false << true << false;
        QTest::newRow("older answer") << false << false << false << true << true << false;
        QTest::newRow("image answer") << false << true << true << true << true << false;
        QTest::newRow("streaming") << true << false << true << true << false << false;
    }
    void showsWhatTheAnswerOffers()
    {
        QFETCH(bool, live);
        QFETCH(bool, image);
        QFETCH(bool, last);
        QFETCH(bool, tasteEnabled);
        QFETCH(bool, buttons);
        QFETCH(bool, refine);
        // Written before the row is made, so the row starts out with the value under test.
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, tasteEnabled);
        Desktop desktop;
        QQuickWindow window;
        auto row = makeRow(desktop, window,
            { { u"live"_s, live }, { u"hasGeneratedImage"_s, image }, { u"isLastTurn"_s, last },
                { u"thinkingSeconds"_s, 3.44 } });
        QVERIFY(row);
        window.show();

        QQuickItem *group = child(row.get(), "answerButtons");
        // The group is hidden through its opacity, not its visible flag, so it can still take up
        // space while an answer streams.
        QCOMPARE(group->opacity(), buttons ? 1.0 : 0.0);
        QCOMPARE(group->isEnabled(), buttons); // a streaming answer's buttons ignore clicks
        QCOMPARE(child(row.get(), "refineMenu")->isVisible(), refine);
        // Checked only where buttons are expected; for a streaming answer either visibility
        // passes.
        QVERIFY(child(row.get(), "copyButton")->isVisible() || !buttons);
        QCOMPARE(child(row.get(), "timingLabel")->isVisible(), !live);
        QVERIFY(row->implicitHeight() >= 24); // kept while streaming too
    }

    void buttonsActThroughTheirModels()
    {
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
        Desktop desktop;
        QQuickWindow window;
        auto row = makeRow(desktop, window, {});
        QVERIFY(row);
        window.show();
        QQuickItem *insert = child(row.get(), "insertButton");
        QVERIFY(!insert->isVisible()); // no remembered field

        desktop.rememberField();
        // The button reacts to the inserter's change, so the check polls instead of expecting the
        // new state at once.
        QTRY_VERIFY(insert->isVisible());
        QCOMPARE(insert->property("tooltip").toString(), u"Insert into the field you were typing in Mail"_s);

        QQuickItem *copy = child(row.get(), "copyButton");
        // Emits the button's signal directly, so the test needs neither mouse events nor an
        // exposed window.
        QVERIFY(QMetaObject::invokeMethod(copy, "clicked"));
        QVERIFY(desktop.copy.copied());
        QCOMPARE(copy->property("text").toString(), u"Copied"_s);
        const QList<PasteboardItem> copied { { { u"text/plain"_s, "**Done**" } } };
        QCOMPARE(desktop.pasteboard.items, copied); // the display text as it stands
        // The confirmation runs on the manual clock, so moving it on by the full time ends
        // "Copied" without a real wait.
        desktop.clock.advance(CopyButtonModel::confirmation);
        QTRY_COMPARE(copy->property("text").toString(), u"Copy"_s);
    }

    void refineMenuOffersThreeKinds()
    {
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
        Desktop desktop;
        QQuickWindow window;
        auto row = makeRow(desktop, window, { { u"isLastTurn"_s, true } });
        QVERIFY(row);
        window.show();
        // The old string form of the signal is needed because the row is known here only as a
        // QQuickItem, which has no C++ member for it.
        QSignalSpy refine(row.get(), SIGNAL(refine(int)));
        // Looked up as a QObject, since child() would find only visual items.
        QObject *menu = row->findChild<QObject *>(u"refineItems"_s);
        QVERIFY(menu);
        const QVariantList rows = menu->property("rows").toList();
        QCOMPARE(rows.size(), 3);
        QStringList titles;
        for (int i = 0; i < 3; ++i) {
            titles << rows.at(i).toMap().value(u"label"_s).toString();
            QVERIFY(QMetaObject::invokeMethod(menu, "trigger", Q_ARG(int, i)));
        }
        QCOMPARE(titles, QStringList({ u"Simpler"_s, u"Shorter"_s, u"More detail"_s }));
        QCOMPARE(refine.count(), 3);
        // The signal carries the kind as an int, and the kinds arrive in the order in which the
        // rows were triggered.
        QCOMPARE(refine.at(0).at(0).toInt(), int(TasteFeedbackLogic::Kind::simpler));
        QCOMPARE(refine.at(1).at(0).toInt(), int(TasteFeedbackLogic::Kind::shorter));
        QCOMPARE(refine.at(2).at(0).toInt(), int(TasteFeedbackLogic::Kind::longer));
    }

    void timingLabelGivesWayInNarrowPanels()
    {
        Desktop desktop;
        QQuickWindow window;
        auto row = makeRow(desktop, window,
            { { u"thinkingSeconds"_s, 3.44 }, { u"answerSeconds"_s, 125.7 }, { u"modelName"_s, u"Sonnet"_s } });
        QVERIFY(row);
        window.show();
        QQuickItem *timing = child(row.get(), "timingLabel");
        QQuickItem *group = child(row.get(), "answerButtons");
        const auto shown = [&] { return timing->property("shownText").toString(); };
        QTRY_COMPARE(shown(), u"Thought for 3.4s · answered in 2m 5s"_s);

        // Read once while the row is wide, then used to work out the two narrower widths.
        const double compact = timing->property("compactWidth").toDouble();
        // Beside the buttons and a further 8 this leaves the compact text its own width and 2 to
        // spare, too little for the full sentence. The second width leaves only half the compact
        // text's width, so the label shows nothing at all, not a cut-off text.
        row->setWidth(group->width() + 8 + compact + 2);
        QTRY_COMPARE(shown(), u"3.4s · 2m 5s"_s);
        row->setWidth(group->width() + 8 + compact / 2);
        QTRY_COMPARE(shown(), QString());
    }
};

QTEST_MAIN(AnswerActionRowTest)
#include "answeractionrowtest.moc"
