// create_vault and delete_folder through the real confirmation cards and the real writer: what
// the model is told, the per-turn caps, and what reaches the disk.
// test-timeout: 120
#include "vault/notes/VaultShapeTools.h"

#include "NoteFixtures.h"

#include "conversation/ledger/ActionLedger.h"
#include "conversation/tools/ToolCallScope.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using NoteFixtures::TestVault;

namespace {

/// The conversation as a tool call sees it, with the real cards.
class Conversation final : public QObject, public ToolCallScope {
public:
    Conversation()
        : ledgerStore(nullptr, ledgerClock)
    {
    }
    ReviewFlows::TurnGuards guards;
    ReviewFlows cards;
    ConversationToolUse marks;
    ManualClock ledgerClock;
    ActionLedger ledgerStore;
    QStringList documents;

    void showProgress(const QString &) override { }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return cards; }
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    ActionLedger &ledger() override { return ledgerStore; }
    void addVaultToolCitations(const QList<VaultCitation> &) override { }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    std::optional<QUuid> requestID() const override { return QUuid(); }
    ConversationToolUse marksSoFar() const override { return marks; }
    QObject *scopeOwner() override { return this; }
};

struct Call {
    std::optional<DispatchedTool> result;
};

std::shared_ptr<Call> start(VaultShapeToolExecutor &tools, Conversation &scope, const QString &name, const QJsonObject &input)
{
    auto call = std::make_shared<Call>();
    const ToolCallRequest request { u"c"_s, name, QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) };
    QCoro::connect(tools.execute(request, scope), &scope, [call](DispatchedTool done) { call->result = done; });
    return call;
}

} // namespace

class VaultShapeToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsInputs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("usable"); // null: unusable
        QTest::newRow("trailing slash") << u" Archive/Old/ "_s << u"Archive/Old"_s;
        QTest::newRow("absolute") << u"/Archive"_s << QString();
        QTest::newRow("home") << u"~/Archive"_s << QString();
        QTest::newRow("parent") << u"a/../b"_s << QString();
        QTest::newRow("note") << u"Archive/Plan.MD"_s << QString();
        QTest::newRow("markdown note") << u"Plan.markdown"_s << QString();
    }
    void readsInputs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, usable);
        const auto read = VaultShapeToolLogic::folderInput({ { u"folder"_s, folder } });
        QCOMPARE(read.value_or(QString()), usable);
        QCOMPARE(read.has_value(), !usable.isNull());
        QVERIFY(VaultShapeToolLogic::createVaultInput({ { u"name"_s, u"V"_s }, { u"workspace"_s, u"false"_s } })->workspace);
        QVERIFY(!VaultShapeToolLogic::createVaultInput({ { u"name"_s, u"V"_s }, { u"workspace"_s, false } })->workspace);
    }

    void deletesFoldersAfterConfirmation()
    {
        TestVault vault;
        QVERIFY(vault.write(u".obsidian/app.json"_s, R"({"trashOption": "local"})"));
        QVERIFY(vault.write(u"Old/a.md"_s, "---\nsource: quorvel\n---\nours"));
        QVERIFY(vault.write(u"Mine/b.md"_s, "# mine"));
        Conversation scope;
        VaultShapeToolExecutor tools(vault.services);

        auto refused = start(tools, scope, u"delete_folder"_s, { { u"folder"_s, u"Mine"_s } });
        QTRY_VERIFY(refused->result);
        QVERIFY(!refused->result->result.isError);
        QVERIFY(refused->result->result.content.endsWith(
            u"- Mine/b.md\n\nDo not retry with a different path. Tell the user what's in the way."_s));
        auto missing = start(tools, scope, u"delete_folder"_s, { { u"folder"_s, u"Nowhere"_s } });
        QTRY_VERIFY(missing->result);
        QCOMPARE(missing->result->result.content, u"Couldn't write to the vault: Nowhere doesn't exist"_s);
        QVERIFY(missing->result->result.isError);

        auto asked = start(tools, scope, u"delete_folder"_s, { { u"folder"_s, u"Old"_s } });
        QTRY_VERIFY(scope.cards.folderDelete().state().has_value());
        // The fourth in one response is capped, whatever became of the others.
        auto fourth = start(tools, scope, u"delete_folder"_s, { { u"folder"_s, u"Old"_s } });
        QTRY_VERIFY(fourth->result);
        QCOMPARE(fourth->result->result.content,
            u"You've already asked the user about 3 folders in this response. Name any others in your answer and let them ask again."_s);
        scope.cards.confirmFolderDelete();
        scope.cards.confirmFolderDelete();
        QTRY_VERIFY(asked->result);
        QCOMPARE(asked->result->result.content,
            u"Moved \"Old\" to the vault's .trash folder. 1 note went with it, all of them written by Quorvel. Tell the user where it went — it can be put back from there."_s);
        QCOMPARE(asked->result->activity, std::optional(u"Moved Old to the vault's .trash folder"_s));
        QVERIFY(vault.exists(u".trash/Old/a.md"_s));
        QVERIFY(!vault.exists(u".trash/Old 1"_s));
    }

    void createsVaultsAfterConfirmation()
    {
        TestVault vault;
        vault.vault->disconnect();
        Conversation scope;
        VaultShapeToolExecutor tools(vault.services);
        // The Documents folder of the desktop's user folders, pointed into the test's folder.
        const QString documents = vault.dir.filePath(u"Documents"_s);
        QVERIFY(QDir().mkpath(documents));
        const QString config = vault.dir.filePath(u"config"_s);
        QVERIFY(VaultFixtures::writeNote(config, u"user-dirs.dirs"_s, "XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n"));
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", previous); });
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
        const QString name = u"Job Search"_s;

        auto created = start(tools, scope, u"create_vault"_s, { { u"name"_s, name }, { u"workspace"_s, false } });
        QTRY_VERIFY(scope.cards.vaultCreate().state().has_value());
        auto second = start(tools, scope, u"create_vault"_s, { { u"name"_s, u"Other"_s } });
        QTRY_VERIFY(second->result);
        QVERIFY(second->result->result.content.startsWith(u"You've already proposed a vault in this response."_s));
        QVERIFY(!scope.cards.pendingVaultCreateAddsWorkspace);
        scope.cards.confirmVaultCreate();
        QTRY_VERIFY(created->result);
        QVERIFY(created->result->result.content.contains(u"Category folders: Companies, Decisions"_s));
        QVERIFY(created->result->result.content.contains(u"It is now the connected vault"_s));
        QCOMPARE(created->result->activity, std::optional(u"Created the "_s + name + u" vault"_s));
        QVERIFY(QFileInfo(documents + u'/' + name + u"/Projects"_s).isDir());
        QCOMPARE(vault.vault->location(), std::optional(documents + u'/' + name));
    }
};

QTEST_GUILESS_MAIN(VaultShapeToolsTest)
#include "vaultshapetoolstest.moc"
