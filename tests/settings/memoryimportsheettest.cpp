// The memory import sheet over the real memory store on sealed test-mode files and a folder
// cloud database: parsing against stored memories, the limit, credential ticks, saving, cancel.
// test-lock: memory-files
#include "settings/cards/MemoryCard.h"
#include "settings/cards/MemoryImportSheet.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/cloud/FolderCloudDatabase.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

const QString importToken = u"ghp_16C7e42F292c6912E7710c838347Ae178B4a"_s;

QStringList textsOf(const QList<MemoryImportLogic::Fact> &facts)
{
    QStringList texts;
    for (const MemoryImportLogic::Fact &fact : facts)
        texts.append(fact.text);
    return texts;
}

} // namespace

class MemoryImportSheetTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<FolderCloudDatabase> m_db;
    CloudAccount m_account;
    std::unique_ptr<CloudKitManager> m_store;
    QtPasteboard m_pasteboard;
    QList<QUrl> m_opened;

    std::unique_ptr<MemoryImportSheet> makeSheet()
    {
        auto sheet = std::make_unique<MemoryImportSheet>(MemoryImportSheet::Services {
            m_store.get(), &m_pasteboard, [this](const QUrl &url) { m_opened.append(url); } });
        QCoro::waitFor(sheet->loadExisting());
        return sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        QDir(m_dir.filePath(u"cloud"_s)).removeRecursively();
        m_db = std::make_shared<FolderCloudDatabase>(m_dir.filePath(u"cloud"_s), u"_user_1"_s);
        CloudDatabase::setShared(m_db);
        m_account = CloudAccount();
        QCoro::waitFor(m_account.refresh(*m_db));
        m_store = std::make_unique<CloudKitManager>(m_account);
        m_opened.clear();
    }

    void cleanup()
    {
        m_store.reset();
        CloudDatabase::setShared(nullptr);
        m_db.reset();
    }

    void parsesAPasteAgainstStoredMemories()
    {
        QCoro::waitFor(m_store->saveMemory(u"tea"_s, u"Drinks green tea every morning"_s, u"user"_s, {}, std::nullopt));
        auto sheet = makeSheet();
        QVERIFY(!sheet->showsChoices());
        sheet->setPasted(u" \n\t\n"_s);
        QVERIFY(!sheet->showsChoices());

        sheet->setPasted(u"## About you\n"
                         "- Drinks green tea every morning\n"
                         "1. Works as a harbour pilot in Rotterdam\n"
                         "* Works as a harbour pilot in Rotterdam\n"
                         "- Keeps the deploy token "_s
            + importToken + u" in a notes file\n"_s);
        QVERIFY(sheet->showsChoices());
        QCOMPARE(textsOf(sheet->parsed().facts),
            (QStringList { u"Works as a harbour pilot in Rotterdam"_s,
                u"Keeps the deploy token "_s + importToken + u" in a notes file"_s }));
        // The stored memory and the repeated line are both counted as already remembered.
        QCOMPARE(sheet->parsed().alreadyKnown, 2);
        QCOMPARE(sheet->notes(), QStringList { u"2 already remembered, skipped."_s });
        // The credential line is listed unticked and flagged.
        const MemoryImportLogic::Fact flagged = sheet->parsed().facts.at(1);
        QVERIFY(flagged.mayHoldSecret);
        QVERIFY(!sheet->parsed().facts.at(0).mayHoldSecret);
        QCOMPARE(sheet->selectedFacts().size(), 1);
        QCOMPARE(sheet->selectionText(), u"1 of 2 selected"_s);
        QCOMPARE(sheet->toggleAllTitle(), u"Select All"_s);
        QCOMPARE(sheet->importTitle(), u"Import 1"_s);
        // No key is taken from a stored memory.
        QVERIFY(!sheet->existing().contains(sheet->parsed().facts.at(0).key));

        // A tick the user gives survives an edit of another line.
        sheet->setSelected(flagged.key, true);
        sheet->setPasted(sheet->pasted() + u"- Prefers answers in Dutch\n"_s);
        QCOMPARE(sheet->parsed().facts.size(), 3);
        QCOMPARE(sheet->selectedFacts().size(), 3);
        QCOMPARE(sheet->toggleAllTitle(), u"Select None"_s);
        sheet->toggleAll();
        QCOMPARE(sheet->selectedFacts().size(), 0);
        QCOMPARE(sheet->importTitle(), u"Import"_s);
        QVERIFY(!sheet->canImport());
        sheet->toggleAll();
        QCOMPARE(sheet->selectedFacts().size(), 3);

        // Only already-remembered lines: nothing listed, the note counts them.
        sheet->setPasted(u"Drinks green tea every morning\ndrinks green tea every morning."_s);
        QVERIFY(sheet->parsed().facts.isEmpty());
        QCOMPARE(sheet->notes(), QStringList { u"2 already remembered, skipped."_s });
    }

    void aPasteOverTheLimitListsTheFirstTwoHundred()
    {
        auto sheet = makeSheet();
        QString pasted;
        for (int i = 1; i <= 250; ++i)
            pasted += u"- Fact number %1 about the user's garden\n"_s.arg(i);
        // Text past the first 100,000 characters is never read.
        pasted += QString(MemoryImportSheet::pastedLimit, u' ') + u"\nA line far past the end of what is read\n"_s;
        sheet->setPasted(pasted);
        QCOMPARE(sheet->parsed().facts.size(), 200);
        QCOMPARE(sheet->parsed().facts.first().text, u"Fact number 1 about the user's garden"_s);
        QCOMPARE(sheet->parsed().facts.last().text, u"Fact number 200 about the user's garden"_s);
        QCOMPARE(sheet->parsed().overflow, 50);
        QCOMPARE(sheet->notes(),
            QStringList { u"50 more past the 200-memory limit \u2014 import these, then paste the rest."_s });
    }

    void memoriesArrivingAfterThePasteFilterItAgain()
    {
        auto sheet = std::make_unique<MemoryImportSheet>(MemoryImportSheet::Services { m_store.get(), &m_pasteboard, {} });
        sheet->setPasted(u"Lives on a houseboat\nPlays the cello"_s);
        QCOMPARE(sheet->parsed().facts.size(), 2);
        QCoro::waitFor(m_store->saveMemory(u"boat"_s, u"Lives on a houseboat"_s, u"user"_s, {}, std::nullopt));
        QCoro::waitFor(sheet->loadExisting());
        QCOMPARE(textsOf(sheet->parsed().facts), QStringList { u"Plays the cello"_s });
        QCOMPARE(sheet->parsed().alreadyKnown, 1);
    }

    void importSavesTheTickedFactsInOrder()
    {
        auto sheet = makeSheet();
        sheet->setPasted(u"Plays the cello\nLives on a houseboat\nKeeps the token "_s + importToken
            + u"\nRuns every Sunday\nSpeaks Frisian\nCollects old maps"_s);
        sheet->setSelected(sheet->parsed().facts.at(4).key, false);
        QCOMPARE(sheet->selectedFacts().size(), 4);
        QSignalSpy finished(sheet.get(), &MemoryImportSheet::finished);
        QStringList progress;
        connect(sheet.get(), &MemoryImportSheet::changed, this, [&] {
            if (sheet->isSaving())
                progress.append(sheet->savingText());
        });
        QCoro::waitFor(sheet->importSelected());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 4);
        QCOMPARE(progress.first(), u"Saving 0 of 4\u2026"_s);
        QCOMPARE(progress.last(), u"Saving 4 of 4\u2026"_s);
        const CloudKitManager::Memories stored = CloudKitManager::loadMemoriesFile();
        QCOMPARE(stored.size(), 4);
        const QStringList values = stored.values();
        for (const QString &text :
            { u"Plays the cello"_s, u"Lives on a houseboat"_s, u"Runs every Sunday"_s, u"Collects old maps"_s })
            QVERIFY2(values.contains(text), qPrintable(text));
        // While and after saving nothing changes the sheet; Cancel does not report a second end.
        sheet->setPasted(u"Something else"_s);
        QCOMPARE(sheet->pasted().startsWith(u"Plays"_s), true);
        sheet->cancel();
        QCOMPARE(finished.size(), 1);
    }

    void cancelCopyAndLinks()
    {
        auto sheet = makeSheet();
        QSignalSpy finished(sheet.get(), &MemoryImportSheet::finished);
        QCOMPARE(sheet->copyPromptTitle(), u"Copy Prompt"_s);
        sheet->copyPrompt();
        QCOMPARE(QGuiApplication::clipboard()->text(), MemoryImportSheet::importPrompt());
        QCOMPARE(sheet->copyPromptTitle(), u"Copied"_s);
        sheet->openChatGPT();
        sheet->openClaude();
        QCOMPARE(m_opened, (QList<QUrl> { MemoryImportSheet::chatGPTURL(), MemoryImportSheet::claudeURL() }));
        sheet->setPasted(u"Plays the cello"_s);
        sheet->cancel();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        QVERIFY(CloudKitManager::loadMemoriesFile().isEmpty());
    }

    void theMemoryCardPresentsAndClosesTheSheet()
    {
        MemoryCard card(m_store.get());
        card.setShowImport(true);
        auto *sheet = card.importSheet();
        QVERIFY(sheet);
        QCoro::waitFor(sheet->idle());
        sheet->setPasted(u"Plays the cello"_s);
        QCoro::waitFor(sheet->importSelected());
        QVERIFY(!card.showImport());
        QVERIFY(!card.importSheet());
        QCoro::waitFor(card.idle());
        QCOMPARE(card.count(), 1);
        QVERIFY(card.expanded());
    }
};

QTEST_MAIN(MemoryImportSheetTest)
#include "memoryimportsheettest.moc"
