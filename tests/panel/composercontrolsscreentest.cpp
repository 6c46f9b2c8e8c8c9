// The composer's controls on the root screen, drawn offscreen: the sources chip and its icon
// stack, the expanded composer opened by Expand and closed by Escape with the query kept, the
// toolbar's hover label, and the multi-line form editor (line breaks, focus tokens, equal text).
// test-env: display
#include "RootScreenScene.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/ComposerControls.h"
#include "support/QuickItems.h"

#include <QQmlComponent>
#include <QScopeGuard>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace QuickTesting;

namespace {

// The lambda captures this, so a Fixture must stay where it was built and must not be copied.
// Tests declare it before the scene, which is given a pointer to the model; locals are destroyed
// in reverse, so the model outlives the scene.
struct Fixture {
    SpotlightViewModel model { SpotlightViewModel::Environment::standard() };
    QStringList sent;
    Fixture()
    {
        model.setInterceptors({ [this](SpotlightViewModel &vm) {
            sent << vm.query();
            return true;
        } });
    }
};

// Takes the first match, or null when nothing matches, because value(0) on an empty list gives a
// default pointer. That lets callers poll it inside QTRY_VERIFY until the item turns up. The
// default visibility also finds hidden items, so a test can hold an item before it is shown.
QQuickItem *itemNamed(QQuickItem *root, const QString &name, Visibility visibility = Visibility::Any)
{
    return itemsNamed(root, name, visibility).value(0);
}

// Reads the controls from the QML root's "controls" property. The cast gives null if the property
// is missing or holds another type.
ComposerControls *controlsOf(const RootScreenScene &scene)
{
    return qobject_cast<ComposerControls *>(scene.root->property("controls").value<QObject *>());
}

} // namespace

// The scene tests each build their own Fixture and scene, so no query carries over from one to the
// next. State that settles through layout, animation or focus is polled with the QTRY macros;
// plain checks are for what must already hold at that point.
class ComposerControlsScreenTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first, since the settings path below is built inside this directory. The
        // directory is a member so that the file's place lasts for the whole run.
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void theSourcesChipStacksThreeIcons()
    {
        // QML runtime warnings name their source by URL, so a binding error in a loaded component
        // fails the test instead of only being logged. It has to be set before the scene is
        // created to catch warnings from loading.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        // Four sources against three icon places: the fourth goes into the count, 4 - 3 = 1, shown
        // as "+1". Slack is named second in the query yet is the one left out, which shows that
        // the order typed does not decide.
        f.model.setQuery(u"ask @gmail @slack @todos @notion about it"_s);
        QTRY_VERIFY(itemNamed(scene.root.get(), u"sourcesChip"_s, Visibility::VisibleOnly));
        QQuickItem *chip = itemNamed(scene.root.get(), u"sourcesChip"_s);
        // It comes in and settles fully drawn.
        QTRY_COMPARE(chip->opacity(), 1.0);
        QTRY_COMPARE(chip->scale(), 1.0);
        // Drawn in case order: Gmail, To-dos, Notion; Slack is the "+1".
        QCOMPARE(itemsNamed(chip, u"sourceIcon-notion"_s).size(), 1);
        QCOMPARE(itemsNamed(chip, u"sourceIcon-slack"_s).size(), 0);
        const QVariantMap look = controlsOf(scene)->sourcesChip();
        QCOMPARE(look.value(u"count"_s).toString(), u"+1"_s);
        // The first source lies on top of the second.
        QVERIFY(itemNamed(chip, u"sourceIcon-gmail"_s)->z() > itemNamed(chip, u"sourceIcon-todos"_s)->z());
    }

    // Chips in front of the field take what the field can spare: with a long project name and
    // sources beside it, the field keeps its minimum width and the chips stay inside the bar.
    void chipsLeaveTheFieldItsWidth_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("project alone") << QString();
        QTest::newRow("project and sources") << u"ask @gmail @slack @todos about it"_s;
    }
    void chipsLeaveTheFieldItsWidth()
    {
        QFETCH(QString, query);
        // The ports are set through the class, not an instance, so they are in place before the
        // scene exists and would otherwise leak into later tests.
        ComposerControls::setDefaultProjectPorts(
            [] { return u"Quarterly planning for the northern distribution centres"_s; }, [] {});
        // Runs on an early return from a failed QVERIFY too. As it is declared before the fixture
        // and the scene, it resets the ports only after both are gone.
        const auto reset = qScopeGuard([] { ComposerControls::setDefaultProjectPorts({}, {}); });
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        // The "project alone" row has an empty query, so no sources chip is expected and waiting
        // for one would time out.
        if (!query.isEmpty()) {
            f.model.setQuery(query);
            QTRY_VERIFY(itemNamed(scene.root.get(), u"sourcesChip"_s, Visibility::VisibleOnly));
        }
        QTRY_VERIFY(itemNamed(scene.root.get(), u"projectChip"_s, Visibility::VisibleOnly));
        QQuickItem *field = itemNamed(scene.root.get(), u"searchField"_s, Visibility::VisibleOnly);
        QQuickItem *chips = itemNamed(scene.root.get(), u"composerChips"_s, Visibility::VisibleOnly);
        QVERIFY(field && chips);
        QTRY_VERIFY2(field->width() >= 160, qPrintable(u"the field is %1 px wide"_s.arg(field->width())));
        // Both rectangles are mapped to scene coordinates because the items may have different
        // parents, and their own x values could not be compared.
        const QRectF chipsArea = chips->mapRectToScene(QRectF(0, 0, chips->width(), chips->height()));
        const QRectF fieldArea = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        QVERIFY2(chipsArea.right() <= fieldArea.left(), "the chips run under the field");
        for (QQuickItem *chip : chips->childItems()) {
            if (!chip->isVisible())
                continue;
            const QRectF area = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            // The half pixel allows for fractional layout positions: with the room ending at 300,
            // a chip ending at 300.4 passes and one ending at 301 fails.
            QVERIFY2(chipsArea.contains(area) || area.right() <= chipsArea.right() + 0.5,
                qPrintable(u"%1 runs out of the chips' room"_s.arg(chip->objectName())));
        }
    }

    void theChooserAndThePaletteNameTheirRows()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        // Gathers the text of the visible items with this name. No match gives an empty list, so
        // the comparisons can poll until the rows appear.
        const auto texts = [&](const QString &name) {
            QStringList found;
            for (QQuickItem *item : itemsNamed(scene.root.get(), name, Visibility::VisibleOnly))
                found << item->property("text").toString();
            return found;
        };
        f.model.setQuery(u"ask @g"_s);
        QTRY_COMPARE(texts(u"suggestionHeaderTitle"_s), QStringList { u"Bring in context"_s });
        QTRY_COMPARE(texts(u"suggestionHeaderSubtitle"_s), QStringList { u"2 matches for @g"_s });
        QCOMPARE(texts(u"suggestionTitle"_s), (QStringList { u"@gmail"_s, u"@granola"_s }));
        QVERIFY(itemsNamed(scene.root.get(), u"paletteBadge"_s, Visibility::VisibleOnly).isEmpty());

        f.model.setQuery(u"/reasoning "_s);
        QTRY_COMPARE(texts(u"suggestionHeaderTitle"_s), QStringList { u"Command palette"_s });
        // Waiting for the heading lets the palette's rows replace the chooser's before the badges
        // are read once, without a retry.
        QTRY_COMPARE(itemsNamed(scene.root.get(), u"paletteGroupHeading"_s, Visibility::VisibleOnly).size(), 1);
        QStringList badges = texts(u"paletteBadgeText"_s);
        // One badge per choice: the effort in use reads CURRENT and the other three read EFFORT, 1
        // + 3 = 4.
        QCOMPARE(badges.size(), 4);
        QCOMPARE(badges.count(u"CURRENT"_s), 1);
        QCOMPARE(badges.count(u"EFFORT"_s), 3);
    }

    // The palette opens as the panel grows around its list: the first row and its group heading
    // are whole at the top once it has settled, not scrolled under the header.
    void thePaletteOpensAtItsFirstRow()
    {
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        f.model.setQuery(u"/"_s);
        QTRY_VERIFY(itemNamed(scene.root.get(), u"suggestionList"_s, Visibility::VisibleOnly));
        QQuickItem *list = itemNamed(scene.root.get(), u"suggestionList"_s);
        qreal height = -1;
        // Waits until two polls in a row see the same height. exchange stores the new height and
        // returns the one from the poll before: for 120, 180, 180 it compares -1 with 120, then
        // 120 with 180, then 180 with 180 and passes. Heights up to 100 are not stored, as the
        // first condition stops the evaluation.
        QTRY_VERIFY(list->height() > 100 && std::exchange(height, list->height()) == list->height());
        // Two equal polls can also fall within a pause in the growth, so the list gets further
        // time in which a late scroll would show.
        QTest::qWait(300);
        // A list view's content need not start at 0, so the top is where contentY equals originY.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QVERIFY(itemsNamed(scene.root.get(), u"paletteGroupHeading"_s, Visibility::VisibleOnly).size() >= 1);
    }

    void expandOpensTheComposerAndEscapeKeepsTheQuery()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show(true));
        f.model.setQuery(u"a longer request"_s);
        ComposerControls *controls = controlsOf(scene);
        QVERIFY(controls);
        controls->expand();
        QTRY_VERIFY(itemNamed(scene.root.get(), u"expandedComposerCard"_s, Visibility::VisibleOnly));
        QQuickItem *field = itemNamed(scene.root.get(), u"expandedComposerField"_s);
        QCOMPARE(field->property("text").toString(), u"a longer request"_s);
        // Key events go to the item with active focus, so Escape must not be sent before the field
        // has it.
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QVERIFY(!controls->isExpandedComposing());
        QCOMPARE(f.model.query(), u"a longer request"_s);
        QTRY_VERIFY(itemNamed(scene.root.get(), u"searchField"_s)->hasActiveFocus());
        // The interceptor records each query handed to it, so an empty list shows that neither
        // expanding nor Escape sent the text.
        QVERIFY(f.sent.isEmpty());
    }

    void hoveringAToolShowsItsLabelAfterTheDelay()
    {
        Fixture f;
        RootScreenScene scene;
        QVERIFY2(scene.create(&f.model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QVERIFY(scene.show());
        QQuickItem *web = itemNamed(scene.root.get(), u"toolWebButton"_s, Visibility::VisibleOnly);
        QVERIFY(web);
        const QPointF centre = web->mapToScene(QPointF(web->width() / 2, web->height() / 2));
        QTest::mouseMove(&scene.window, centre.toPoint());
        // Looked up without asking for visibility, since the label may still be hidden during the
        // delay; the next wait watches this same item.
        QQuickItem *label = itemNamed(scene.root.get(), u"toolLabel"_s);
        QVERIFY(label);
        QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), 3000);
        QCOMPARE(controlsOf(scene)->toolLabelsObject()->property("title").toString(), u"Web"_s);
        // Its bottom edge sits 7 above the button.
        const QPointF buttonTop = web->mapToItem(scene.root.get(), QPointF(0, 0));
        const QPointF labelBottom = label->mapToItem(scene.root.get(), QPointF(0, label->height()));
        QCOMPARE(qRound(buttonTop.y() - labelBottom.y()), 7);

        // It goes with a fade alone: no shrinking while it is still seen.
        QTRY_COMPARE(label->opacity(), 1.0);
        // Moves the pointer to the window's corner, off the button, which starts the fade. The
        // label was at full opacity before this, so any value below 1 from here on belongs to the
        // fade out.
        QTest::mouseMove(&scene.window, QPoint(2, 2));
        QList<qreal> scalesWhileFading;
        QElapsedTimer waited;
        waited.start();
        // Samples about every 5 ms until the label is gone. The time limit keeps a label that
        // never fades from hanging the test; the opacity check after the loop then fails.
        while (label->opacity() > 0 && waited.elapsed() < 3000) {
            // Samples at full opacity come from before the fade begins and are left out.
            if (label->opacity() < 1)
                scalesWhileFading << label->scale();
            QTest::qWait(5);
        }
        QCOMPARE(label->opacity(), 0.0);
        for (const qreal scale : std::as_const(scalesWhileFading))
            QCOMPARE(scale, 1.0);
    }

    void theMultilineEditorBreaksLinesAndFocusesOncePerToken()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        // The onEdited handler writes each edit back into text, as a bound owner would, so every
        // keystroke also exercises setting the editor to the text it already has.
        component.setData("import QtQuick\nimport Quorvel\nItem { width: 300; height: 200\n"
                          "  property alias editor: editor\n"
                          "  MultilineTextEditor { id: editor; anchors.fill: parent; placeholder: \"Notes\"; lineSpacing: 6\n"
                          "    onEdited: (t) => text = t }\n}\n",
            QUrl());
        // The caller owns what create() returns. setParentItem below sets only the visual parent,
        // so the pointer keeps ownership. The window is declared later and is therefore destroyed
        // first.
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(300, 200);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *editor = root->property("editor").value<QQuickItem *>();
        QQuickItem *area = itemNamed(root.get(), u"multilineTextArea"_s);
        QVERIFY(editor && area);
        QQuickItem *placeholder = itemNamed(root.get(), u"multilinePlaceholder"_s);
        QVERIFY(placeholder->isVisible());
        QVERIFY(!area->hasActiveFocus()); // token 0 asks for nothing

        window.requestActivate();
        // The change from 0 to 1 is the request for focus. The window is activated first so that
        // the text area can receive the keys that follow.
        editor->setProperty("focusToken", 1);
        QTRY_VERIFY(area->hasActiveFocus());
        QTest::keyClick(&window, 'a');
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, 'b');
        QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&window, 'c');
        QCOMPARE(editor->property("text").toString(), u"a\nb\nc"_s);
        QVERIFY(!placeholder->isVisible());
        // Every paragraph, typed ones too, keeps the line spacing (Shift+Return breaks the line
        // inside its paragraph).
        QTextDocument *document = area->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        // The text has three lines but two paragraphs: Return starts a new block, giving "a" and
        // "b", while Shift+Return puts "c" on a new line inside the second block. Both kinds of
        // break read as "\n" in the text property.
        QCOMPARE(document->blockCount(), 2);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.blockFormat().lineHeight(), 6.0);

        // The same text from outside keeps the selection; another text replaces it all.
        QMetaObject::invokeMethod(area, "select", Q_ARG(int, 0), Q_ARG(int, 1));
        // Replacing the document's content would drop the selection, so the "a" still selected
        // afterwards shows that equal text is left alone.
        editor->setProperty("text", u"a\nb\nc"_s);
        QCOMPARE(area->property("selectedText").toString(), u"a"_s);
        editor->setProperty("text", QString());
        QVERIFY(placeholder->isVisible());

        // The same token again does not take the focus back.
        area->setFocus(false);
        // Moves the focus to another item first, so that the final check can only fail if the
        // repeated token pulls it back.
        root->forceActiveFocus();
        editor->setProperty("focusToken", 1);
        // Lets queued work run, so a focus request that was merely deferred would also be caught.
        QCoreApplication::processEvents();
        QVERIFY(!area->hasActiveFocus());
    }
};

QTEST_MAIN(ComposerControlsScreenTest)
#include "composercontrolsscreentest.moc"
