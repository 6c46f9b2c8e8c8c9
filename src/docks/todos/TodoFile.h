// The to-do lists' own sealed file: named values (one list per account) kept whole in
// "todos.dat", sealed in the at-rest envelope.
#pragma once

#include "account/SealedFile.h"
#include "account/SealedValues.h"
#include "base/async/PendingSaves.h"
#include "base/async/RunningTasks.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// @brief The values of the to-do store, read once (SealedValues) and written whole after each
/// change on a worker of the file's own (SealedFile), so that sealing and writing never hold up the
/// screen. Main thread.
///
/// A change is taken at once and written in the background a moment later (`writeDelay`), so that
/// the write does not take the processor from the frames the change sets moving; the changes of that
/// moment, and those made while a write is under way, go in one write (the latest values win). What
/// is not yet written counts as a save under way (PendingSaves): quitting starts it at once and waits
/// for it, and the file's going writes it first. Without the key the file is left as it is and every change is refused
/// until a later load reads it; a file that does not open or decode with the key is set aside before anything is
/// written in its place. An empty path keeps the values in memory only.
class TodoFile : public QObject {
    Q_OBJECT

public:
    using Read = SealedValues::Read;
    /// How long a change waits before its write starts.
    static constexpr std::chrono::milliseconds writeDelay { 300 };

    TodoFile(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey = {});
    ~TodoFile() override;

    /// "todos.dat" in the data folder, under the process's at-rest key.
    [[nodiscard]] static std::shared_ptr<TodoFile> application();

    [[nodiscard]] QString path() const { return m_path; }

    /// Reads the file (again); the values are what it holds, or none. While writes are under way
    /// the values stay: they are what the file will hold.
    Read load();
    [[nodiscard]] bool waitsForKey() const { return m_waitingForKey; }
    /// Whether the key is there now.
    [[nodiscard]] bool hasKey() const { return !m_hasKey || m_hasKey(); }

    [[nodiscard]] bool contains(const QString &name) const { return m_values.contains(name); }
    [[nodiscard]] QByteArray value(const QString &name) const { return m_values.value(name).bytes(); }
    [[nodiscard]] QStringList names() const { return m_values.keys(); }

    /// Takes the change and queues its write; false (and nothing changes) while the file waits for
    /// the key. What the write answers is `written`.
    bool setValue(const QString &name, const QByteArray &value);
    bool remove(const QStringList &names);
    /// Several values set and removed in one write.
    bool setValues(const QMap<QString, QByteArray> &values, const QStringList &removed = {});
    /// Makes a value's bytes (from what it captured); any thread, once.
    using MakeBytes = std::function<QByteArray()>;
    /// As setValue, with bytes made when first needed: by the write, on the worker (so that the
    /// encoding stays off this thread too), or by a read of the value here.
    bool setValueMade(const QString &name, MakeBytes make);
    /// As setValues, but written at once on this thread, when no write is under way (the moves at
    /// start, whose next step waits for the answer); with a write under way it is queued as any
    /// change and answers `skipped`.
    SealedFile::SaveResult writeNow(const QMap<QString, QByteArray> &values);

    /// A change is not yet written: it waits for its moment, or a write is under way.
    [[nodiscard]] bool isWriting() const { return m_writing || m_unwritten.has_value(); }

Q_SIGNALS:
    /// A write ended with no change waiting behind it: what it answered for the values as they are.
    void written(SealedFile::SaveResult result);

private:
    /// A value, or the making of it: made once, by whichever thread first needs it.
    class Value {
    public:
        Value() = default;
        explicit Value(QByteArray bytes)
            : m_bytes(std::move(bytes))
        {
        }
        explicit Value(MakeBytes make);
        [[nodiscard]] QByteArray bytes() const;

    private:
        struct Made {
            MakeBytes make;
            std::once_flag once;
            QByteArray bytes;
        };
        QByteArray m_bytes;
        std::shared_ptr<Made> m_made;
    };

    /// Writes the values as they now are, a moment later or after the write under way.
    void changed();
    /// Starts the write of what is not yet written, unless a write is under way (it follows that).
    void flush();
    void startWrite();
    void writeEnded(SealedFile::SaveResult result);
    static QCoro::Task<void> write(
        QPointer<TodoFile> self, SealedFile *file, SealedFile::Encode encode, qint64 generation);

    QString m_path;
    SealedFile::SealBytes m_seal;
    SealedFile::SealBytes m_open;
    SealedFile::HasKey m_hasKey;
    QMap<QString, Value> m_values;
    bool m_waitingForKey = false;
    /// The writer; its going writes what it still has queued.
    std::unique_ptr<SealedFile> m_file;
    qint64 m_generation = 0;
    bool m_writing = false;
    /// A change not yet handed to the worker (counted as under way).
    std::optional<PendingSaves::Scope> m_unwritten;
    QTimer m_delay;
    RunningTasks m_tasks;
};
