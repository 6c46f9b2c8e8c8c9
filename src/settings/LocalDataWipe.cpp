/*
 * Erases the user's data through a list of named asynchronous steps kept sorted by stage. The
 * shared instance fills that list once, on first use, and other code adds steps through the same
 * registration calls. A run walks a copy of the list, awaits one step at a time and merges the
 * answers into a single bool. The step for the data folders has a late stage because it waits for
 * saves the store steps started, clears the settings and then empties the folders around a short
 * list of kept files.
 */
#include "settings/LocalDataWipe.h"

#include "account/KeychainStore.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "context/documents/DocumentLibrary.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "docks/todos/TodoStore.h"
#include "base/AppPaths.h"
#include "base/async/PendingSaves.h"
#include "base/async/Sleep.h"
#include "base/settings/Settings.h"
#include "conversation/ledger/ActionLedger.h"
#include "integrations/ConnectionRecords.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "integrations/linear/LinearWorkspace.h"
#include "integrations/notion/NotionWorkspace.h"
#include "integrations/slack/SlackWorkspace.h"
#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"

#include <QDir>
#include <QFileInfo>

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLocalDataWipe, "tamsorvell.pravel.Settings.Wipe")

/// Lets the saves the earlier steps started end (bounded), so that none writes after the files go.
QCoro::Task<void> savesEnded()
{
    // At most 100 waits of 50 ms, so about five seconds; after that the wipe goes on even if a
    // save is still under way. The count is read again before each wait, so with nothing pending
    // there is no delay.
    for (int waited = 0; PendingSaves::underWay() > 0 && waited < 100; ++waited)
        co_await sleep(std::chrono::milliseconds(50));
}

} // namespace

LocalDataWipe &LocalDataWipe::shared()
{
    // Built on the first call and never deleted. The order of the calls below is not the run
    // order: the action history is registered after the clipboard history but runs before it,
    // because its stage is conversations.
    static LocalDataWipe *wipe = [] {
        auto *w = new LocalDataWipe;
        w->registerStep(Stage::conversations, u"conversations"_s,
            Step([]() -> QCoro::Task<bool> { co_return co_await ConversationStore::shared().deleteAll(); }));
        w->registerStep(Stage::clipboard, u"clipboard history"_s, std::function<void()>([] {
            ClipboardHistory &history = ClipboardHistory::shared();
            history.setEntries({});
            history.scheduleSave();
        }));
        w->registerStep(Stage::documents, u"documents"_s, std::function<void()>([] {
            // Caught here because an exception that reached run() would turn this step's answer to
            // false.
            try {
                DocumentLibrary::shared().removeAll();
            } catch (const std::exception &) {
                // An absent folder means nothing was left to delete.
            }
        }));
        w->registerStep(Stage::todos, u"to-dos"_s, std::function<void()>([] { TodoStore::shared().wipe(); }));
        w->registerStep(Stage::summaries, u"summaries"_s,
            std::function<void()>([] { ConversationSummaryStore::shared().removeAll(); }));
        w->registerStep(Stage::conversations, u"action history"_s,
            std::function<void()>([] { ActionLedger::shared().deleteAll(); }));
        w->registerStep(Stage::conversations, u"answer style"_s,
            std::function<void()>([] { IntelligenceTaste::shared().deleteAll(); }));
        w->registerStep(Stage::projects, u"workspaces"_s, std::function<void()>([] {
            WorkspaceStore::shared().wipe();
            OrganizerInbox::shared().wipe();
        }));
        w->registerStep(Stage::brain, u"second brain"_s, std::function<void()>([] { BrainStore::shared().clear(); }));
        w->registerStep(Stage::memories, u"memories"_s,
            Step([]() -> QCoro::Task<bool> {
                co_await CloudKitManager::shared().deleteAllMemories();
                co_return true;
            }));
        w->registerStep(Stage::connections, u"connections"_s, std::function<void()>([] {
            LinearWorkspace::shared().disconnect();
            SlackWorkspace::shared().disconnect();
            NotionWorkspace::shared().disconnect();
            GranolaWorkspace::shared().disconnect();
            ConnectionRecords::shared().wipe();
        }));
        w->registerStep(Stage::files, u"files"_s, Step([]() -> QCoro::Task<bool> {
            co_await savesEnded();
            // The settings go too: the next start is a first run (onboarding, no remembered names).
            // The synced copies still to delete stay listed, so that a later start finishes them.
            Settings &settings = Settings::shared();
            // The value has to be read before clear(), which would drop it with the other
            // settings. An invalid variant means that nothing was stored under the key, and then
            // nothing is written back.
            const QString pendingKey = QString(ConversationStore::pendingDeletionsKey);
            const QVariant pending = settings.storedValue(pendingKey);
            settings.clear();
            if (pending.isValid())
                settings.setStoredValue(pendingKey, pending);
            settings.sync();
            co_return emptyFolders({ AppPaths::dataDirectory(), AppPaths::betaDirectory() }, keptFiles());
        }));
        w->registerStep(Stage::secrets, u"keyring"_s, std::function<void()>([] { KeychainStore::deleteAll(); }));
        return w;
    }();
    return *wipe;
}

void LocalDataWipe::registerStep(Stage stage, QString name, Step step)
{
    // Stable by stage: a new step goes after every step of its stage and before later stages.
    const auto at = std::find_if(
        m_entries.begin(), m_entries.end(), [stage](const Entry &entry) { return int(entry.stage) > int(stage); });
    m_entries.insert(at, Entry { stage, std::move(name), std::move(step) });
}

void LocalDataWipe::registerStep(Stage stage, QString name, std::function<void()> step)
{
    // The captured function lives in the lambda object, not in the coroutine's own frame, so the
    // lambda has to outlive the task it returned; run() sees to that by holding its copy of the
    // entries until the end.
    registerStep(stage, std::move(name), Step([step = std::move(step)]() -> QCoro::Task<bool> {
        step();
        co_return true;
    }));
}

QStringList LocalDataWipe::keptFiles()
{
    // The three suffixes are the side files SQLite puts beside a database. They stay with it
    // because removing them under an open connection can lose or damage data.
    const QString database = QString(SQLiteConversationDatabase::fileName);
    return { database, database + u"-wal"_s, database + u"-shm"_s, database + u"-journal"_s,
        QFileInfo(CloudKitManager::deletionsFilePath()).fileName() };
}

bool LocalDataWipe::emptyFolders(const QStringList &folders, const QStringList &keep)
{
    bool all = true;
    for (const QString &folder : folders) {
        // An empty path would make QDir stand for the current working directory, whose contents
        // would then be deleted.
        if (folder.isEmpty())
            continue;
        QDir dir(folder);
        // Hidden and System bring in dot files and broken links, which a plain listing leaves out.
        // A folder that does not exist lists nothing and so counts as emptied.
        const QFileInfoList entries
            = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // Names are compared only at the top level of each folder; a subfolder that is not
            // kept goes with everything in it, even a file whose name is in `keep`.
            if (keep.contains(entry.fileName()))
                continue;
            // A link is removed itself, never followed.
            const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                     : QFile::remove(entry.absoluteFilePath());
            if (!removed) {
                qCWarning(lcLocalDataWipe, "The wipe could not remove %s.", qPrintable(entry.fileName()));
                all = false;
            }
        }
    }
    return all;
}

QStringList LocalDataWipe::stepNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names.append(entry.name);
    return names;
}

QCoro::Task<bool> LocalDataWipe::run() const
{
    // Copied first: a step may register another one while the run is suspended.
    const std::vector<Entry> entries = m_entries;
    bool reachedAll = true;
    for (const Entry &entry : entries) {
        // Starts as false for each step, so a step that throws before it answers counts as not
        // reached.
        bool reached = false;
        try {
            reached = co_await entry.step();
        } catch (const std::exception &error) {
            qCWarning(lcLocalDataWipe, "The %s step of the wipe failed: %s", qPrintable(entry.name), error.what());
        }
        if (!reached)
            reachedAll = false;
    }
    co_return reachedAll;
}
