// One file of user content sealed in the at-rest envelope, read and written on a worker of its own.
#pragma once

#include "base/async/SerialExecutor.h"

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

/// @brief The one owner of a sealed file: reads and writes run one at a time on a worker, and a
/// save older than one already handled does nothing. What the file holds is decoded and encoded
/// by its user; this class only knows sealed bytes.
class SealedFile {
public:
    /// Seals or opens the file's bytes (the envelope's UTF-8 forms).
    using SealBytes = std::function<std::optional<QByteArray>(QByteArrayView)>;
    /// Takes the opened text of the file; false when it does not decode. Runs on the worker.
    using Decode = std::function<bool(const QByteArray &)>;
    /// The text to write; none when there is nothing to keep (the file is removed). Runs on the worker.
    using Encode = std::function<std::optional<QByteArray>()>;
    /// Whether the key is there now (the keyring gave it); asked on the worker before each open
    /// and seal. Unset: a fixed key, always there.
    using HasKey = std::function<bool()>;

    enum class LoadResult {
        /// The file opened and decoded.
        loaded,
        /// There is no file (or no path).
        missing,
        /// The file did not open or decode with the key and was set aside.
        setAside,
        /// There is no key yet (the keyring is locked or absent), or the file is there but cannot
        /// be read now: the file was left as it is and every save is refused until a later load
        /// reads it.
        waitingForKey,
    };
    enum class SaveResult {
        saved,
        /// Older than a save already handled, or no path.
        skipped,
        /// No key yet, or the file has not been read with one: nothing was written.
        waitingForKey,
        failed,
    };

    /// How the file speaks in the log: "Unreadable <unreadable> set aside as <name>." and
    /// "Couldn't save <saving>: <reason>".
    struct LogLines {
        const QLoggingCategory *category = nullptr;
        const char *unreadable = "";
        const char *saving = "";
    };

    /// The file at `path` (empty: nothing is read or written), sealed and opened with the two
    /// functions, on a worker named `workerName`.
    SealedFile(
        QString path, SealBytes seal, SealBytes open, const QString &workerName, LogLines log, HasKey hasKey = {});
    SealedFile(const SealedFile &) = delete;
    SealedFile &operator=(const SealedFile &) = delete;
    ~SealedFile();

    [[nodiscard]] QString path() const { return m_path; }

    /// Opens the file and hands its text to `decode`. A missing file is not decoded. Without a key,
    /// or when the file is there but cannot be read (no permission, a disk error: said once in the
    /// log), the file is left in place, nothing is decoded and every save is refused until a later
    /// load reads it; a file
    /// that does not open or decode with the key is renamed "<name>.unreadable-<time>" (a name no
    /// other copy has; copies are never removed), so that a later save does not destroy what
    /// another key may still open.
    QCoro::Task<LoadResult> load(Decode decode);
    /// Seals and writes what `encode` gives when `generation` is newer than the last save handled,
    /// as a file only its owner can read (in folders only the owner can enter). Nothing is written
    /// (and the generation is not used up) while there is no key or while the file a load found
    /// has not been read. Failures are logged. Saves still queued when the file goes are written
    /// first.
    QCoro::Task<SaveResult> save(Encode encode, qint64 generation);

    /// "<path>.unreadable-<yyyyMMdd-HHmmss>", with "-2", "-3", ... added when that name is taken.
    [[nodiscard]] static QString asideName(const QString &path);

private:
    LoadResult loadNow(const Decode &decode);
    SaveResult saveNow(const Encode &encode, qint64 generation);
    [[nodiscard]] bool keyIsThere() const { return !m_hasKey || m_hasKey(); }

    QString m_path;
    SealBytes m_seal;
    SealBytes m_open;
    LogLines m_log;
    HasKey m_hasKey;
    qint64 m_savedGeneration = 0;
    /// A load found the file but had no key to read it with (worker only).
    bool m_unreadForWantOfKey = false;
    /// A load found the file but could not read it at all (worker only).
    bool m_unopenable = false;
    std::unique_ptr<SerialExecutor> m_executor;
};
