#include "docks/todos/TodoFile.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/AppPaths.h"
#include "docks/todos/TodoStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace {

SealedFile::LogLines todoFileLog()
{
    return { &lcTodos(), "to-do file", "the to-dos" };
}

} // namespace

TodoFile::Value::Value(MakeBytes make)
    : m_made(std::make_shared<Made>())
{
    m_made->make = std::move(make);
}

QByteArray TodoFile::Value::bytes() const
{
    if (!m_made)
        return m_bytes;
    Made &made = *m_made;
    std::call_once(made.once, [&made] {
        made.bytes = made.make();
        made.make = nullptr;
    });
    return made.bytes;
}

TodoFile::TodoFile(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey)
    : m_path(std::move(path))
    , m_seal(std::move(seal))
    , m_open(std::move(open))
    , m_hasKey(std::move(hasKey))
    , m_file(std::make_unique<SealedFile>(m_path, m_seal, m_open, u"TodoFile"_s, todoFileLog(), m_hasKey))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(writeDelay);
    connect(&m_delay, &QTimer::timeout, this, &TodoFile::flush);
    // Quitting does not wait for the moment to pass.
    if (QCoreApplication::instance())
        PendingSaves::addFlush(this, [this] { flush(); });
}

TodoFile::~TodoFile()
{
    // What is still to be written goes to the worker's queue, and the worker's going writes it all.
    m_delay.stop();
    if (m_unwritten) {
        startWrite();
        m_unwritten.reset();
    }
    m_file.reset();
}

std::shared_ptr<TodoFile> TodoFile::application()
{
    return std::make_shared<TodoFile>(
        AppPaths::dataFile(u"todos.dat"_s), [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, [] { return atRestKey().has_value(); });
}

TodoFile::Read TodoFile::load()
{
    // The values in memory are what the file holds once the writes under way have ended.
    if (m_writing || m_unwritten)
        return Read::loaded;
    SealedValues reader(m_path, m_seal, m_open, todoFileLog(), m_hasKey);
    const Read read = reader.load();
    m_waitingForKey = reader.waitsForKey();
    m_values.clear();
    for (const QString &name : reader.names())
        m_values.insert(name, Value(reader.value(name)));
    return read;
}

bool TodoFile::setValue(const QString &name, const QByteArray &value)
{
    return setValues({ { name, value } });
}

bool TodoFile::remove(const QStringList &names)
{
    return setValues({}, names);
}

bool TodoFile::setValues(const QMap<QString, QByteArray> &values, const QStringList &removed)
{
    if (m_waitingForKey)
        return false;
    for (const QString &name : removed)
        m_values.remove(name);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), Value(it.value()));
    changed();
    return true;
}

bool TodoFile::setValueMade(const QString &name, MakeBytes make)
{
    if (m_waitingForKey)
        return false;
    m_values.insert(name, Value(std::move(make)));
    changed();
    return true;
}

void TodoFile::changed()
{
    if (m_path.isEmpty())
        return;
    if (!m_unwritten)
        m_unwritten.emplace();
    // With a write under way, written after it with whatever else changes meanwhile.
    if (!m_writing && !m_delay.isActive())
        m_delay.start();
}

void TodoFile::flush()
{
    m_delay.stop();
    if (!m_unwritten || m_writing)
        return;
    // The write counts as under way before the change it carries stops counting.
    startWrite();
    m_unwritten.reset();
}

SealedFile::SaveResult TodoFile::writeNow(const QMap<QString, QByteArray> &values)
{
    if (m_waitingForKey)
        return SealedFile::SaveResult::waitingForKey;
    if (m_writing) {
        (void)setValues(values);
        return SealedFile::SaveResult::skipped;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), Value(it.value()));
    QMap<QString, QByteArray> all;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        all.insert(it.key(), it.value().bytes());
    SealedValues writer(m_path, m_seal, m_open, todoFileLog(), m_hasKey);
    return writer.setValues(all);
}

void TodoFile::startWrite()
{
    m_writing = true;
    const qint64 generation = ++m_generation;
    // Made on the worker: the values' own bytes, then the file's text, one JSON object of them in
    // Base64 (as SealedValues reads it).
    SealedFile::Encode encode = [values = m_values]() -> std::optional<QByteArray> {
        if (values.isEmpty())
            return std::nullopt; // nothing to keep: the file goes
        QJsonObject object;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            object.insert(it.key(), QString::fromLatin1(it.value().bytes().toBase64()));
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    m_tasks.track(
        TaskHandle::start([self = QPointer<TodoFile>(this), file = m_file.get(), encode = std::move(encode),
                              generation](std::stop_token) { return write(self, file, encode, generation); }));
}

QCoro::Task<void> TodoFile::write(
    QPointer<TodoFile> self, SealedFile *file, SealedFile::Encode encode, qint64 generation)
{
    // Queued on the worker before the first suspension, while the file is certainly there.
    const SealedFile::SaveResult result = co_await file->save(std::move(encode), generation);
    if (self)
        self->writeEnded(result);
}

void TodoFile::writeEnded(SealedFile::SaveResult result)
{
    m_writing = false;
    if (m_unwritten) {
        flush();
        return;
    }
    Q_EMIT written(result);
}
