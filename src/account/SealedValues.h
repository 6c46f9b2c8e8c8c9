// Named values kept whole in one small sealed file, read once and written after each change.
#pragma once

#include "account/SealedFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

/// @brief A small file of named byte values sealed in the at-rest envelope. Main thread,
/// synchronous (for files of a few kilobytes).
///
/// Without the key the file is left as it is and every write is refused (`waitingForKey`) until a
/// later load reads it; a file that does not open or decode with the key is set aside
/// ("<name>.unreadable-<time>") before anything is written in its place. An empty path keeps the
/// values in memory only.
class SealedValues {
public:
    enum class Read { loaded, missing, setAside, waitingForKey };

    /// `log` names the file in its lines ("Unreadable <unreadable> set aside as <name>.",
    /// "Couldn't save <saving>: <reason>").
    SealedValues(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::LogLines log,
        SealedFile::HasKey hasKey = {});
    virtual ~SealedValues() = default;

    [[nodiscard]] QString path() const { return m_path; }

    /// Reads the file (again); the values are what it holds, or none.
    Read load();
    [[nodiscard]] bool waitsForKey() const { return m_waitingForKey; }
    /// Whether the key is there now.
    [[nodiscard]] bool hasKey() const { return !m_hasKey || m_hasKey(); }

    [[nodiscard]] bool contains(const QString &name) const { return m_values.contains(name); }
    [[nodiscard]] QByteArray value(const QString &name) const { return m_values.value(name); }
    [[nodiscard]] QStringList names() const { return m_values.keys(); }

    /// Each change is written at once; what the write answered.
    SealedFile::SaveResult setValue(const QString &name, const QByteArray &value);
    SealedFile::SaveResult remove(const QStringList &names);
    /// Several values set and removed in one write.
    SealedFile::SaveResult setValues(const QMap<QString, QByteArray> &values, const QStringList &removed = {});

private:
    SealedFile::SaveResult write();

    QString m_path;
    SealedFile::SealBytes m_seal;
    SealedFile::SealBytes m_open;
    SealedFile::LogLines m_log;
    SealedFile::HasKey m_hasKey;
    QMap<QString, QByteArray> m_values;
    bool m_waitingForKey = false;
};
