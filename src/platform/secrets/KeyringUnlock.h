// Asking the desktop's Secret Service to unlock the keyring, with its own prompt.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QtDBus/QDBusVariant>

class QDBusPendingCallWatcher;

/// @brief One request to unlock the default collection of the Secret Service on the session bus.
/// The service shows its own prompt (the password never passes through this process); the request
/// ends `unlocked` (also when the collection was open already), or `stayedLocked` when the user
/// dismissed the prompt or the service could not be asked. Main thread.
class KeyringUnlock : public QObject {
    Q_OBJECT

public:
    enum class State { idle, asking, unlocked, stayedLocked };

    explicit KeyringUnlock(QObject *parent = nullptr);
    ~KeyringUnlock() override;

    /// Starts the request (once); the answer comes as `ended`.
    void request();
    [[nodiscard]] State state() const { return m_state; }

Q_SIGNALS:
    void ended(bool unlocked);

private Q_SLOTS:
    void promptCompleted(bool dismissed, const QDBusVariant &result);

private:
    void aliasRead(QDBusPendingCallWatcher *call);
    void unlockAnswered(QDBusPendingCallWatcher *call);
    void finish(bool unlocked, const char *why);

    State m_state = State::idle;
    QString m_collection;
    QString m_prompt;
};
