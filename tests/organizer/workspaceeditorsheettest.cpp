// The workspace editor as it shows over the card, offscreen on a store of real sealed files: its fields
// read light on the dark sheet, and a name typed and a box ticked reach the store only with Save.
#include "organizer/WorkspaceStore.h"
#include "organizer/ui/WorkspaceCardModel.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"
#include "support/ScreenLight.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <openssl/rand.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Makes a new random key on every call, so a store's seal and open functions must share the result
// of one call. RAND_bytes fills the whole array, which is why it may start uninitialized.
AtRestKey editorSheetKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

} // namespace

// QtTest runs init() before and cleanup() after each test slot, so every test starts from a new
// directory, store, model and window. The tests act through mouse and keyboard events and then
// compare the model's draft with the store.
class WorkspaceEditorSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // These members are declared in order of dependence: the store's file lies in the directory,
    // the model works on store and settings, and the scene lives in the engine.
    std::unique_ptr<WorkspaceStore> m_store;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<WorkspaceCardModel> m_model;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_scene;
    QUuid m_work;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_scene.get()); }
    // Searches visible items alone and returns null when there is none, so a polling check can
    // call it before the sheet has built its fields. The scene's root must be a window.
    QQuickItem *named(const QString &name) const
    {
        const QList<QQuickItem *> found
            = QuickTesting::itemsNamed(window()->contentItem(), name, QuickTesting::Visibility::VisibleOnly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A negative x stands for "no point given" and selects the item's centre. The point is in the
    // item's own coordinates and is mapped to the scene, because the mouse event is sent to the
    // window.
    void click(QQuickItem *item, QPointF at = QPointF(-1, -1))
    {
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(window(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const AtRestKey key = editorSheetKey();
        WorkspaceStore::Services services;
        // Both closures copy the same key, so what one seals the other can open. The last function
        // reports the keyring as available, so loading is not put off.
        services.file = WorkspaceStore::sealedFile(
            m_dir->filePath(u"workspaces.dat"_s), [key](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t, key); },
            [key](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, key); }, [] { return true; });
        m_store = std::make_unique<WorkspaceStore>(std::move(services));
        // The new directory holds no file yet, so loading fills the store with the seeded
        // workspaces, "Work" among them.
        QCoro::waitFor(settle(m_store->ensureLoaded())).value();
        const std::optional<Workspace> work = m_store->workspace(u"Work"_s);
        QVERIFY(work);
        // The save test ticks the default box for this workspace. If it were the default already,
        // the tick would prove nothing.
        QVERIFY(!work->isDefault);
        m_work = work->id;
        m_settings = std::make_unique<Settings>(m_dir->filePath(u"settings.ini"_s));
        m_model = std::make_unique<WorkspaceCardModel>(*m_store, *m_settings);

        m_engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*m_engine);
        QQmlComponent component(m_engine.get());
        // The alias on the window makes the nested sheet reachable from C++ through
        // property("sheet").
        component.setData("import QtQuick\nimport Quorvel\n"
                          "Window { width: 640; height: 700; color: \"#1c1d22\"\n"
                          "    property alias sheet: sheet\n    WorkspaceEditorSheet { id: sheet } }",
            QUrl(u"qrc:/qt/qml/Quorvel/workspaceeditorcheck.qml"_s));
        m_scene.reset(component.create());
        QVERIFY2(m_scene, qPrintable(component.errorString()));
        // The sheet needs its model before edit() is called below, since it shows what the model
        // has open for editing.
        m_scene->property("sheet").value<QObject *>()->setProperty("model", QVariant::fromValue<QObject *>(m_model.get()));
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        m_model->edit(JsonCoding::uuidText(m_work));
        // The field is built and laid out after edit() returns. Waiting for a height keeps the
        // tests from clicking or measuring an item of size zero.
        QTRY_VERIFY(named(u"nameField"_s) && named(u"nameField"_s)->height() > 0);
    }
    // Tears down users before what they use: the scene before its engine, the model before store
    // and settings, and the directory last. Without these resets, init() would replace the
    // directory first while the previous test's objects still used it.
    void cleanup()
    {
        m_scene.reset();
        m_engine.reset();
        m_model.reset();
        m_settings.reset();
        m_store.reset();
        m_dir.reset();
    }

    // The desktop style drew the fields as white boxes, and their light text vanished on them.
    void theFieldsReadOnTheDarkSheet()
    {
        QQuickItem *field = named(u"nameField"_s);
        QCOMPARE(field->property("text").toString(), u"Work"_s);
        QTest::qWait(400); // the sheet's opening
        const QRectF area = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        const QuickTesting::Light light = QuickTesting::lightOf(window()->grabWindow(), area);
        // The two limits work as a pair. Light text on a white box passes the first but fails the
        // mean, and dark text on a dark field passes the mean but fails the first.
        QVERIFY2(light.brightest > 170, qPrintable(u"brightest "_s + QString::number(light.brightest)));
        QVERIFY2(light.mean < 90, qPrintable(u"mean "_s + QString::number(light.mean)));
    }

    void aTypedNameAndATickedBoxAreSavedOnlyWithSave()
    {
        QQuickItem *field = named(u"nameField"_s);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Selects the existing text so that the typed letters replace "Work" instead of being
        // inserted into it.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        for (const char letter : QByteArrayLiteral("Office"))
            QTest::keyClick(window(), letter);
        // Typing changes the model's draft at once. The store is compared separately below and
        // must still hold the old name.
        QTRY_COMPARE(m_model->editor().value(u"name"_s).toString(), u"Office"_s);
        QQuickItem *makeDefault = nullptr;
        for (QQuickItem *box : QuickTesting::itemsNamed(window()->contentItem(), QString(),
                 QuickTesting::Visibility::VisibleOnly)) {
            // The check box is found by its class and label. Matching the class by name avoids the
            // need for Qt's private header.
            if (box->inherits("QQuickCheckBox") && box->property("text").toString() == u"Make this the default workspace"_s)
                makeDefault = box;
        }
        QVERIFY(makeDefault);
        // Clicks near the left edge, on the box itself, since the item can be much wider than its
        // box and label.
        click(makeDefault, QPointF(10, makeDefault->height() / 2));
        QTRY_VERIFY(makeDefault->property("checked").toBool());
        // Nothing reaches the store before Save.
        QCOMPARE(m_store->workspace(m_work)->name, u"Work"_s);
        click(named(u"saveButton"_s));
        QTRY_COMPARE(m_store->workspace(m_work)->name, u"Office"_s);
        QVERIFY(m_store->workspace(m_work)->isDefault);
        QTRY_VERIFY(!m_model->editorOpen());
    }

    // A rule's drop-down changes its own rule, whatever the index of the choice.
    void aRuleDropDownChangesItsOwnRule()
    {
        // Reads the rules' fields from the draft anew on every call, so the same lambda serves the
        // check before the change and the polling after it.
        const auto fields = [this] {
            QStringList shown;
            for (const QVariant &rule : m_model->editor().value(u"rules"_s).toList())
                shown.append(rule.toMap().value(u"field"_s).toString());
            return shown;
        };
        QCOMPARE(fields(), (QStringList { u"app"_s, u"app"_s, u"category"_s }));
        QQuickItem *first = nullptr;
        for (QQuickItem *item : QuickTesting::itemsNamed(window()->contentItem(), QString(),
                 QuickTesting::Visibility::VisibleOnly)) {
            if (!first && item->inherits("QQuickComboBox"))
                first = item;
        }
        QVERIFY(first);
        // Confirms that the first combo box found is the field choice of the first rule, whose
        // field is "app".
        QCOMPARE(first->property("displayText").toString(), u"App"_s);
        first->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Space);
        auto *popup = first->property("popup").value<QObject *>();
        // The keys that follow are meant for the open list. Sent earlier, they would reach the
        // closed box instead.
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(window(), Qt::Key_Down);
        QTest::keyClick(window(), Qt::Key_Return);
        // One step down from "App" is the domain. The second rule also began as "app", so a change
        // applied to the wrong rule or to both would show here.
        QTRY_COMPARE(fields(), (QStringList { u"domain"_s, u"app"_s, u"category"_s }));
    }
};

// The window needs a GUI application, which the guiless main of the other organizer tests does not
// create.
QTEST_MAIN(WorkspaceEditorSheetTest)
#include "workspaceeditorsheettest.moc"
