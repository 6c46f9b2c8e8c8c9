// The vault's cards offscreen over the real flows: the note review's edits reach the written note,
// and the folder removal's confirmation moves the folder.
// test-timeout: 120
#include "settings/ui/VaultSettingsCard.h"
#include "platform/ui/QmlEngineSetup.h"
#include "vault/notes/NoteCardLogic.h"
#include "vault/notes/NoteFlow.h"
#include "settings/ui/SettingsView.h"
#include "settings/ui/WordVectorsRow.h"
#include "vault/ui/VaultCards.h"

#include "NoteFixtures.h"

#include "support/QuickItems.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;
using NoteFixtures::TestVault;

/// A vault and the cards over a note under review, once review() has run.
struct NoteReview {
    // The order of these members matters: flows and vault must exist before notes is built from
    // them, and cards, which is given pointers to flows and notes, is destroyed before both.
    TestVault vault;
    ReviewFlows flows;
    NoteFlow notes { flows, portsOf(vault) };
    VaultCards cards;

    // Sets the services alone and leaves the other ports at their defaults. It is static because
    // it runs in a member initialiser, before the struct is complete.
    static NoteFlow::Ports portsOf(const TestVault &vault)
    {
        NoteFlow::Ports ports;
        ports.services = vault.services;
        return ports;
    }

    /// Shows the draft "Idea" with `body`, bound for the daily note; the cards take the context of
    /// `engine` when there is one (a browse opens its picker window in it).
    void review(QQmlEngine *engine, const QString &body = QString())
    {
        // An object made in C++ has no QML context of its own, so it is given the engine's root
        // context here, before any browse needs one.
        if (engine)
            QQmlEngine::setContextForObject(&cards, engine->rootContext());
        // The cards are attached before the draft is set, so the change to the review stage
        // happens with the cards already connected to the flow.
        cards.setFlows(&flows, &notes, vault.services);
        NoteDraft draft;
        draft.title = u"Idea"_s;
        draft.body = body;
        draft.destination = NoteDestinationLogic::dailyNote();
        flows.note().set(NoteFlowState::review(draft));
    }
};

// Each test builds its own vault, flows and cards, then drives the real QML: it loads a sheet or
// window, sets properties or invokes signals by name, and checks the flow state, the shown texts
// or the files on disk. Only the engine is shared. Much of the work finishes in the event loop, so
// results are awaited with QTRY macros instead of being read straight after the action.
class VaultCardsTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;

    // Returns null after printing the component's errors when the sheet can't be created, so
    // callers check it first. The caller owns the item: setParentItem() sets just the visual
    // parent, and the unique_ptr still deletes it. The cards are passed as an initial property and
    // must outlive the sheet.
    std::unique_ptr<QQuickItem> makeSheet(const QString &file, VaultCards &cards)
    {
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(file));
        std::unique_ptr<QObject> made(component.createWithInitialProperties({ { u"cards"_s, QVariant::fromValue(&cards) } }));
        if (!made)
            qWarning("%s", qPrintable(component.errorString()));
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem *>(made.release()));
    }

    static QString textOf(QQuickItem *root, const QString &name)
    {
        // Hidden items are left out, so a text that matches also proves that its item is shown. An
        // empty result can mean hidden, absent or blank.
        const QStringList texts = QuickTesting::textsOf(root, name, QuickTesting::Visibility::VisibleOnly);
        return texts.isEmpty() ? QString() : texts.first();
    }

    /// The shown picker window with the dialog `dialogName`; null when none shows.
    static QQuickWindow *pickerWith(const QString &dialogName)
    {
        QQuickWindow *picker = nullptr;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // Closed pickers may still be listed among the top-level windows, so visibility is
            // checked as well as the dialog's name.
            if (window->isVisible() && window->findChild<QObject *>(dialogName))
                picker = qobject_cast<QQuickWindow *>(window);
        }
        return picker;
    }

    /// The drawn part of a picker's folder dialog, as its breadcrumb bar names it: where the user
    /// walks from folder to folder. Null until it is drawn.
    static QObject *drawnFolderDialog(QQuickWindow *picker)
    {
        // Walks the visual children depth first. The class name is matched with contains() because
        // QML appends a generated suffix to the names of its types. The lambda is held in a
        // std::function and captured by reference so that it can call itself.
        const std::function<QQuickItem *(QQuickItem *)> findBar = [&findBar](QQuickItem *item) -> QQuickItem * {
            if (QString::fromLatin1(item->metaObject()->className()).contains(u"FolderBreadcrumbBar"_s))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = findBar(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *bar = picker ? findBar(picker->contentItem()) : nullptr;
        // The bar's own "dialog" property leads to the drawn dialog, a different object from the
        // one that findChild() returns by its dialog name.
        return bar ? bar->property("dialog").value<QObject *>() : nullptr;
    }

private Q_SLOTS:
    // QtTest runs this once before the first test, and makeSheet() relies on the engine being
    // prepared by then.
    void initTestCase() { QmlEngineSetup::prepare(m_engine); }

    void reviewsAndSavesANote()
    {
        TestVault vault;
        ReviewFlows flows;
        NoteFlow::Ports ports;
        ports.services = vault.services;
        // Finishes without suspending and answers with an empty string, so no outside completion
        // takes part in this test.
        ports.complete = [](QString) -> QCoro::Task<QString> { co_return QString(); };
        NoteFlow notes(flows, std::move(ports));
        VaultCards cards;
        cards.setFlows(&flows, &notes, vault.services);
        NoteDraft draft;
        draft.title = u"Idea"_s;
        draft.body = u"Keep it."_s;
        draft.tags = { u"one"_s };
        draft.destination = NoteDestinationLogic::folder(u"Ideas"_s);
        draft.filingRationale = u"2 similar notes in Ideas"_s;
        draft.isProposed = true;
        // Setting the state directly skips the steps that would normally lead to a review; the
        // sheet made below starts from this draft.
        flows.note().set(NoteFlowState::review(draft));

        QQuickWindow window;
        auto sheet = makeSheet(u"NoteReviewSheet.qml"_s, cards);
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        sheet->setSize({ 460, 420 });
        // The sheet puts "Filed here — " in front of the draft's rationale, which is passed
        // through unchanged.
        QCOMPARE(textOf(sheet.get(), u"noteFilingLine"_s), u"Filed here — 2 similar notes in Ideas"_s);
        QCOMPARE(cards.noteCard().value(u"header"_s).toString(), u"Worth saving to your vault?"_s);
        QQuickItem *title = QuickTesting::itemsNamed(sheet.get(), u"noteTitleField"_s).first();
        QCOMPARE(title->property("text").toString(), u"Idea"_s);
        // The spaces around the title and the "#" and comma in the tags imitate loose typing. The
        // saved file shows them cleaned: "Better idea.md" with the tag line "#one #two".
        title->setProperty("text", u" Better idea "_s);
        QuickTesting::itemsNamed(sheet.get(), u"noteTagField"_s).first()->setProperty("text", u"#one, two"_s);
        // Emits the button's signal by name instead of sending a mouse event, so the window need
        // not be shown or exposed.
        QMetaObject::invokeMethod(QuickTesting::itemsNamed(sheet.get(), u"noteSaveButton"_s).first(), "clicked");
        // Saving runs as a coroutine; the macro keeps the event loop turning until the card
        // reports that it is done. Reading the file earlier could find nothing.
        QTRY_COMPARE(cards.noteCard().value(u"stage"_s).toString(), u"done"_s);
        QCOMPARE(textOf(sheet.get(), u"noteOutcomeText"_s), u"Ideas/Better idea.md"_s);
        // Compares every byte, which fixes the heading, the tag line, the blank lines between the
        // blocks and the single newline at the end.
        QCOMPARE(vault.read(u"Ideas/Better idea.md"_s), QByteArray("# Better idea\n\n#one #two\n\nKeep it.\n"));
    }

    // The note card over the panel hides its composer row: grabbed over two grounds, nothing of
    // the card differs (a nearly opaque ground let the row show faintly through).
    void theNoteCardHidesWhatIsUnderIt()
    {
        NoteReview f;
        f.review(nullptr, u"Keep it."_s);

        QQmlComponent component(&m_engine);
        // The 46 stripes at steps of 10 fill the window's height of 460, each 5 high with a gap of
        // 5. The card layer starts at 20,20, which leaves a margin where the stripes can be seen
        // uncovered.
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                id: window
                required property VaultCards cards
                property color under: "#ff2020"
                width: 500; height: 460
                // The composer row's text under the card: stripes of the colour under test.
                Repeater {
                    model: 46
                    Rectangle { y: index * 10; width: parent.width; height: 5; color: window.under }
                }
                VaultCardLayer {
                    objectName: "layer"
                    x: 20; y: 20; width: 460; height: 420
                    cards: window.cards
                    section: "note"
                }
            }
        )",
            QUrl(u"qrc:/test/NoteCardScene.qml"_s));
        // "cards" is a required property, so creation fails unless it is supplied here.
        std::unique_ptr<QObject> scene(component.createWithInitialProperties({ { u"cards"_s, QVariant::fromValue(&f.cards) } }));
        QVERIFY2(scene, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(scene.get());
        QVERIFY(window);
        window->show();
        // Grabbing before the window is exposed could yield an image without the scene drawn in
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage red = window->grabWindow();
        window->setProperty("under", QColor(u"#2050ff"_s));
        QImage blue;
        // Pixel 2,2 lies in the first stripe and outside the card. Waiting for it to change proves
        // that the new colour has been drawn; otherwise two identical grabs would let the
        // comparison below pass without testing anything.
        QTRY_VERIFY((blue = window->grabWindow()).pixel(2, 2) != red.pixel(2, 2));
        // The loops read both images at the same coordinates, so their sizes have to agree.
        QCOMPARE(blue.size(), red.size());
        // The card's box less its rounded corners; a blinking caret may differ between the grabs.
        const QRect area = QRect(20, 20, 460, 420).adjusted(10, 10, -10, -10);
        int differing = 0;
        // QRect's bottom() and right() are the last coordinates inside the area, hence the "<=" in
        // both loops. The area is 440 by 400, or 176,000 pixels at a scale of one.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = red.pixel(x, y), q = blue.pixel(x, y);
                // Red and blue each change by 223 between the two grounds (255 against 32). A card
                // letting 2 percent through would differ by about 4 and be counted, while a
                // difference of up to 3 passes as rounding. Green changes by just 48 and is not
                // compared.
                if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qBlue(p) - qBlue(q)) > 3)
                    ++differing;
            }
        }
        // The allowance of 59 pixels leaves room for a caret and is tiny beside the area, so even
        // one stripe showing across the card, 440 pixels wide, would fail.
        QVERIFY2(differing < 60, qPrintable(u"%1 pixels of the card show what is under it"_s.arg(differing)));
    }

    void picksPlacesInsideTheVault()
    {
        TestVault vault;
        QVERIFY(vault.write(u"Projects/Alpha/Plan.md"_s, "x"));
        const QString outside = vault.dir.filePath(u"Outside"_s);
        QVERIFY(VaultFixtures::writeNote(outside, u"n.md"_s, "x"));
        // A link that sits inside the vault but leads out of it. Its path begins with the vault's
        // root, so comparing path text alone would accept it.
        QVERIFY(QFile::link(outside, vault.root + u"/Linked"_s));
        using NoteCardLogic::pickedDestination;
        // The vault's root is a valid folder and comes back as an empty relative path, which
        // differs from nullopt, the answer for a place that can't be used.
        QCOMPARE(pickedDestination(vault.root, true, vault.root), std::optional(NoteDestinationLogic::folder(QString())));
        QCOMPARE(pickedDestination(vault.root + u"/Projects/Alpha"_s, true, vault.root),
            std::optional(NoteDestinationLogic::folder(u"Projects/Alpha"_s)));
        QCOMPARE(pickedDestination(vault.root + u"/Projects/Alpha/Plan.md"_s, false, vault.root),
            std::optional(NoteDestinationLogic::note(u"Projects/Alpha/Plan.md"_s)));
        QCOMPARE(pickedDestination(outside + u"/n.md"_s, false, vault.root), std::nullopt);
        // The link is resolved before the check, so the note counts as lying in Outside and is
        // refused.
        QCOMPARE(pickedDestination(vault.root + u"/Linked/n.md"_s, false, vault.root), std::nullopt);
        // The second argument says whether a folder or a note is wanted. An existing folder is
        // refused when a note was asked for.
        QCOMPARE(pickedDestination(vault.root + u"/Projects"_s, false, vault.root), std::nullopt);
        // The root with a trailing slash is the root; a link from outside into the vault resolves to
        // the place inside; a sibling that shares the root's prefix is outside.
        QCOMPARE(pickedDestination(vault.root + u"/"_s, true, vault.root), std::optional(NoteDestinationLogic::folder(QString())));
        QVERIFY(QFile::link(vault.root + u"/Projects"_s, vault.dir.filePath(u"Shortcut"_s)));
        QCOMPARE(pickedDestination(vault.dir.filePath(u"Shortcut/Alpha"_s), true, vault.root),
            std::optional(NoteDestinationLogic::folder(u"Projects/Alpha"_s)));
        // "Vault Archive" begins with the same letters as the vault's folder, so a plain prefix
        // test on the path would let it in.
        QVERIFY(QDir().mkpath(vault.dir.filePath(u"Vault Archive"_s)));
        QCOMPARE(pickedDestination(vault.dir.filePath(u"Vault Archive"_s), true, vault.root), std::nullopt);
        QCOMPARE(NoteCardLogic::outsideVaultText(vault.root),
            u"Notes have to be saved inside Vault so Quorvel can index and link them. Pick something in that folder, or connect a different vault in Settings ▸ Integrations ▸ Obsidian."_s);
    }

    // Browses twice with one review. The first pick, a folder in the vault, moves the draft there;
    // the second, a note outside, has to raise the alert and leave the first choice in place.
    void browsesInADialogWindowOfItsOwn()
    {
        NoteReview f;
        QVERIFY(f.vault.write(u"Projects/Alpha/Plan.md"_s, "x"));
        f.review(&m_engine, u"Keep it."_s);
        QStringList alerts;
        connect(&f.cards, &VaultCards::noteAlert, this, [&alerts](const QString &text) { alerts << text; });

        // Picks `place` in the dialog `dialogName` of the window the browse opened and finishes the
        // window's session as the dialog's accept does.
        const auto pick = [](const QString &dialogName, const char *property, const QVariant &place) -> bool {
            // The picker is looked up afresh for each pick, since each browse is expected to show
            // a window holding the dialog with the given name.
            QQuickWindow *picker = pickerWith(dialogName);
            QObject *dialog = picker ? picker->findChild<QObject *>(dialogName) : nullptr;
            // A folder is chosen by walking into it in the drawn dialog.
            QObject *target = dialog;
            // The drawn dialog may appear some time after its window, so this waits up to five
            // seconds and then makes it the target. A file pick skips this and sets the property
            // on the named dialog itself.
            if (dialog && qstrcmp(property, "currentFolder") == 0
                && !QTest::qWaitFor([&] { return (target = drawnFolderDialog(picker)) != nullptr; }, 5000))
                return false;
            if (!target || !target->setProperty(property, place))
                return false;
            // The folder is set on the drawn dialog, but finish() is handed the named one.
            // Finishing before the change has crossed over would report the folder that was shown
            // earlier.
            if (target != dialog && !QTest::qWaitFor([&] { return dialog->property(property) == place; }, 5000))
                return false;
            // The arguments are whether the pick was accepted and the dialog to read it from. The
            // result says only that the call was made, so callers go on to wait for the
            // destination or the alert.
            return QMetaObject::invokeMethod(picker->property("session").value<QObject *>(), "finish",
                Q_ARG(bool, true), Q_ARG(QObject *, dialog));
        };
        // The last argument selects the picker: true opens the folder dialog, false the file
        // dialog used further down.
        f.cards.browseNoteDestination(u"Idea"_s, u"Keep it."_s, QString(), true);
        QVERIFY(pick(u"folderPickerDialog"_s, "currentFolder", QUrl::fromLocalFile(f.vault.root + u"/Projects/Alpha"_s)));
        QTRY_COMPARE(f.flows.note().state()->draft->destination, NoteDestinationLogic::folder(u"Projects/Alpha"_s));
        // A successful pick emits the signal too, with an empty text. That is why the refused pick
        // below is awaited as the second alert.
        QCOMPARE(alerts, QStringList { QString() });

        QQuickWindow window;
        // Made after the first browse, so the alert found in this sheet can only come from the
        // second one.
        auto sheet = makeSheet(u"NoteReviewSheet.qml"_s, f.cards);
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        // Written in the temporary directory that holds the vault, next to the vault's root and so
        // outside it.
        QVERIFY(VaultFixtures::writeNote(f.vault.dir.path(), u"elsewhere.md"_s, "x"));
        f.cards.browseNoteDestination(u"Idea"_s, u"Keep it."_s, QString(), false);
        QVERIFY(pick(u"filePickerDialog"_s, "selectedFile", QUrl::fromLocalFile(f.vault.dir.filePath(u"elsewhere.md"_s))));
        QTRY_COMPARE(alerts.size(), 2);
        QCOMPARE(alerts.last(), NoteCardLogic::outsideVaultText(f.vault.root));
        auto *alert = sheet->findChild<QObject *>(u"noteOutsideVaultAlert"_s);
        QVERIFY(alert);
        QTRY_VERIFY(alert->property("visible").toBool());
        QCOMPARE(alert->property("informativeText").toString(), alerts.last());
        // The refused pick leaves the folder chosen by the first browse, rather than falling back
        // to the daily note.
        QCOMPARE(f.flows.note().state()->draft->destination, NoteDestinationLogic::folder(u"Projects/Alpha"_s));
    }

    // The folder chooser makes a folder where it shows one, opens it there, and a pick of it becomes
    // the note's folder; names that would step elsewhere or are taken make nothing.
    void theFolderChooserMakesANewFolder_data()
    {
        QTest::addColumn<QString>("name");
        // Empty when no folder may be made; the test then expects the error text and an unchanged
        // vault. The first row shows that spaces around a name are trimmed before it is used.
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("error");
        QTest::newRow("a name") << u"  Drafts "_s << u"Drafts"_s << QString();
        QTest::newRow("empty") << u"  "_s << QString() << u"Type a name for the new folder."_s;
        QTest::newRow("a path") << u"../Outside"_s << QString() << u"A folder name can’t contain “/” or be “.” or “..”."_s;
        QTest::newRow("up") << u".."_s << QString() << u"A folder name can’t contain “/” or be “.” or “..”."_s;
        QTest::newRow("taken") << u"Projects"_s << QString() << u"A folder named “Projects” already exists here."_s;
    }
    void theFolderChooserMakesANewFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, made);
        QFETCH(QString, error);
        NoteReview f;
        QVERIFY(f.vault.write(u"Projects/Plan.md"_s, "x"));
        f.review(&m_engine);
        f.cards.browseNoteDestination(u"Idea"_s, QString(), QString(), true);
        QQuickWindow *picker = pickerWith(u"folderPickerDialog"_s);
        QVERIFY(picker);
        QVERIFY(picker->property("canMakeFolders").toBool());
        auto *field = picker->findChild<QObject *>(u"newFolderName"_s);
        QVERIFY(field);
        // Fills the field and calls the window's own makeFolder(), so the checks on the name and
        // the error text are the ones a user meets.
        field->setProperty("text", name);
        QVERIFY(QMetaObject::invokeMethod(picker, "makeFolder"));
        auto *dialog = picker->findChild<QObject *>(u"folderPickerDialog"_s);
        // Checked for the good name as well, where the expected text is empty.
        QCOMPARE(picker->findChild<QObject *>(u"newFolderError"_s)->property("text").toString(), error);
        const QStringList folders = QDir(f.vault.root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // entryList() sorts by name by default, so "Drafts" is expected ahead of "Projects".
        const QStringList expected = made.isEmpty() ? QStringList { u"Projects"_s } : QStringList { made, u"Projects"_s };
        QCOMPARE(folders, expected);
        // This is where "../Outside" would have landed, beside the vault, where the listing above
        // could not see it.
        QVERIFY(!QFileInfo::exists(f.vault.dir.filePath(u"Outside"_s)));
        if (made.isEmpty())
            return;
        const QUrl folder = QUrl::fromLocalFile(f.vault.root + u'/' + made);
        // The chooser has to be showing the new folder before the session finishes, because the
        // pick is taken from the dialog's current folder.
        QTRY_COMPARE(dialog->property("currentFolder").toUrl(), folder);
        QVERIFY(QMetaObject::invokeMethod(picker->property("session").value<QObject *>(), "finish", Q_ARG(bool, true),
            Q_ARG(QObject *, dialog)));
        QTRY_COMPARE(f.flows.note().state()->draft->destination, NoteDestinationLogic::folder(made));
    }

    // The folder chooser's accept takes the folder the user walked into (the one it shows), not the
    // subfolder the drawn dialog highlights on entering it.
    void theFolderChooserTakesTheFolderShown()
    {
        NoteReview f;
        QVERIFY(f.vault.write(u"Projects/Alpha/Plan.md"_s, "x"));
        QVERIFY(f.vault.write(u"Projects/Beta/Plan.md"_s, "x"));
        f.review(&m_engine);
        f.cards.browseNoteDestination(u"Idea"_s, QString(), QString(), true);
        QQuickWindow *picker = pickerWith(u"folderPickerDialog"_s);
        QVERIFY(picker);
        auto *dialog = picker->findChild<QObject *>(u"folderPickerDialog"_s);
        QObject *drawn = nullptr;
        // Both dialogs are needed: the drawn one is where the walk happens, and the named one is
        // where the accept is called.
        QTRY_VERIFY((drawn = drawnFolderDialog(picker)));
        // Into "Projects", as a double click does: the drawn list highlights its first subfolder.
        const QUrl projects = QUrl::fromLocalFile(f.vault.root + u"/Projects"_s);
        QVERIFY(drawn->setProperty("currentFolder", projects));
        QTRY_COMPARE(dialog->property("currentFolder").toUrl(), projects);
        // Gives the drawn list time to highlight a subfolder. An accept sent sooner could pass
        // without meeting the case under test.
        QTest::qWait(100);
        // Goes through the dialog's own accept instead of calling the session's finish(), so the
        // choice between the shown folder and the highlighted one is really made.
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        // Waits for a change away from the daily note, not for the expected folder, so a wrong
        // pick such as Projects/Alpha fails at once in the next check with its path printed.
        QTRY_VERIFY(f.flows.note().state()->draft->destination != NoteDestinationLogic::dailyNote());
        QCOMPARE(f.flows.note().state()->draft->destination.path, u"Projects"_s);
        QCOMPARE(f.flows.note().state()->draft->destination, NoteDestinationLogic::folder(u"Projects"_s));
    }

    void showsANewVaultAndTheSettingsCard()
    {
        TestVault vault;
        ReviewFlows flows;
        VaultCards cards;
        // No note flow is needed for the vault card, so a null pointer is passed for it.
        cards.setFlows(&flows, nullptr, vault.services);
        const VaultScaffold::Plan plan { u"Job"_s, vault.dir.filePath(u"Job"_s), {}, VaultScaffold::categoryFolders(), true };
        flows.vaultCreate().set(VaultCreateFlowState::approval(plan));
        QQuickWindow window;
        auto sheet = makeSheet(u"VaultCreateSheet.qml"_s, cards);
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        QCOMPARE(textOf(sheet.get(), u"vaultCreatePath"_s), plan.path);
        QCOMPARE(cards.vaultCreateCard().value(u"foldersTitle"_s).toString(), u"WITH 10 CATEGORY FOLDERS"_s);
        // A picked folder that already holds one of that name fails with the plan kept; another
        // one gives a new plan there.
        QVERIFY(QDir().mkpath(plan.path));
        // The picked folder is the parent and the plan's name is added to it. Here that gives the
        // "Job" folder made on the line above, hence the failure; picking "Other" gives
        // "Other/Job", which is free.
        cards.chooseVaultLocation(QUrl::fromLocalFile(vault.dir.path()));
        QCOMPARE(*flows.vaultCreate().state(),
            VaultCreateFlowState::failed(plan.path
                    + u" already exists. Pick a different name, or connect that folder if it's already a vault."_s,
                plan));
        QVERIFY(QDir().mkpath(vault.dir.filePath(u"Other"_s)));
        cards.chooseVaultLocation(QUrl::fromLocalFile(vault.dir.filePath(u"Other"_s)));
        QCOMPARE(flows.vaultCreate().state()->subject.path, vault.dir.filePath(u"Other/Job"_s));
        QVERIFY(cards.vaultCreateCard().value(u"placeCaption"_s).toString().contains(u"in the folder you picked"_s));

        QQmlComponent settings(&m_engine, QmlEngineSetup::screenUrl(u"SettingsVaultCard.qml"_s));
        std::unique_ptr<QObject> card(settings.create());
        QVERIFY2(card, qPrintable(settings.errorString()));
        QCOMPARE(card->property("title").toString(), u"Obsidian"_s);
        // A folder with no .obsidian inside asks first, in the window's own alert; Cancel connects nothing.
        QQuickWindow settingsWindow;
        qobject_cast<QQuickItem *>(card.get())->setParentItem(settingsWindow.contentItem());
        QVERIFY(QDir().mkpath(vault.dir.filePath(u"Plain notes"_s)));
        auto *vaultCard = card->findChild<VaultSettingsCard *>();
        QVERIFY(vaultCard);
        // Remembered so that the end of the alert check can show that closing it left the
        // connected vault as it was.
        const QString vaultBefore = vaultCard->vaultPath();
        // Emits the signal directly in place of running a folder dialog. The first argument tells
        // the card what was being picked.
        Q_EMIT vaultCard->picked(u"vault"_s, QUrl::fromLocalFile(vault.dir.filePath(u"Plain notes"_s)));
        auto *notVault = card->findChild<QObject *>(u"notVaultAlert"_s);
        QVERIFY(notVault);
        QTRY_VERIFY(notVault->property("opened").toBool());
        QVERIFY(notVault->property("informativeText").toString().startsWith(u"There's no .obsidian folder inside Plain notes."_s));
        QMetaObject::invokeMethod(notVault, "close");
        // Waits for the alert to be gone before the path is compared, so that a late effect of
        // closing it would still be noticed.
        QTRY_VERIFY(!notVault->property("visible").toBool());
        QCOMPARE(vaultCard->vaultPath(), vaultBefore);

        // The on-device models card holds the word vectors' row.
        SettingsView view;
        QQmlComponent models(&m_engine, QmlEngineSetup::screenUrl(u"SettingsOnDeviceModelsContent.qml"_s));
        std::unique_ptr<QObject> content(models.createWithInitialProperties({ { u"model"_s, QVariant::fromValue(&view) } }));
        QVERIFY2(content, qPrintable(models.errorString()));
        QVERIFY(content->findChild<WordVectorsRow *>());
        const auto rows = content->findChildren<QObject *>();
        // Reads "title" from every descendant. An object without that property gives an invalid
        // variant, which turns into an empty string and does not match.
        QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
            [](const QObject *row) { return row->property("title").toString() == u"English word vectors"_s; }));
    }

    void confirmsAFolderRemoval()
    {
        TestVault vault;
        // The source line in the front matter marks the note as the app's own. Without it the
        // folder would hold foreign writing and its removal would be refused.
        QVERIFY(vault.write(u"Old/a.md"_s, "---\nsource: quorvel\n---\nours"));
        ReviewFlows flows;
        ReviewFlows::Writes writes;
        const ObsidianWriter::Services services = vault.services;
        // The services are captured by copy, and the removal is taken by value so that it lives in
        // the coroutine's own frame while the write is awaited.
        writes.removeFolder = [services](ObsidianWriter::FolderRemoval removal) -> QCoro::Task<ObsidianWriter::FolderRemoval> {
            co_return co_await ObsidianWriter::removeFolder(services, removal.folder, std::nullopt);
        };
        flows.setWrites(std::move(writes));
        VaultCards cards;
        cards.setFlows(&flows, nullptr, vault.services);
        // Runs the planning coroutine to its end, since the confirmation needs a finished plan to
        // show.
        const auto removal = QCoro::waitFor(ObsidianWriter::planFolderRemoval(vault.services, u"Old"_s, std::nullopt));
        std::optional<FolderDeleteOutcome> outcome;
        // The request stays open until the sheet is answered. The outcome is therefore still empty
        // here and is filled in by the callback after the click.
        QCoro::connect(flows.requestFolderDeleteConfirmation(removal), &flows, [&](FolderDeleteOutcome o) { outcome = o; });

        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        QVERIFY(QDir().mkpath(vault.dir.filePath(u"data"_s)));
        // Points the desktop trash at the test's own directory, so nothing reaches the user's
        // trash. It has to be set before the click that starts the removal.
        qputenv("XDG_DATA_HOME", QFile::encodeName(vault.dir.filePath(u"data"_s)));
        // A failed QVERIFY or QCOMPARE returns from the function early; the guard puts the
        // variable back on that way out too, before other tests run.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", previous); });
        QQuickWindow window;
        auto sheet = makeSheet(u"FolderDeleteSheet.qml"_s, cards);
        QVERIFY(sheet);
        sheet->setParentItem(window.contentItem());
        sheet->setSize({ 460, 320 });
        QCOMPARE(textOf(sheet.get(), u"folderDeleteFolder"_s), u"Old in Vault"_s);
        QMetaObject::invokeMethod(QuickTesting::itemsNamed(sheet.get(), u"folderDeleteConfirm"_s).first(), "clicked");
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->isCancelled());
        QVERIFY(!vault.exists(u"Old"_s));
        // Trashed files go to Trash/files under the data directory, as the desktop trash layout
        // prescribes. Finding the note there shows that the folder was moved and not deleted.
        QVERIFY(QFileInfo::exists(vault.dir.filePath(u"data/Trash/files/Old/a.md"_s)));
    }
};

// Windows and QML items need a GUI application, which this macro creates before running the tests.
QTEST_MAIN(VaultCardsTest)
#include "vaultcardstest.moc"
