// The to-do lists' own sealed file: named values (one list per account) kept whole in
// "todos.dat", sealed in the at-rest envelope.
#pragma once

#include "account/SealedFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

/// @brief The values of the to-do store, read once and written whole after each change. Main
/// thread, synchronous (the file is small: at most 100 notes per account).
///
/// Without the key the file is left as it is and every write is refused (`waitingForKey`) until a
/// later load reads it; a file that does not open or decode with the key is set aside
/// ("<name>.unreadable-<time>") before anything is written in its place.
class TodoFile {
public:
    enum class Read { loaded, missing, setAside, waitingForKey };

    TodoFile(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey = {});

    /// "todos.dat" in the data folder, under the process's at-rest key.
    [[nodiscard]] static std::shared_ptr<TodoFile> application();

    /// Reads the file (again); the values are what it holds, or none.
    Read load();
    [[nodiscard]] bool waitsForKey() const { return m_waitingForKey; }

    [[nodiscard]] bool contains(const QString &name) const { return m_values.contains(name); }
    [[nodiscard]] QByteArray value(const QString &name) const { return m_values.value(name); }
    [[nodiscard]] QStringList names() const { return m_values.keys(); }

    /// Each change is written at once; what the write answered.
    SealedFile::SaveResult setValue(const QString &name, const QByteArray &value);
    SealedFile::SaveResult remove(const QStringList &names);
    /// Several values set in one write.
    SealedFile::SaveResult setValues(const QMap<QString, QByteArray> &values);

private:
    SealedFile::SaveResult write();

    QString m_path;
    SealedFile::SealBytes m_seal;
    SealedFile::SealBytes m_open;
    SealedFile::HasKey m_hasKey;
    QMap<QString, QByteArray> m_values;
    bool m_waitingForKey = false;
};
