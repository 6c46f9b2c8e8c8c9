// What the connected services are known as (account, user and workspace names, a service's offered
// tools) and the user's own texts kept with them (the custom instructions, the skills, the Zuz Links
// and floating windows), sealed in "connections.dat" beside the other stores of user content.
#pragma once

#include "account/SealedValues.h"

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcConnections)

class KeyringWait;
class Settings;

/// @brief The connection records of every service, read at start and written after each change.
/// Main thread.
///
/// While the keyring gives no key the file is not read; values an older version left in the
/// settings file are read from there meanwhile, and changes are kept in memory (the user is told
/// through KeyringWaitNotice). When the key comes the file is read, what the settings file still
/// holds moves in (a value the file holds already is newer and stays), the changes made meanwhile
/// are written over both, the moved keys leave the settings file and `reloaded` is emitted.
/// A value made meanwhile over a name with a merge (a whole list) is first merged with what the
/// file held, so that a list changed while its sealed form was unread does not replace it.
class ConnectionRecords : public QObject {
    Q_OBJECT

public:
    struct Services {
        /// Unset: "connections.dat" in the data folder under the process's at-rest key.
        std::shared_ptr<SealedValues> file;
        /// Where older versions kept the records; none: Settings::shared().
        Settings *settings = nullptr;
    };

    explicit ConnectionRecords(Services services, QObject *parent = nullptr);
    ~ConnectionRecords() override;

    /// The application's records, over Settings::shared().
    [[nodiscard]] static ConnectionRecords &shared();
    /// The records that go with `settings`: shared() for the application's settings; for another
    /// settings object, records kept in memory for as long as that object lives.
    [[nodiscard]] static ConnectionRecords &of(Settings &settings);

    [[nodiscard]] static QString fileName();
    /// The names older versions kept in the settings file, moved into the records.
    [[nodiscard]] static const QStringList &movedNames();

    [[nodiscard]] std::optional<QByteArray> value(const QString &name) const;
    [[nodiscard]] std::optional<QString> text(const QString &name) const;

    /// Sets each name to its value (none: removes it) in one write; kept in memory while the key
    /// is missing. The names leave the settings file at once.
    void set(const QMap<QString, std::optional<QByteArray>> &changes);
    void setText(const QMap<QString, std::optional<QString>> &changes);

    /// How a value set while the file waited for its key joins what the file held under the same
    /// name once it opens: (held, meanwhile) -> the value written.
    using Merge = std::function<QByteArray(const QByteArray &held, const QByteArray &meanwhile)>;
    void setMerge(const QString &name, Merge merge);

    /// Removes every record, the file and what the settings file held of them.
    void wipe();

    /// Moves what the settings file holds into the file (never over a value it holds, nor over a
    /// change made meanwhile) once the file is read; the keys stay in the settings file until the
    /// file has taken them. Done at construction and by each record's reader as it starts.
    void moveFromSettings();

    /// The file has not been read yet for want of a key.
    [[nodiscard]] bool waitsForKey() const { return m_loadWaits; }

Q_SIGNALS:
    /// The file was read once the key came: every value may have changed.
    void reloaded();
    /// The value of the name was set or removed through set(), or may have changed with a reload.
    void valueChanged(const QString &name);

private:
    void reloadWithKey();
    void resave();
    [[nodiscard]] Settings &settings() const;

    Services m_services;
    std::shared_ptr<SealedValues> m_file;
    /// Changes made while the file waits for its key (none: removed).
    QMap<QString, std::optional<QByteArray>> m_pending;
    QMap<QString, Merge> m_merges;
    bool m_loadWaits = false;
    KeyringWait *m_keyWait;
};
