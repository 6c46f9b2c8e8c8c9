// Helpers shared by the conversation store tests.
#pragma once

#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "conversation/ChatSession.h"
#include "conversation/ConversationStore.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QTemporaryDir>

#include <QCoroTask>

#include <openssl/rand.h>

namespace ConversationTestSupport {

/// Runs a task to its end on the test's event loop and gives its value (failing on an error).
template <typename T> T run(QCoro::Task<T> task)
{
    Outcome<T> outcome = QCoro::waitFor(settle(std::move(task)));
    if constexpr (std::is_void_v<T>)
        outcome.value();
    else
        return std::move(outcome).value();
}

inline AtRestKey randomKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

/// A conversation saved `secondsAfterEpoch` seconds into 2026.
inline ChatSession session(const QString &id, const QString &title, qint64 seconds,
    const QString &content = QStringLiteral("hello"), std::optional<QString> projectID = std::nullopt)
{
    ChatSession s;
    s.id = id;
    s.title = title;
    s.messages = { { QStringLiteral("user"), content, std::nullopt },
        { QStringLiteral("assistant"), QStringLiteral("answer"), std::nullopt } };
    s.modelID = QStringLiteral("model-a");
    s.startedAt = QDateTime::fromSecsSinceEpoch(1767225600 + seconds, Qt::UTC);
    s.messageCount = 2;
    s.projectID = std::move(projectID);
    return s;
}

inline QStringList ids(const QList<ChatSession> &sessions)
{
    QStringList list;
    for (const ChatSession &s : sessions)
        list.append(s.id);
    return list;
}

/// A conversation store on a real, sealed database file in its own temporary folder, with no cloud
/// account: where an app under test saves its ended conversations.
struct StoreOnFile {
    explicit StoreOnFile(Clock &clock)
        : database(dir.filePath(QStringLiteral("conversations.sqlite3")),
            SQLiteConversationDatabase::Sealer::withKey(randomKey()))
        , store(ConversationStore::Services {
              .database = &database,
              .cloudAvailable = [] { return false; },
              .settings = &Settings::shared(),
              .clock = &clock,
          })
    {
    }

    QTemporaryDir dir;
    SQLiteConversationDatabase database;
    ConversationStore store;
};

} // namespace ConversationTestSupport
