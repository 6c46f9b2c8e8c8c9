// The to-do dock's control kit and glyph rules: the palette, the pill, tab and round-button looks
// by state and accent, row chrome and disclosure, counts, initials and the glyph choices; and the
// kit's views offscreen (group dividers, title counts, pill cuts, empty-panel action).
#include "docks/EdgeDockAccent.h"
#include "docks/todos/TodoDockKit.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace TodoDockKit;
using LinearClientLogic::Priority;

namespace {

// Gives alpha in thousandths, not hundredths: an alpha of 0.085 comes back as 85. Rounding absorbs
// the small error left by the color's stored precision, so the tests can compare whole numbers.
int percent(const QColor &color)
{
    return qRound(color.alphaF() * 1000);
}

/// Inline QML of the module, shown in a window.
struct KitScene {
    // The member order matters. Members are destroyed in reverse, so the root item goes before the
    // window that shows it and the engine that made it. The root needs its own owner because
    // setParentItem sets only the visual parent.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;

    // Returns false in two cases: the QML gave no QQuickItem, or the window was not exposed in
    // time. Only the first leaves a useful text in error, since a scene that loads and is then
    // never exposed has no component errors.
    bool create(const QByteArray &qml)
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        // The two imports are put in front of the caller's QML, so line numbers in error texts are
        // two higher than in the string passed in.
        component.setData("import QtQuick\nimport Quorvel\n" + qml, QUrl(u"qrc:/kitscene.qml"_s));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        // Copied before the null check, because the component is a local and its error text is
        // gone once create returns.
        error = component.errorString();
        if (!root)
            return false;
        window.resize(360, 400);
        root->setParentItem(window.contentItem());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

} // namespace

// QTest runs the private slots in order and calls a slot once for each row of the matching _data
// slot. Apart from viewsOffscreen, the tests call plain functions of the kit and need no scene.
class TodoKitTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Settings move to a file in the temporary directory before any test runs, so neither a stored
    // accent of the user nor a write from here can cross over. The directory is checked first
    // because the path is built from it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }
    // Runs after each test function and drops the accent key, so that the absent-key color checked
    // in viewsOffscreen does not depend on what ran earlier.
    void cleanup() { Settings::shared().remove(SettingsKeys::edgeDockAccent); }

    void palette()
    {
        using namespace TodoDockKitPalette;
        const QList<std::pair<QColor, int>> expected { { emptyTitle(), 930 }, { groupTitle(), 860 },
            { pillInk(), 740 }, { emptyMessage(), 480 }, { stateMuted(), 420 }, { faint(), 320 },
            { pillHoverFill(), 120 }, { pillBorder(), 85 }, { groupBorder(), 80 }, { pillFill(), 65 },
            { rowDivider(), 65 }, { rowHover(), 50 }, { groupFill(), 45 }, { rowOpen(), 35 } };
        // Each palette entry must be pure white and differ only in alpha. The mask removes the
        // alpha byte that rgb() carries, and the alpha is then checked by itself in thousandths.
        for (const auto &[color, alpha] : expected) {
            QCOMPARE(color.rgb() & 0xffffff, 0xffffffu);
            QCOMPARE(percent(color), alpha);
        }
    }

    // Ink and fill are alphas in thousandths. Roles are stored as int so that the column needs no
    // metatype of its own, and are cast back in the test.
    void pillButtonLooks_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("ink");
        QTest::addColumn<int>("fill");
        QTest::addColumn<bool>("semibold");
        QTest::newRow("normal at rest") << int(PillRole::normal) << false << true << 740 << 65 << false;
        QTest::newRow("normal hovered") << int(PillRole::normal) << true << true << 920 << 120 << false;
        // Hovering is true here, yet the expected values are those of the row at rest (740 and 65,
        // not 920 and 120): the disabled state cancels the hover. The disabled destructive row
        // checks the same with 120 instead of 200.
        QTest::newRow("disabled never hovers") << int(PillRole::normal) << true << false << 740 << 65 << false;
        QTest::newRow("primary at rest") << int(PillRole::primary) << false << true << 860 << 900 << true;
        QTest::newRow("primary hovered") << int(PillRole::primary) << true << true << 860 << 1000 << true;
        QTest::newRow("destructive at rest") << int(PillRole::destructive) << false << true << 1000 << 120 << false;
        QTest::newRow("destructive hovered") << int(PillRole::destructive) << true << true << 1000 << 200 << false;
        QTest::newRow("destructive disabled") << int(PillRole::destructive) << true << false << 1000 << 120 << false;
    }
    void pillButtonLooks()
    {
        QFETCH(int, role);
        QFETCH(bool, hovering);
        QFETCH(bool, enabled);
        QFETCH(int, ink);
        QFETCH(int, fill);
        QFETCH(bool, semibold);
        // The accent is passed in, not read from the settings, so these rows hold whatever accent
        // is stored.
        const PillLook look = pillButton(PillRole(role), hovering, enabled, QColor(u"#7ca9f0"_s));
        QCOMPARE(percent(look.ink), ink);
        QCOMPARE(percent(look.fill), fill);
        QCOMPARE(look.semibold, semibold);
        // Only the normal role draws a border, at the alpha the palette gives pillBorder. The
        // other two must have a fully transparent stroke.
        if (PillRole(role) == PillRole::normal)
            QCOMPARE(percent(look.stroke), 85);
        else
            QCOMPARE(look.stroke.alpha(), 0);
        // name() leaves out the alpha, so the hue is compared here apart from the alphas above.
        // The destructive ink keeps its own red whatever the accent is, while the primary role
        // uses the accent as its fill.
        if (PillRole(role) == PillRole::destructive)
            QCOMPARE(look.ink.name(), u"#ec8276"_s);
        if (PillRole(role) == PillRole::primary)
            QCOMPARE(look.fill.name(), u"#7ca9f0"_s);
    }

    // The first argument of filterTab is the selected state, the second the hover. A selected tab
    // has a stroke and a semibold label. An unselected one has no fill at rest, and hovering adds
    // a fill of 65 but still no stroke.
    void tabsAndRoundButton()
    {
        QCOMPARE(percent(filterTab(true, false).ink), 950);
        QCOMPARE(percent(filterTab(true, true).fill), 150);
        QCOMPARE(percent(filterTab(true, false).stroke), 160);
        QVERIFY(filterTab(true, false).semibold);
        QCOMPARE(percent(filterTab(false, false).ink), 520);
        QCOMPARE(filterTab(false, false).fill.alpha(), 0);
        QCOMPARE(percent(filterTab(false, true).ink), 800);
        QCOMPARE(percent(filterTab(false, true).fill), 65);
        QCOMPARE(filterTab(false, true).stroke.alpha(), 0);
        QCOMPARE(percent(roundButton(false).fill), 80);
        QCOMPARE(percent(roundButton(true).fill), 150);
        QCOMPARE(percent(roundButton(true).ink), 950);
        QCOMPARE(percent(pillMenu(true).ink), 920);
        QCOMPARE(percent(pillMenu(false).fill), 65);
    }

    // Hover wins over open: with both flags set the fill is 50, the palette's rowHover, and not
    // 35, its rowOpen. For the disclosure either flag alone is enough to show it fully.
    void rowChromeAndDisclosure()
    {
        QCOMPARE(percent(rowChromeFill(true, true)), 50);
        QCOMPARE(percent(rowChromeFill(true, false)), 50);
        QCOMPARE(percent(rowChromeFill(false, true)), 35);
        QCOMPARE(rowChromeFill(false, false).alpha(), 0);
        QCOMPARE(disclosureOpacity(false, false), 0.0);
        QCOMPARE(disclosureOpacity(false, true), 1.0);
        QCOMPARE(disclosureOpacity(true, false), 1.0);
        QVERIFY(!showsCount(std::nullopt));
        QVERIFY(!showsCount(0));
        QVERIFY(!showsCount(-3));
        QVERIFY(showsCount(12));
    }

    // Takes the first letter of the first two words, in upper case. Runs of spaces count as one
    // break, so "  grace   hopper  " gives GH, and a third word is ignored.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letters");
        QTest::newRow("two words") << u"ada lovelace"_s << u"AL"_s;
        QTest::newRow("extra spaces") << u"  grace   hopper  "_s << u"GH"_s;
        QTest::newRow("three words") << u"jean luc picard"_s << u"JL"_s;
        QTest::newRow("one word") << u"linus"_s << u"L"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only spaces") << u"   "_s << QString();
        // This letter takes two UTF-16 units. Taking one QChar per word would leave half a
        // surrogate pair, so the whole character must come through.
        QTest::newRow("outside the basic plane") << u"\U0001D49C bc"_s << u"\U0001D49CB"_s;
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, letters);
        // The qualifier is needed: inside the class, plain initials would find this test slot and
        // not the kit's function.
        QCOMPARE(TodoDockKit::initials(name), letters);
    }

    void linearGlyphs_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<int>("glyph");
        // An invalid QVariant stands for an absent state type and becomes nullopt in the test.
        // Matching ignores case but needs the whole word: "unstarted" contains "started" and must
        // still give the plain glyph.
        QTest::newRow("nothing") << QVariant() << int(LinearGlyph::plain);
        QTest::newRow("COMPLETED") << QVariant(u"COMPLETED"_s) << int(LinearGlyph::completed);
        QTest::newRow("Started") << QVariant(u"Started"_s) << int(LinearGlyph::started);
        QTest::newRow("backlog") << QVariant(u"backlog"_s) << int(LinearGlyph::backlog);
        QTest::newRow("canceled") << QVariant(u"canceled"_s) << int(LinearGlyph::canceled);
        QTest::newRow("unstarted") << QVariant(u"unstarted"_s) << int(LinearGlyph::plain);
        QTest::newRow("triage") << QVariant(u"triage"_s) << int(LinearGlyph::plain);
    }
    void linearGlyphs()
    {
        QFETCH(QVariant, type);
        QFETCH(int, glyph);
        const std::optional<QString> stateType = type.isValid() ? std::optional(type.toString()) : std::nullopt;
        QCOMPARE(int(linearGlyph(stateType)), glyph);
    }

    void priorityGlyphs_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("bars");
        const QList<double> none { 0, 0, 0 };
        // A raw value of -1 stands for no priority at all and is turned into nullopt before the
        // call. It must look the same as raw 0. From 2 to 4 the number of strong bars falls from
        // three to one, with the faint ones at 0.16.
        QTest::newRow("nothing") << -1 << int(PriorityGlyph::Kind::dashes) << none;
        QTest::newRow("none") << 0 << int(PriorityGlyph::Kind::dashes) << none;
        QTest::newRow("urgent") << 1 << int(PriorityGlyph::Kind::urgent) << none;
        QTest::newRow("high") << 2 << int(PriorityGlyph::Kind::bars) << QList<double> { 0.78, 0.78, 0.78 };
        QTest::newRow("medium") << 3 << int(PriorityGlyph::Kind::bars) << QList<double> { 0.78, 0.78, 0.16 };
        QTest::newRow("low") << 4 << int(PriorityGlyph::Kind::bars) << QList<double> { 0.78, 0.16, 0.16 };
    }
    void priorityGlyphs()
    {
        QFETCH(int, raw);
        QFETCH(int, kind);
        QFETCH(QList<double>, bars);
        const PriorityGlyph glyph = priorityGlyph(raw < 0 ? std::nullopt : LinearClientLogic::priorityFromRaw(raw));
        QCOMPARE(int(glyph.kind), kind);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((QList<double> { glyph.barOpacities[0], glyph.barOpacities[1], glyph.barOpacities[2] }), bars);
    }

    // The views: one group of three rows draws two dividers, one of one row none; a count of 0
    // is not shown, 12 is; a limited pill label is cut, a button's never; an empty panel without
    // a message puts its action right under the title; the glyphs follow the accent setting.
    void viewsOffscreen()
    {
        KitScene scene;
        const bool made = scene.create(R"(
Column {
    width: 340
    property alias three: three
    TodoDockGroup {
        id: three
        objectName: "three"
        width: 340
        header: TodoDockGroupTitle { title: "Notes"; symbol: "checklist"; count: 12 }
        Rectangle { width: 300; height: 30 }
        Rectangle { width: 300; height: 30 }
        Rectangle { width: 300; height: 30 }
    }
    TodoDockGroup {
        objectName: "one"
        width: 340
        header: TodoDockGroupTitle { title: "Finished"; mark: "GitHubLogo"; symbol: "checkmark.circle"; count: 0 }
        Rectangle { width: 300; height: 30 }
    }
    TodoDockPillMenu { objectName: "menu"; label: "a-very-long-organisation/with-a-longer-repository-name"; maxTextWidth: 120 }
    TodoDockPillButton { objectName: "button"; label: "a-very-long-organisation/with-a-longer-repository-name"; role: "primary" }
    TodoDockEmptyPanel { objectName: "empty"; symbol: "sparkles"; title: "Your desk is clear"; actionTitle: "Add a note"; hasAction: true }
    TodoDockLinearGlyph { objectName: "started"; stateType: "Started" }
    TodoDockPriorityGlyph { priority: 4 }
    TodoDockIssueGlyph { color: "white" }
    TodoDockInitials { objectName: "initials"; name: " grace  hopper " }
    TodoDockRoundButton { symbol: "plus"; help: "New note" }
    TodoDockFilterTab { title: "Linear"; mark: "LinearLogo"; selected: true }
    TodoDockDisclosure { isOpen: true }
    TodoDockDot {}
}
)");
        QVERIFY2(made, qPrintable(scene.error));
        QQuickItem *root = scene.root.get();
        // Gives the first item with that object name, or null when there is none.
        auto named = [root](const QString &name) {
            const QList<QQuickItem *> items = QuickTesting::itemsNamed(root, name);
            return items.isEmpty() ? nullptr : items.first();
        };
        // Polls while events are processed, since the dividers need not exist as soon as the
        // window is exposed. Three rows leave two gaps, hence two dividers.
        QTRY_COMPARE(QuickTesting::itemsNamed(named(u"three"_s), u"groupDivider"_s).size(), 2);
        QCOMPARE(QuickTesting::itemsNamed(named(u"one"_s), u"groupDivider"_s).size(), 0);
        QCOMPARE(QuickTesting::textsOf(named(u"three"_s), u"groupCount"_s, QuickTesting::Visibility::VisibleOnly),
            QStringList { u"12"_s });
        QVERIFY(QuickTesting::textsOf(named(u"one"_s), u"groupCount"_s, QuickTesting::Visibility::VisibleOnly).isEmpty());
        // Menu and button carry the same long label, so the width limit of 120 is what separates
        // them: the menu text is held at 120 and truncated, while the button text grows past it.
        QQuickItem *menuText = QuickTesting::itemsNamed(named(u"menu"_s), u"pillText"_s).first();
        QCOMPARE(menuText->width(), 120.0);
        QVERIFY(menuText->property("truncated").toBool());
        QQuickItem *buttonText = QuickTesting::itemsNamed(named(u"button"_s), u"pillText"_s).first();
        QVERIFY(!buttonText->property("truncated").toBool());
        QVERIFY(buttonText->width() > 120);
        QCOMPARE(QuickTesting::textsOf(named(u"initials"_s), u"initialsText"_s), QStringList { u"GH"_s });
        QQuickItem *empty = named(u"empty"_s);
        QVERIFY(!QuickTesting::itemsNamed(empty, u"emptyMessage"_s).first()->isVisible());
        QVERIFY(QuickTesting::itemsNamed(empty, u"emptyAction"_s).first()->isVisible());
        // The accent: amber when the key is absent.
        auto buttonFill = [&] {
            // Reads the fill out of the view's look value. The button has the primary role, whose
            // fill is the accent, and name() drops the alpha so only the hue is compared.
            return named(u"button"_s)->property("look").toMap().value(u"fill"_s).value<QColor>().name();
        };
        QCOMPARE(buttonFill(), u"#f0a268"_s);
    }
};

// Starts a GUI application, which the QQuickWindow in viewsOffscreen needs.
QTEST_MAIN(TodoKitTest)
#include "todokittest.moc"
