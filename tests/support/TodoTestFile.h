// A to-do file of one test's own: sealed under a fixed key, in the test's folder, empty at start.
#pragma once

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "docks/todos/TodoFile.h"

#include <QtCore/QFile>

#include <memory>

namespace TodoTesting {

/// Removes what an earlier test left at `path` and gives the file over it.
[[nodiscard]] inline std::shared_ptr<TodoFile> freshTodoFile(const QString &path)
{
    QFile::remove(path);
    const AtRestKey key = *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x5a'));
    return std::make_shared<TodoFile>(path, [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
}

} // namespace TodoTesting
