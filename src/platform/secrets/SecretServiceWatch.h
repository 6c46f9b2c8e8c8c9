// Notice of changes in the desktop's Secret Service: a collection unlocked or locked, items
// created or removed, the service starting.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

class QDBusObjectPath;
class QDBusServiceWatcher;

/// @brief Emits `changed` (once per burst) when the Secret Service on the session bus reports
/// that a collection or an item changed, or when the service appears; what waits for the keyring
/// (a key, a sealed file) then tries again. Also emitted when this process changes an item itself.
/// Lives on the main thread; `notifyLocalChange` may be called from any thread.
class SecretServiceWatch : public QObject {
    Q_OBJECT

public:
    explicit SecretServiceWatch(QObject *parent = nullptr);
    ~SecretServiceWatch() override;

    /// The process-wide watch on the session bus (made on first use, on the main thread).
    [[nodiscard]] static SecretServiceWatch &shared();

    /// Whether the watch could subscribe on the session bus.
    [[nodiscard]] bool isWatching() const { return m_watching; }

    /// Reports a change this process made (a key saved or removed).
    void notifyLocalChange();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onCollectionSignal(const QDBusObjectPath &path);
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void schedule();

    QTimer m_coalesce;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    bool m_watching = false;
};
