// What a store on a sealed file does while the keyring gives no key.
#pragma once

#include "account/SealedFile.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

/// @brief Tells the user, once per locked stretch, that changes wait for the keyring; the app's
/// shell shows `savesHeldBack` as a desktop notification. Main thread.
class KeyringWaitNotice : public QObject {
    Q_OBJECT

public:
    static const QString title;
    static const QString sentence;

    /// The process-wide notice.
    [[nodiscard]] static KeyringWaitNotice &shared();

    /// A save was held back: emits savesHeldBack unless it was emitted since the last clear().
    void report();
    /// Every held-back save has been written: the next one is told again.
    void clear();
    [[nodiscard]] bool isReported() const { return m_reported; }

Q_SIGNALS:
    void savesHeldBack(const QString &title, const QString &sentence);

private:
    bool m_reported = false;
};

/// @brief The one rule of every store on a SealedFile while the keyring is locked: wait for the key,
/// read the file when it comes, then write what was saved meanwhile.
///
/// The store tells it what its load and its saves answered. After a waitingForKey it watches the
/// keyring (SecretServiceWatch); when the keyring changes it calls `reload` if the load waited (the
/// store keeps what changed meanwhile, merges it with what the file holds and saves the result),
/// else `resave`. A save held back is reported to KeyringWaitNotice. Main thread.
///
/// @code
///   m_keyWait = new KeyringWait({ [this] { startLoad(); }, [this] { save(); } }, this);
///   ... m_keyWait->noteLoad(co_await file->load(decode));
///   ... m_keyWait->noteSave(co_await file->save(encode, generation));
/// @endcode
class KeyringWait : public QObject {
    Q_OBJECT

public:
    struct Retry {
        /// Reads the file again (its save follows when the read merged anything).
        std::function<void()> reload;
        /// Saves the store's state again.
        std::function<void()> resave;
    };

    explicit KeyringWait(Retry retry, QObject *parent = nullptr);

    /// What the store's load answered.
    void noteLoad(SealedFile::LoadResult result);
    /// What the store's latest save answered.
    void noteSave(SealedFile::SaveResult result);
    /// A change the store keeps until its load has read the file (the load waits for the key).
    void noteHeldBack();

    [[nodiscard]] bool loadWaits() const { return m_loadWaits; }
    [[nodiscard]] bool saveWaits() const { return m_saveWaits; }
    [[nodiscard]] bool isWaiting() const { return m_loadWaits || m_saveWaits; }

    /// Runs the retry now, as a keyring change would (tests, and stores that learn of the key
    /// another way).
    void keyringChanged();

private:
    void watch();

    Retry m_retry;
    bool m_loadWaits = false;
    bool m_saveWaits = false;
    /// A change waited for the key and has not been written since.
    bool m_heldBack = false;
    bool m_watching = false;
};
