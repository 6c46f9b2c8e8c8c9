// test-lock: memory-files
// The inbox screen: what each card shows and offers, the card's inbox row, the model's filing (a
// plan whose write fails comes back) and re-planning, and the screen and the workspace card
// rendered offscreen.
#include "organizer/OrganizerInboxLogic.h"
#include "organizer/WorkspaceCardLogic.h"
#include "organizer/ui/OrganizerInboxModel.h"
#include "organizer/ui/WorkspaceCardModel.h"

#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"

#include "account/AtRestEnvelope.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/PrivateKeyring.h"
#include "vault/NoteFixtures.h"

#include <QtCore/QStandardPaths>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// Builds a plan that is held for review, with the same title on the item and on the plan. The
// confidence of 0.425 sits on a rounding edge on purpose: 42.5 percent has to show as 43% on the
// card.
OrganizationPlan plan(const QString &title, const QUuid &workspaceID)
{
    OrganizationPlan p;
    p.item.title = title;
    p.item.summary = u"about "_s + title;
    p.workspaceID = workspaceID;
    p.workspaceName = u"Work"_s;
    p.category = MemoryCategory::idea;
    p.destinationFolder = u"Work/Ideas"_s;
    p.title = title;
    p.confidence = 0.425;
    p.processing = ProcessingLocality::refused;
    p.disposition = WorkspaceRouterLogic::Disposition::held(WorkspaceRouterLogic::ReviewReason::refused());
    return p;
}

} // namespace

// cardTexts checks the plain text and re-plan functions with no store or screen. The second test
// drives one inbox, store and organizer through the model while the QML view is bound to it, so
// its steps depend on each other's order. The third only needs the card to load.
class OrganizerInboxViewTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    // Constructed with the test object, so it exists before initTestCase starts the keyring, and
    // it is destroyed before m_keyring because members go in reverse order.
    CloudAccount m_account;

private Q_SLOTS:
    void initTestCase()
    {
        // An empty string means the keyring started; otherwise the text says why not and becomes
        // the failure message. An assertion here stops the whole run before a test touches the
        // keyring.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        // Qt then hands out its test locations for standard paths, which keeps files written
        // through them apart from the user's own.
        QStandardPaths::setTestModeEnabled(true);
    }

    void cardTexts()
    {
        // Zero, one and more than one each have their own wording, so the counts 0, 1 and 2 cover
        // the empty text, the singular and the plural.
        QCOMPARE(OrganizerInboxLogic::subtitle(0), u"Nothing is waiting."_s);
        QCOMPARE(OrganizerInboxLogic::subtitle(1), u"1 item waiting. Nothing here has been written to your vault yet."_s);
        QCOMPARE(OrganizerInboxLogic::subtitle(2), u"2 items waiting. Nothing here has been written to your vault yet."_s);
        QCOMPARE(WorkspaceCardLogic::inboxSummary(0),
            u"Anything Quorvel isn't confident about waits here for your approval. Nothing is waiting."_s);
        QCOMPARE(WorkspaceCardLogic::inboxSummary(1), u"1 item waiting for your approval before anything is written."_s);
        QCOMPARE(WorkspaceCardLogic::inboxButton(0), u"Open"_s);
        QCOMPARE(WorkspaceCardLogic::inboxButton(3), u"Review 3"_s);

        const Workspace work = Workspace::blank(u"Work"_s, 0);
        const Workspace home = Workspace::blank(u"Home"_s, 1);
        // The empty title shows two behaviours at once: the card heading falls back to "Untitled",
        // while the destination line uses the plan's title as it is and ends in a bare ".md".
        OrganizationPlan p = plan(QString(), work.id);
        p.tags = { u"idea"_s };
        p.links = { u"Plan"_s };
        p.reasons = { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s };
        QCOMPARE(OrganizerInboxLogic::title(p), u"Untitled"_s);
        QCOMPARE(OrganizerInboxLogic::confidenceChip(p), u"43%"_s);
        QCOMPARE(OrganizerInboxLogic::processingChip(p.processing), u"not processed"_s);
        QCOMPARE(OrganizerInboxLogic::destination(p), u"Work ▸ Ideas — Work/Ideas/.md"_s);
        // With no folder the line says "vault root" in its place, and the title now supplies the
        // file name T.md.
        p.destinationFolder.clear();
        p.title = u"T"_s;
        QCOMPARE(OrganizerInboxLogic::destination(p), u"Work ▸ Ideas — vault root/T.md"_s);
        // An existing note takes precedence over folder and title: the line names that note's
        // path, although the title is still T.
        p.existingNotePath = u"Work/Ideas/Old.md"_s;
        QCOMPARE(OrganizerInboxLogic::destination(p), u"Work ▸ Ideas — adds to Work/Ideas/Old.md"_s);
        QCOMPARE(OrganizerInboxLogic::chips(p), (QStringList { u"#idea"_s, u"[[Plan]]"_s }));
        // Six reasons went in and the card gets four, so longer lists are cut.
        QCOMPARE(OrganizerInboxLogic::reasons(p).size(), 4);
        // The plan already sits in Work, so of the two workspaces only Home is offered as a
        // target.
        const QList<Workspace> targets = OrganizerInboxLogic::moveTargets(p, { work, home });
        QCOMPARE(targets.size(), 1);
        QCOMPARE(targets.first().name, u"Home"_s);

        // The recorded choice says task while the plan's own category is idea. The difference lets
        // the checks below tell which of the two each field of a re-plan is taken from.
        p.userChoice = OrganizationPlan::UserChoice { work.id, MemoryCategory::task };
        const OrganizerInboxLogic::Replan moved = OrganizerInboxLogic::moveTo(p, home.id);
        QCOMPARE(moved.workspaceID, std::optional(home.id));
        QCOMPARE(moved.defaultCategory, MemoryCategory::idea);
        // Moving fixes the workspace but not the category. The plan's idea is passed as the
        // default, and the user's earlier task survives in the choice, now paired with Home.
        QVERIFY(!moved.category);
        QCOMPARE(moved.choice, (OrganizationPlan::UserChoice { home.id, MemoryCategory::task }));
        // The mirror case: the workspace stays Work, and the new category is set both as the fixed
        // category and in the recorded choice, where it replaces task.
        const OrganizerInboxLogic::Replan filedAs = OrganizerInboxLogic::fileAs(p, MemoryCategory::event);
        QCOMPARE(filedAs.workspaceID, std::optional(work.id));
        QCOMPARE(filedAs.category, std::optional(MemoryCategory::event));
        QCOMPARE(filedAs.choice, (OrganizationPlan::UserChoice { work.id, MemoryCategory::event }));
    }

    void theScreenFilesReplansAndRenders()
    {
        NoteFixtures::TestVault vault;
        // Drops a shared database left by earlier code before the manager is constructed. The
        // store's cloud service below looks up shared() each time it is called and keeps no
        // reference of its own.
        CloudDatabase::setShared(nullptr);
        CloudKitManager memories(m_account);
        Workspace work = Workspace::blank(u"Work"_s, 0);
        work.folder = u"Work"_s;
        work.isDefault = true;
        Workspace home = Workspace::blank(u"Home"_s, 1);
        home.folder = u"Home"_s;
        const QString path = vault.dir.filePath(u"workspaces.dat"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The list is written as encoded bytes without sealing, though the store reads it through
        // openUtf8. The later move to Home depends on both workspaces, with these ids, being
        // loaded from it.
        file.write(WorkspaceCoding::encode({ work, home }));
        // Closing flushes the buffered bytes; the store reads the same path next.
        file.close();
        WorkspaceStore::Services storeServices;
        storeServices.file = WorkspaceStore::sealedFile(path, [](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t); },
            [](QByteArrayView t) { return AtRestEnvelope::openUtf8(t); });
        storeServices.cloud = []() -> CloudDatabase & { return CloudDatabase::shared(); };
        WorkspaceStore store(std::move(storeServices));
        // Waits for the load, so the model starts with the workspaces in place and can offer move
        // targets.
        QCoro::waitFor(store.ensureLoaded());
        OrganizerInbox inbox(OrganizerInbox::applicationServices(vault.dir.filePath(u"inbox.dat"_s)));
        MemoryOrganizer::Services services;
        // These are plain pointers to locals. They are declared before the organizer and so
        // outlive it; keep that order when adding services.
        services.workspaces = &store;
        services.memories = &memories;
        services.inbox = &inbox;
        services.settings = &Settings::shared();
        services.writer = vault.services;
        services.index = [&vault]() -> ObsidianIndex & { return *vault.index; };
        MemoryOrganizer organizer(services);
        // Declared before the engine and the view, so the QML objects bound to it are destroyed
        // first.
        OrganizerInboxModel model(inbox, store, organizer);

        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"OrganizerInboxView.qml"_s));
        // Passing the model as an initial property makes it available while the bindings are first
        // evaluated. It goes in as a QObject pointer because that is the type the variant has to
        // carry into QML.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *placeholder = view->findChild<QObject *>(u"inboxPlaceholder"_s);
        auto *clearAll = view->findChild<QObject *>(u"clearAllButton"_s);
        auto *cards = view->findChild<QObject *>(u"inboxCards"_s);
        // findChild gives null for an unknown object name, so this has to pass before the pointers
        // are used.
        QVERIFY(placeholder && clearAll && cards);
        QVERIFY(placeholder->property("visible").toBool());
        QVERIFY(!clearAll->property("visible").toBool());

        inbox.enqueue(plan(u"Idea one"_s, work.id));
        OrganizationPlan conflicted = plan(u"Ana"_s, work.id);
        // Only the second plan carries a conflict, which lets hasConflict below confirm which card
        // came first.
        conflicted.conflict = OrganizedNoteLogic::ConflictMatch { u"Work/Ana.md"_s, u"Ana"_s, u"old"_s, u"new"_s, u"b"_s };
        inbox.enqueue(conflicted);
        // Keeps the event loop running until the view has caught up with both items; the
        // visibility checks after it rely on that.
        QTRY_COMPARE(cards->property("count").toInt(), 2);
        QVERIFY(!placeholder->property("visible").toBool());
        QVERIFY(clearAll->property("visible").toBool());
        QCOMPARE(model.subtitle(), u"2 items waiting. Nothing here has been written to your vault yet."_s);
        // Ana was queued last and is expected first, so the newest item leads the list.
        const QVariantMap first = model.cards().first().toMap();
        QCOMPARE(first.value(u"title"_s).toString(), u"Ana"_s);
        QVERIFY(first.value(u"hasConflict"_s).toBool());
        QCOMPARE(first.value(u"moveTargets"_s).toList().size(), 1);

        // Keep writes nothing and the item is gone; a Save whose write fails brings it back.
        model.resolve(first.value(u"id"_s).toString(), u"keep"_s);
        // The model's actions finish asynchronously, so each one is awaited before the inbox is
        // inspected.
        QCoro::waitFor(model.idle());
        QCOMPARE(inbox.pendingCount(), 1);
        // A plain file named Work occupies the place of the folder, so Work/Ideas cannot be
        // created and the save has to fail.
        QVERIFY(vault.write(u"Work"_s, "a file where the folder would go"));
        // A copy, not a reference: the save takes the item out of the list, and the copy is what
        // the restored one is compared with.
        const InboxItem waiting = inbox.state().pending.first();
        // The log names the kind of failure, never the folder or the note (the user's names).
        QTest::ignoreMessage(QtCriticalMsg, "Organized write FAILED (unwritable).");
        model.save(JsonCoding::uuidText(waiting.id));
        QCoro::waitFor(model.idle());
        // Compares whole items, so the plan has to come back unchanged along with its id.
        QCOMPARE(inbox.state().pending, QList<InboxItem> { waiting });

        // "Move to…" re-plans into the chosen workspace and keeps the item's place and time.
        model.moveTo(JsonCoding::uuidText(waiting.id), JsonCoding::uuidText(home.id));
        QCoro::waitFor(model.idle());
        QCOMPARE(inbox.state().pending.first().id, waiting.id);
        QCOMPARE(inbox.state().pending.first().plan.workspaceName, u"Home"_s);
        QCOMPARE(inbox.state().pending.first().plan.userChoice->workspaceID, std::optional(home.id));
        // Nothing is awaited here, so discarding has to take effect before the call returns. One
        // dismissed entry after both a keep and a discard shows that keeping does not add to that
        // list.
        model.discard(JsonCoding::uuidText(waiting.id));
        QCOMPARE(inbox.pendingCount(), 0);
        QCOMPARE(inbox.state().dismissed.size(), 1);
    }

    void theWorkspaceCardRenders()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        // The card is loaded from inline QML that creates its own WorkspaceCardModel. The URL
        // given with it serves as the document's address for resolving types and for error
        // messages.
        component.setData("import QtQuick\nimport Quorvel\nItem { width: 600; height: 800\n"
                          "WorkspaceSettingsCard { objectName: \"card\"; width: 560; model: WorkspaceCardModel {} } }",
            QUrl(u"qrc:/qt/qml/Quorvel/inboxcardcheck.qml"_s));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(root->findChild<QObject *>(u"inboxButton"_s));
        QVERIFY(root->findChild<QObject *>(u"organizerSwitch"_s));
        QVERIFY(root->findChild<QObject *>(u"inboxSheet"_s));
    }
};

// The QML screens need a GUI application object, which this macro creates. The moc include below
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(OrganizerInboxViewTest)
#include "organizerinboxviewtest.moc"
