// The projects screen's model over a real project store and a real conversation database: the
// list and detail actions with their drafts, file imports through the document reader, drops, and
// the project's chats.
#include "projects/ui/ProjectsViewModel.h"

#include "conversation/ConversationTestSupport.h"
#include "projects/ProjectStore.h"

#include "account/AtRestEnvelope.h"
#include "base/async/Clock.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using ConversationTestSupport::run;

class ProjectsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProjectStore> m_store;
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;
    int m_dismissed = 0;
    int m_opened = 0;
    QList<ChatSession> m_openedConversations;

    std::unique_ptr<ProjectsViewModel> makeModel()
    {
        ProjectsViewModel::Services services;
        services.projectSessions = [this](QString id, int limit) {
            return m_conversations->database.projectSessions(std::move(id), limit);
        };
        services.deleteConversation = [this](QString id) { return m_conversations->database.remove(std::move(id)); };
        services.importDocument = &ProjectsViewModel::readDocument;
        services.dismiss = [this] { ++m_dismissed; };
        services.projectOpened = [this] { ++m_opened; };
        services.openConversation = [this](const ChatSession &session) { m_openedConversations.append(session); };
        return std::make_unique<ProjectsViewModel>(*m_store, std::move(services));
    }

    QUrl writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir->filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return QUrl::fromLocalFile(file.fileName());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const AtRestKey key = ConversationTestSupport::randomKey();
        ProjectStore::Services services;
        services.file = ProjectStore::sealedFile(
            m_dir->filePath(u"projects.json"_s), [key](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t, key); },
            [key](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, key); });
        m_store = std::make_unique<ProjectStore>(std::move(services));
        run(m_store->load());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(systemClock());
        m_dismissed = 0;
        m_opened = 0;
        m_openedConversations.clear();
    }

    void listAndDetailActions()
    {
        auto model = makeModel();
        QVERIFY(model->projects().isEmpty());
        model->createProject();
        QVERIFY(model->showsDetail());
        QVERIFY(model->selectedIsActive());
        QCOMPARE(model->nameDraft(), u"Untitled Project"_s);
        const QUuid id = *m_store->activeProjectID();

        // A blank name is ignored going back; instructions keep their spaces.
        model->setNameDraft(u"   "_s);
        model->setInstructionsDraft(u"  Be brief.  "_s);
        model->backToList();
        QVERIFY(!model->showsDetail());
        QCOMPARE(m_store->project(id)->name, u"Untitled Project"_s);
        QCOMPARE(m_store->project(id)->instructions, u"  Be brief.  "_s);

        // Going back with nothing changed writes nothing.
        const QDateTime stamp = m_store->project(id)->updatedAt;
        model->select(JsonCoding::uuidText(id));
        model->backToList();
        QCOMPARE(m_store->project(id)->updatedAt, stamp);

        model->select(JsonCoding::uuidText(id));
        model->setNameDraft(u"  Launch  "_s);
        model->commitName();
        QCOMPARE(m_store->project(id)->name, u"Launch"_s);
        QCOMPARE(model->nameDraft(), u"  Launch  "_s);
        QCOMPARE(model->projects().first().toMap().value(u"filesText"_s).toString(), u"0 files"_s);

        model->closeProject();
        QCOMPARE(m_store->activeProjectID(), std::nullopt);
        QVERIFY(!model->selectedIsActive());
        model->openProject();
        QTRY_COMPARE(m_opened, 1);
        QCOMPARE(m_store->activeProjectID(), id);

        model->deleteProject();
        QVERIFY(!model->showsDetail());
        QCOMPARE(m_store->project(id), std::nullopt);
        QCOMPARE(m_store->activeProjectID(), std::nullopt);
        QCOMPARE(ProjectsViewModel::filesText(1), u"1 file"_s);
        QCOMPARE(ProjectsViewModel::filesText(12), u"12 files"_s);
    }

    // A turn sent while the detail shows: the instructions typed and the project are in the
    // store before the turn reads them (no turn of the event loop in between).
    void aTurnBeforeDoneFindsTheProjectFinished()
    {
        auto model = makeModel();
        model->createProject();
        const QUuid first = *m_store->activeProjectID();
        model->backToList();
        model->createProject();
        QVERIFY(*m_store->activeProjectID() != first);
        model->select(JsonCoding::uuidText(first));
        model->setInstructionsDraft(u"Answer in French."_s);
        model->finishBeforeTurn();
        QCOMPARE(m_store->activeProjectID(), first);
        QCOMPARE(m_store->project(first)->instructions, u"Answer in French."_s);
        // On the list, nothing is chosen: the active project stays.
        model->backToList();
        model->finishBeforeTurn();
        QCOMPARE(m_store->activeProjectID(), first);
    }

    void draftsAreKeptWhenTheScreenGoesAwayButNotAfterADelete()
    {
        QUuid id;
        {
            auto model = makeModel();
            model->createProject();
            id = *m_store->activeProjectID();
            model->setInstructionsDraft(u"Typed, then the panel hid."_s);
        }
        QCOMPARE(m_store->project(id)->instructions, u"Typed, then the panel hid."_s);
        {
            auto model = makeModel();
            model->select(JsonCoding::uuidText(id));
            model->setInstructionsDraft(u"Never stored"_s);
            model->deleteProject();
        }
        QCOMPARE(m_store->project(id), std::nullopt);
        QVERIFY(m_store->projects().isEmpty());
    }

    void imports_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("upper-case extension") << u"Notes.MD"_s << QByteArray("# Plan\nShip it.") << QString();
        QTest::newRow("image") << u"shot.png"_s << QByteArray("\x89PNG") << u".png files are not supported. Attach an image, PDF, DOCX, or text file."_s;
        QTest::newRow("only blanks") << u"blank.txt"_s << QByteArray("  \n\n  ") << u"The document appears to be empty."_s;
        QTest::newRow("long text") << u"long.txt"_s << QByteArray(40000, 'a') << QString();
        QTest::newRow("a key inside") << u"keys.txt"_s << QByteArray("key sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789 end")
                                      << QString();
    }

    void imports()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        auto model = makeModel();
        model->createProject();
        const QUuid id = *m_store->activeProjectID();
        QVERIFY(model->handleDrop({ writeFile(name, content) }));
        run(model->idle());
        QVERIFY(!model->isAddingFile());
        QCOMPARE(model->fileError(), error);
        const QList<ProjectFile> files = m_store->project(id)->files;
        QCOMPARE(files.size(), error.isEmpty() ? 1 : 0);
        if (!files.isEmpty()) {
            QCOMPARE(files.first().filename, name);
            QVERIFY(files.first().text.size() <= 15000);
            QVERIFY(!files.first().text.contains(u"sk-ant-api03"_s));
        }
    }

    void dropsTakeFileURLsOnlyAndImportsOfADeletedProjectAreDropped()
    {
        auto model = makeModel();
        model->createProject();
        QVERIFY(!model->handleDrop({ QUrl(u"https://example.com/a.md"_s) }));
        QVERIFY(!model->isAddingFile());
        const QUrl a = writeFile(u"a.md"_s, "alpha");
        const QUrl b = writeFile(u"b.md"_s, "beta");
        QVERIFY(model->handleDrop({ a, QUrl(u"https://example.com/c.md"_s), b }));
        const QUuid id = *m_store->activeProjectID();
        run(model->idle());
        QCOMPARE(m_store->project(id)->files.size(), 2);

        QVERIFY(model->handleDrop({ a }));
        m_store->remove(id);
        run(model->idle());
        QVERIFY(m_store->projects().isEmpty());
    }

    void chatsListTheFortyNewestOfTheProject()
    {
        auto model = makeModel();
        model->createProject();
        const QString id = model->selectedProjectID();
        QCOMPARE(id, id.toUpper());
        for (int i = 0; i < 45; ++i) {
            run(m_conversations->database.save(ConversationTestSupport::session(
                u"c%1"_s.arg(i), u"Chat %1"_s.arg(i), i * 60, u"hello"_s, id)));
        }
        run(m_conversations->database.save(ConversationTestSupport::session(
            u"other"_s, u"Other"_s, 99999, u"hello"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())));
        model->loadChats();
        QVERIFY(model->isLoadingChats());
        run(model->idle());
        const QVariantList chats = model->conversations();
        QCOMPARE(chats.size(), ProjectsViewModel::chatLimit);
        QCOMPARE(chats.first().toMap().value(u"id"_s).toString(), u"c44"_s);
        QCOMPARE(chats.first().toMap().value(u"messagesText"_s).toString(), u"2 messages"_s);

        model->deleteChat(u"c44"_s);
        run(model->idle());
        QCOMPARE(model->conversations().first().toMap().value(u"id"_s).toString(), u"c43"_s);
        QVERIFY(model->deletingChatID().isEmpty());

        m_store->setActiveProjectID(std::nullopt);
        model->openConversation(u"c43"_s);
        QTRY_COMPARE(m_openedConversations.size(), 1);
        QCOMPARE(m_store->activeProjectID()->toString(QUuid::WithoutBraces).toUpper(), id);
    }
};

QTEST_GUILESS_MAIN(ProjectsViewTest)
#include "projectsviewtest.moc"
