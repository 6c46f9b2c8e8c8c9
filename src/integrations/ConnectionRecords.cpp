#include "integrations/ConnectionRecords.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeyringWait.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcConnections, "tamsorvell.pravel.Connections")

namespace {

/// The user's lists (skills, Zuz Links, floating windows), each followed by the copy an unreadable
/// value of it was set aside as.
const QStringList &userLists()
{
    static const QStringList names = [] {
        QStringList out;
        for (const QString &list : { SettingsKeys::userSkills, SettingsKeys::userVovazudive, SettingsKeys::copilotWindows })
            out << list << list + u"Unreadable";
        return out;
    }();
    return names;
}

/// Kept as bytes in the settings file (the rest as text).
bool movesAsBytes(const QString &name)
{
    return name == SettingsKeys::granolaMCPToolDefinitions || userLists().contains(name);
}

std::optional<QByteArray> settingsValue(const Settings &settings, const QString &name)
{
    const QVariant stored = settings.storedValue(name);
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    if (movesAsBytes(name))
        return Settings::convert<QByteArray>(stored);
    const std::optional<QString> text = Settings::convert<QString>(stored);
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

std::shared_ptr<SealedValues> applicationFile()
{
    return std::make_shared<SealedValues>(AppPaths::dataFile(ConnectionRecords::fileName()),
        [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); },
        SealedFile::LogLines { &lcConnections(), "connection records", "the connection records" },
        [] { return atRestKey().has_value(); });
}

} // namespace

ConnectionRecords::ConnectionRecords(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_file(m_services.file ? m_services.file : applicationFile())
    , m_keyWait(new KeyringWait({ [this] { reloadWithKey(); }, [this] { resave(); }, u"connections"_s }, this))
{
    const SealedValues::Read read = m_file->load();
    // A file that is not there yet waits for the key as well: what the settings file holds moves
    // only into a file that can be written.
    m_loadWaits = read == SealedValues::Read::waitingForKey || !m_file->hasKey();
    m_keyWait->noteLoad(m_loadWaits ? SealedFile::LoadResult::waitingForKey : SealedFile::LoadResult::loaded);
    if (!m_loadWaits)
        moveFromSettings();
}

ConnectionRecords::~ConnectionRecords() = default;

ConnectionRecords &ConnectionRecords::shared()
{
    static auto *records = new ConnectionRecords({}, QCoreApplication::instance());
    return *records;
}

ConnectionRecords &ConnectionRecords::of(Settings &settings)
{
    if (&settings == &Settings::shared())
        return shared();
    if (auto *records = settings.findChild<ConnectionRecords *>(QString(), Qt::FindDirectChildrenOnly))
        return *records;
    Services services;
    services.file = std::make_shared<SealedValues>(
        QString(), nullptr, nullptr, SealedFile::LogLines { &lcConnections(), "", "" });
    services.settings = &settings;
    return *new ConnectionRecords(std::move(services), &settings);
}

QString ConnectionRecords::fileName()
{
    return u"connections.dat"_s;
}

const QStringList &ConnectionRecords::movedNames()
{
    static const QStringList names = QStringList { SettingsKeys::linearOrganizationName,
        SettingsKeys::linearUserName, SettingsKeys::linearUserID, SettingsKeys::linearURLKey,
        SettingsKeys::notionIntegrationName, SettingsKeys::notionWorkspaceName, SettingsKeys::slackUserID,
        SettingsKeys::slackUserName, SettingsKeys::slackTeamName, SettingsKeys::granolaMCPToolDefinitions,
        SettingsKeys::githubLogin.name,
        // The user's own texts.
        SettingsKeys::customInstructions.name }
        + userLists();
    return names;
}

Settings &ConnectionRecords::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::shared();
}

std::optional<QByteArray> ConnectionRecords::value(const QString &name) const
{
    if (const auto pending = m_pending.constFind(name); pending != m_pending.constEnd())
        return *pending;
    if (m_file->contains(name))
        return m_file->value(name);
    // Not moved yet: the file has not been read.
    if (m_loadWaits && movedNames().contains(name))
        return settingsValue(settings(), name);
    return std::nullopt;
}

std::optional<QString> ConnectionRecords::text(const QString &name) const
{
    const std::optional<QByteArray> bytes = value(name);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

void ConnectionRecords::set(const QMap<QString, std::optional<QByteArray>> &changes)
{
    Settings &stored = settings();
    bool clearCopies = false;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (stored.storedValue(it.key()).isValid()) {
            stored.remove(it.key());
            clearCopies = true;
        }
    }
    if (clearCopies)
        stored.sync();
    if (m_loadWaits) {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            m_pending.insert(it.key(), it.value());
        m_keyWait->noteHeldBack();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            Q_EMIT valueChanged(it.key());
        return;
    }
    QMap<QString, QByteArray> values;
    QStringList removed;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value())
            values.insert(it.key(), *it.value());
        else
            removed.append(it.key());
    }
    m_keyWait->noteSave(m_file->setValues(values, removed));
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        Q_EMIT valueChanged(it.key());
}

void ConnectionRecords::setText(const QMap<QString, std::optional<QString>> &changes)
{
    QMap<QString, std::optional<QByteArray>> bytes;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        bytes.insert(it.key(), it.value() ? std::optional(it.value()->toUtf8()) : std::nullopt);
    set(bytes);
}

void ConnectionRecords::setMerge(const QString &name, Merge merge)
{
    m_merges.insert(name, std::move(merge));
}

void ConnectionRecords::wipe()
{
    m_pending.clear();
    if (!m_file->path().isEmpty())
        QFile::remove(m_file->path());
    (void)m_file->load();
    if (m_file->path().isEmpty())
        (void)m_file->remove(m_file->names());
    m_loadWaits = false;
    m_keyWait->noteLoad(SealedFile::LoadResult::loaded);
    // Nothing is held back any more.
    m_keyWait->noteSave(SealedFile::SaveResult::saved);
    Settings &stored = settings();
    for (const QString &name : movedNames())
        stored.remove(name);
    stored.sync();
}

void ConnectionRecords::reloadWithKey()
{
    if (!m_loadWaits || !m_file->hasKey() || m_file->load() == SealedValues::Read::waitingForKey)
        return;
    m_loadWaits = false;
    m_keyWait->noteLoad(SealedFile::LoadResult::loaded);
    moveFromSettings();
    if (!m_pending.isEmpty()) {
        QMap<QString, std::optional<QByteArray>> meanwhile = std::exchange(m_pending, {});
        for (auto it = meanwhile.begin(); it != meanwhile.end(); ++it) {
            const auto merge = m_merges.constFind(it.key());
            if (it.value() && merge != m_merges.constEnd() && m_file->contains(it.key()))
                it.value() = (*merge)(m_file->value(it.key()), *it.value());
        }
        set(meanwhile);
    }
    for (const QString &name : movedNames())
        Q_EMIT valueChanged(name);
    Q_EMIT reloaded();
}

void ConnectionRecords::resave()
{
    m_keyWait->noteSave(m_file->setValues({}));
}

void ConnectionRecords::moveFromSettings()
{
    if (m_loadWaits)
        return;
    Settings &stored = settings();
    QMap<QString, QByteArray> moved;
    QStringList names;
    for (const QString &name : movedNames()) {
        if (!stored.storedValue(name).isValid())
            continue;
        names.append(name);
        const std::optional<QByteArray> value = settingsValue(stored, name);
        // What the file holds already, or what was changed since, is newer than what an older
        // version left behind.
        if (value && !m_file->contains(name) && !m_pending.contains(name))
            moved.insert(name, *value);
    }
    if (names.isEmpty())
        return;
    if (!moved.isEmpty()) {
        const SealedFile::SaveResult result = m_file->setValues(moved);
        // Kept in memory and written with the next change; the keys leave the settings file at a
        // later start, once the file has taken them.
        if (result != SealedFile::SaveResult::saved && result != SealedFile::SaveResult::skipped)
            return;
    }
    for (const QString &name : std::as_const(names))
        stored.remove(name);
    stored.sync();
    qCInfo(lcConnections, "Moved %lld connection records into their sealed file.", static_cast<long long>(names.size()));
}
