#include "settings/LocalDataWipe.h"

#include "account/KeychainStore.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "context/documents/DocumentLibrary.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationSummaryStore.h"
#include "docks/todos/TodoStore.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLocalDataWipe, "tamsorvell.pravel.Settings.Wipe")

} // namespace

LocalDataWipe &LocalDataWipe::shared()
{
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
            try {
                DocumentLibrary::shared().removeAll();
            } catch (const std::exception &) {
                // An absent folder means nothing was left to delete.
            }
        }));
        w->registerStep(Stage::todos, u"to-dos"_s, std::function<void()>([] { TodoStore::shared().wipe(); }));
        w->registerStep(Stage::summaries, u"summaries"_s,
            std::function<void()>([] { ConversationSummaryStore::shared().removeAll(); }));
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
    registerStep(stage, std::move(name), Step([step = std::move(step)]() -> QCoro::Task<bool> {
        step();
        co_return true;
    }));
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
