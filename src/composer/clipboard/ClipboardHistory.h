// The clipboard history: the texts the user copies in any application, newest first, polled from
// the clipboard twice a second and kept in the sealed history file.
#pragma once

#include "base/async/RunningTasks.h"
#include "composer/clipboard/ClipboardEntry.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class KeyringWait;

class ClipboardHistoryFile;
class ClipboardSource;
class Clock;
class Settings;

/// "tamsorvell.pravel.Clipboard".
Q_DECLARE_LOGGING_CATEGORY(lcClipboard)

/// @brief The main-thread store of remembered copies (at most 200, no two of the same text).
///
/// Monitoring on, a 0.5 s timer examines each new copy once: concealed copies, copies without
/// plain text, blank or longer than 20,000 characters, and copies that look like a credential are
/// passed over. Until the file is loaded, copies stay in memory and are merged on top of the loaded
/// list; every change is then saved with a newer generation. While the keyring gives no key, the
/// file is left as it is and loaded (or the list saved) once the keyring changes or a later save
/// finds the key.
class ClipboardHistory : public QObject {
    Q_OBJECT
    /// The number of remembered entries.
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
    /// The timer polls the clipboard.
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY monitoringChanged)

public:
    static constexpr int pollIntervalMs = 500;

    /// What the store works with; every field outlives the store.
    struct Desktop {
        ClipboardSource *clipboard = nullptr;
        Clock *clock = nullptr;
        Settings *settings = nullptr;
        /// This process.
        qint32 ownPid = 0;
        /// The name copies made in this process are credited to; empty reads the application's
        /// display name (the desktop knows the process only by its internal class name).
        QString ownName;
        /// The application in front now; unset reads none.
        std::function<std::optional<RunningApplication>()> frontmost;
        /// Calls the given function on every application activation; unset watches nothing.
        std::function<void(QObject *context, std::function<void()>)> watchActivations;
    };

    ClipboardHistory(Desktop desktop, std::shared_ptr<ClipboardHistoryFile> file, QObject *parent = nullptr);
    ~ClipboardHistory() override;

    /// The process's history over the desktop clipboard and the file in the data folder.
    [[nodiscard]] static ClipboardHistory &shared();
    /// "clipboardHistoryEnabled"; true when unset or not a Boolean.
    [[nodiscard]] static bool isEnabled(const Settings &settings);
    [[nodiscard]] bool isEnabled() const;

    [[nodiscard]] const QList<ClipboardEntry> &entries() const { return m_entries; }
    /// The entries' texts folded for the search, made on a worker after each change (so the first
    /// keystroke of a search does not fold them); a search folds what is missing here itself.
    [[nodiscard]] const ClipboardHistoryLogic::FoldedTexts &folds() const { return m_folds; }
    /// Replaces the list (the clear actions pass an empty one); callers then call scheduleSave().
    void setEntries(QList<ClipboardEntry> entries);
    [[nodiscard]] int count() const { return int(m_entries.size()); }
    [[nodiscard]] std::optional<ClipboardEntry> entry(const QUuid &id) const;
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    [[nodiscard]] bool isMonitoring() const { return m_timer != nullptr; }
    /// The application most recently activated other than this one.
    [[nodiscard]] const std::optional<RunningApplication> &lastOtherApp() const { return m_lastOtherApp; }

    /// Once at launch: tracks activations, applies the setting, starts loading the file.
    void start();
    /// Stops the poll; when on, takes the clipboard's count as examined and polls again.
    void setEnabled(bool enabled);
    /// One poll.
    void checkPasteboard();
    /// Drops the entry with this id and saves.
    void remove(const QUuid &id);
    /// Saves the current list (nothing before the load has ended).
    void scheduleSave();

    /// Resumes once the load and every save started so far have ended.
    QCoro::Task<void> idle();

Q_SIGNALS:
    void entriesChanged();
    void monitoringChanged();
    void loaded();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> write(QList<ClipboardEntry> snapshot, qint64 generation);
    void startLoad();
    void noteFrontmost();
    void foldInBackground();
    [[nodiscard]] QString ownName() const;

    Desktop m_desktop;
    std::shared_ptr<ClipboardHistoryFile> m_file;
    QList<ClipboardEntry> m_entries;
    ClipboardHistoryLogic::FoldedTexts m_folds;
    /// Only the newest fold is kept.
    qint64 m_foldGeneration = 0;
    qint64 m_lastChangeCount = 0;
    QTimer *m_timer = nullptr;
    std::optional<RunningApplication> m_lastOtherApp;
    bool m_isLoaded = false;
    bool m_loading = false;
    /// The last load found the file but no key to read it with.
    bool m_loadWaitsForKey = false;
    /// The last save was refused for want of a key.
    bool m_saveWaitsForKey = false;
    /// What waits for the keyring, as the notice and the quit path know it.
    KeyringWait *m_keyWait = nullptr;
    /// Deletions made before the file was read, applied to what it holds.
    QSet<QUuid> m_removedBeforeLoad;
    bool m_clearedBeforeLoad = false;
    bool m_started = false;
    qint64 m_saveGeneration = 0;
    RunningTasks m_tasks;
};
