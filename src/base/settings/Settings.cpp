#include "base/settings/Settings.h"

#include "base/json/JsonCoding.h"
#include "base/settings/SettingsJsonFormat.h"
#include "base/settings/SettingsKeys.h"
#include "base/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QSettings> fileStorage(const QString &path)
{
    // Made here, private from the start: QSettings would make it with the umask's mode when it
    // first writes.
    (void)PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    return std::make_unique<QSettings>(path, SettingsJsonFormat::format());
}

// The place QSettings gives organization "tamsorvell", application "pravel" in the user scope,
// taken from QStandardPaths so that its test mode keeps tests away from the user's file.
std::unique_ptr<QSettings> userStorage()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return fileStorage(QDir(folder).filePath(u"tamsorvell/pravel.json"_s));
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

template <typename T>
void addDefault(QVariantHash &table, const SettingsKey<T> &key)
{
    table.insert(key.name, QVariant::fromValue(key.defaultValue));
}

} // namespace

Settings::Settings(std::unique_ptr<QSettings> storage)
    : m_storage(std::move(storage))
{
}

Settings::Settings(const QString &path, QObject *parent)
    : QObject(parent)
    , m_storage(fileStorage(path))
{
}

Settings::~Settings() = default;

namespace {

QMutex isolatedPathMutex;
QString isolatedPath; // set by tests before or after the first shared()

} // namespace

Settings &Settings::shared()
{
    static Settings instance([] {
        QMutexLocker lock(&isolatedPathMutex);
        return isolatedPath.isEmpty() ? userStorage() : fileStorage(isolatedPath);
    }());
    return instance;
}

void Settings::useIsolatedStorageForTests(const QString &path)
{
    {
        QMutexLocker lock(&isolatedPathMutex);
        isolatedPath = path;
    }
    // Made after the path is set, so the user's file is never opened.
    shared().replaceStorage(fileStorage(path));
}

void Settings::replaceStorage(std::unique_ptr<QSettings> storage)
{
    QMutexLocker lock(&m_mutex);
    m_storage->sync();
    m_storage = std::move(storage);
}

QString Settings::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_storage->fileName();
}

QVariant Settings::storedValue(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_storage->value(SettingsJsonFormat::encodedKey(name));
}

void Settings::setStoredValue(const QString &name, const QVariant &value)
{
    {
        QMutexLocker lock(&m_mutex);
        if (value.isValid())
            m_storage->setValue(SettingsJsonFormat::encodedKey(name), value);
        else
            m_storage->remove(SettingsJsonFormat::encodedKey(name));
    }
    Q_EMIT valueChanged(name);
}

bool Settings::contains(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return m_storage->contains(SettingsJsonFormat::encodedKey(name));
}

void Settings::remove(const QString &name)
{
    setStoredValue(name, QVariant());
}

QStringList Settings::names() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    const QStringList keys = m_storage->allKeys();
    names.reserve(keys.size());
    for (const QString &key : keys)
        names.append(SettingsJsonFormat::decodedKey(key));
    return names;
}

void Settings::clear()
{
    const QStringList removed = names();
    {
        QMutexLocker lock(&m_mutex);
        m_storage->clear();
    }
    for (const QString &name : removed)
        Q_EMIT valueChanged(name);
}

void Settings::sync()
{
    QMutexLocker lock(&m_mutex);
    m_storage->sync();
}

QVariant Settings::valueOrDefault(const QString &name) const
{
    const QVariant stored = storedValue(name);
    return stored.isValid() ? stored : defaults().value(name);
}

const QVariantHash &Settings::defaults()
{
    static const QVariantHash table = [] {
        using namespace SettingsKeys;
        QVariantHash t;
        addDefault(t, webSearchAlwaysOn);
        addDefault(t, customInstructions);
        addDefault(t, screenContextEnabled);
        addDefault(t, screenshotVisionEnabled);
        addDefault(t, intentDetectionEnabled);
        addDefault(t, planFollowUpsAfterCalls);
        addDefault(t, secondBrainEnabled);
        addDefault(t, intelligenceTasteEnabled);
        addDefault(t, openAIToolReasoning);
        addDefault(t, quorvelBubbleEnabled);
        addDefault(t, clipboardHistoryEnabled);
        addDefault(t, hideFromScreenShare);
        addDefault(t, windowOpacity);
        addDefault(t, searchBarSize);
        addDefault(t, edgeDockScheduleEnabled);
        addDefault(t, edgeDockTodosEnabled);
        addDefault(t, edgeDockAccent);
        addDefault(t, edgeDockFinishedCollapsed);
        addDefault(t, screenTextSoundEnabled);
        addDefault(t, dictationHotkey);
        addDefault(t, dictationSmartCleanup);
        addDefault(t, dictationAskModeEnabled);
        addDefault(t, localDictationInstalled);
        addDefault(t, localLLMInstalled);
        addDefault(t, localLLMTier);
        addDefault(t, memoryLimitMB);
        addDefault(t, obsidianRecallEnabled);
        addDefault(t, obsidianAutoSaveTakeaways);
        addDefault(t, obsidianNoteDestination);
        addDefault(t, obsidianRouterNotePath);
        addDefault(t, githubLogin);
        addDefault(t, githubCloneDirectory);
        addDefault(t, githubExtraScanRoots);
        addDefault(t, hotkeyPreset);
        addDefault(t, resumeHotkeyCode);
        addDefault(t, resumeHotkeyModifiers);
        addDefault(t, zuzHotkeyCode);
        addDefault(t, zuzHotkeyModifiers);
        addDefault(t, screenTextHotkeyCode);
        addDefault(t, screenTextHotkeyModifiers);
        addDefault(t, hasCompletedOnboarding);
        addDefault(t, hasSeenPermissionSetup);
        addDefault(t, declinedMoveToApplications);
        addDefault(t, granolaOAuthValidated);
        addDefault(t, secondBrainBackfilled);
        addDefault(t, userSkillsSeeded);
        addDefault(t, workspaceOrganizerEnabled);
        addDefault(t, workspaceMemoryMigrationCompleted);
        addDefault(t, betaTelemetryEnabled);
        addDefault(t, agentHooksRemoved);
        return t;
    }();
    return table;
}

QString Settings::perAccountKey(const QString &name, const QString &accountId)
{
    return suffixedKey(name, accountId);
}

QString Settings::suffixedKey(const QString &name, const QString &suffix)
{
    return QString(name % u':' % suffix);
}

template <>
std::optional<bool> Settings::convert<bool>(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value)) {
        const double number = value.toDouble();
        return number == number ? std::optional<bool>(number != 0) : std::nullopt;
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true" || text == u"YES" || text == u"1")
            return true;
        if (text == u"false" || text == u"NO" || text == u"0")
            return false;
    }
    return std::nullopt;
}

template <>
std::optional<qint64> Settings::convert<qint64>(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    return JsonCoding::clampedInteger<qint64>(value.toDouble());
}

template <>
std::optional<int> Settings::convert<int>(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        const qint64 number = value.toLongLong();
        return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    return JsonCoding::clampedInteger<int>(value.toDouble());
}

template <>
std::optional<double> Settings::convert<double>(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

template <>
std::optional<QString> Settings::convert<QString>(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

template <>
std::optional<QStringList> Settings::convert<QStringList>(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList texts;
        const QVariantList list = value.toList();
        for (const QVariant &element : list) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            texts.append(element.toString());
        }
        return texts;
    }
    return std::nullopt;
}

template <>
std::optional<QByteArray> Settings::convert<QByteArray>(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return std::nullopt;
}
