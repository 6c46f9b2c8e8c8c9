// The opt-in English word vectors of vault recall: fetched from the model hub at one resolved
// revision, every file checked against what the hub publishes for it, and recorded so a launch
// loads them only when the recorded files are complete.
#pragma once

#include "models/local/ModelHubCache.h"
#include "models/local/ModelHubClient.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class WordEmbedding;

namespace WordVectorFiles {

/// The static embedding (MIT licence): an F32 matrix 256 wide and its WordPiece tokenizer.
inline const QString repository = QStringLiteral("minishlab/potion-base-8M");
inline const QString matrixFile = QStringLiteral("model.safetensors");
inline const QString tokenizerFile = QStringLiteral("tokenizer.json");
/// What the settings row and the README state as the download size.
inline constexpr qint64 downloadBytes = 31'000'000;

/// What a finished fetch recorded: the commit the revision resolved to and each file's SHA-256.
struct Record {
    QString repository;
    QString revision;
    QHash<QString, QString> sha256;
    friend bool operator==(const Record &, const Record &) = default;
};

/// "word-vectors.json" in the application's data folder.
[[nodiscard]] QString defaultRecordPath();
[[nodiscard]] std::optional<Record> readRecord(const QString &path);
/// The table id of recorded files: derived from the matrix file's SHA-256 (1 to 2^31-1).
[[nodiscard]] int tableID(const Record &record);
/// Git's id of a blob of these bytes (the SHA-1 of "blob <length>\0" and the bytes), lower-case hex.
[[nodiscard]] QString gitBlobID(const QByteArray &bytes);

/// Resolves "main" once, then fetches both files at that commit: the matrix against the SHA-256
/// the hub publishes for it, the tokenizer against its git blob id in the hub's listing of that
/// commit; records the commit and both SHA-256s. Throws ModelDownloadError (a mismatch
/// included), TransportError or CancelledError. Main thread.
QCoro::Task<Record> fetch(QUrl hub, ModelHubCache cache, QString recordPath, ModelHubClient::Progress progress = {},
    std::stop_token token = {});

/// The table of the recorded files, when the record is there and both files still hold the bytes
/// it names; none otherwise. Blocking (reads about 31 MB); call off the main thread.
[[nodiscard]] std::shared_ptr<const WordEmbedding> loadRecorded(const QString &recordPath, const ModelHubCache &cache);

} // namespace WordVectorFiles
