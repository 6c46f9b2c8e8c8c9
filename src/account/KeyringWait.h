// What a store on a sealed file does while the keyring gives no key.
#pragma once

#include "account/SealedFile.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class KeyringWait;

/// @brief The process's held-back changes: which stores keep changes that wait for the keyring,
/// and the one notice of them. The user is told once per locked stretch (the app's shell shows
/// `savesHeldBack` as a desktop notification); the quit path asks which changes still wait and
/// retries them once the keyring opens. Main thread.
class KeyringWaitNotice : public QObject {
    Q_OBJECT

public:
    static const QString title;
    static const QString sentence;
    /// The quit's notice when the keyring stayed locked.
    static const QString lostTitle;
    /// "The keyring stayed locked, so Quorvel couldn't keep your changes to " + what + "."
    [[nodiscard]] static QString lostSentence(const QStringList &what);

    /// The process-wide notice.
    [[nodiscard]] static KeyringWaitNotice &shared();

    /// What the stores holding back changes keep (each store's label once, in the order they began
    /// to wait); empty when every change was written.
    [[nodiscard]] QStringList heldBack() const;
    [[nodiscard]] bool hasHeldBack() const { return !m_holders.isEmpty(); }
    /// Runs every holder's retry now, as a keyring change would (the quit path, after an unlock).
    void retryAll();
    [[nodiscard]] bool isReported() const { return m_reported; }

Q_SIGNALS:
    void savesHeldBack(const QString &title, const QString &sentence);
    /// The last held-back change was written.
    void allWritten();

private:
    friend class KeyringWait;
    /// The store holds back a change: told unless told since the last stretch ended.
    void hold(KeyringWait *wait);
    /// The store has written what it held back (or went).
    void release(KeyringWait *wait);

    QList<QPointer<KeyringWait>> m_holders;
    bool m_reported = false;
};

/// @brief The one rule of every store on a SealedFile while the keyring is locked: wait for the key,
/// read the file when it comes, then write what was saved meanwhile.
///
/// The store tells it what its load and its saves answered. After a waitingForKey it watches the
/// keyring (SecretServiceWatch); when the keyring changes it calls `reload` if the load waited (the
/// store keeps what changed meanwhile, merges it with what the file holds and saves the result),
/// else `resave`. A save held back is registered with KeyringWaitNotice under `what` until a save
/// is written. Main thread.
///
/// @code
///   m_keyWait = new KeyringWait({ [this] { startLoad(); }, [this] { save(); }, u"projects"_s }, this);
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
        /// What the store keeps, as the quit's notice names it ("workspaces").
        QString what;
    };

    explicit KeyringWait(Retry retry, QObject *parent = nullptr);
    ~KeyringWait() override;

    /// What the store's load answered.
    void noteLoad(SealedFile::LoadResult result);
    /// What the store's latest save answered.
    void noteSave(SealedFile::SaveResult result);
    /// A change the store keeps until its load has read the file (the load waits for the key).
    void noteHeldBack();

    [[nodiscard]] bool loadWaits() const { return m_loadWaits; }
    [[nodiscard]] bool saveWaits() const { return m_saveWaits; }
    [[nodiscard]] bool isWaiting() const { return m_loadWaits || m_saveWaits; }
    /// A change waited for the key and has not been written since.
    [[nodiscard]] bool holdsBack() const { return m_heldBack; }
    [[nodiscard]] const QString &what() const { return m_retry.what; }

    /// Runs the retry now, as a keyring change would (tests, and stores that learn of the key
    /// another way).
    void keyringChanged();

private:
    void watch();
    void setHeldBack(bool held);

    Retry m_retry;
    bool m_loadWaits = false;
    bool m_saveWaits = false;
    bool m_heldBack = false;
    bool m_watching = false;
};
