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
/// by its user; this class only knows sealed text.
class SealedFile {
public:
    using Seal = std::function<std::optional<QString>(const QString &)>;
    /// Takes the opened text of the file; false when it does not decode. Runs on the worker.
    using Decode = std::function<bool(const QByteArray &)>;
    /// The text to write; none when there is nothing to keep (the file is removed). Runs on the worker.
    using Encode = std::function<std::optional<QByteArray>()>;

    /// How the file speaks in the log: "Unreadable <unreadable> set aside as <name>." and
    /// "Couldn't save <saving>: <reason>".
    struct LogLines {
        const QLoggingCategory *category = nullptr;
        const char *unreadable = "";
        const char *saving = "";
    };

    /// The file at `path` (empty: nothing is read or written), sealed and opened with the two
    /// functions, on a worker named `workerName`.
    SealedFile(QString path, Seal seal, Seal open, const QString &workerName, LogLines log);
    SealedFile(const SealedFile &) = delete;
    SealedFile &operator=(const SealedFile &) = delete;
    ~SealedFile();

    [[nodiscard]] QString path() const { return m_path; }

    /// Opens the file and hands its text to `decode`. A missing file is not decoded; a file that
    /// is there but does not open or decode is set aside as "<name>.unreadable", so that a later
    /// save does not destroy what another key may still open.
    QCoro::Task<void> load(Decode decode);
    /// Seals and writes what `encode` gives when `generation` is newer than the last save handled.
    /// Failures are only logged.
    QCoro::Task<void> save(Encode encode, qint64 generation);

private:
    void loadNow(const Decode &decode);
    void saveNow(const Encode &encode, qint64 generation);

    QString m_path;
    Seal m_seal;
    Seal m_open;
    LogLines m_log;
    qint64 m_savedGeneration = 0;
    std::unique_ptr<SerialExecutor> m_executor;
};
