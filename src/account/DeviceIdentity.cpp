#include "account/DeviceIdentity.h"

#include "base/text/TextHelpers.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkRequest>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Where systemd-hostnamed keeps the name the user gave this computer.
constexpr QLatin1String machineInfoPath { "/etc/machine-info" };
constexpr QLatin1String fallbackDeviceName { "Linux computer" };

// The value of a shell-style assignment: quotes removed, backslash escapes undone.
QByteArray unquoteShellValue(const QByteArray &raw)
{
    QByteArray value;
    char quote = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                value += c;
        } else if (c == '\\' && i + 1 < raw.size()) {
            value += raw.at(++i);
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                value += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#' && (i == 0 || raw.at(i - 1) == ' ')) {
            break;
        } else {
            value += c;
        }
    }
    return value;
}

} // namespace

namespace KeychainStore {

QString resolveDeviceID()
{
    Settings &defaults = Settings::shared();
    if (const std::optional<QByteArray> data = readData(deviceIDItem)) {
        if (std::optional<QString> identifier = decodeUtf8(*data); identifier && !identifier->isEmpty()) {
            defaults.setStoredValue(SettingsKeys::quorvelDeviceID, *identifier);
            return *identifier;
        }
    }
    const std::optional<QString> stored
        = Settings::convert<QString>(defaults.storedValue(SettingsKeys::quorvelDeviceID));
    if (stored && !stored->isEmpty()) {
        saveDeviceID(*stored);
        return *stored;
    }
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    saveDeviceID(identifier);
    defaults.setStoredValue(SettingsKeys::quorvelDeviceID, identifier);
    return identifier;
}

QString deviceID()
{
    // Held across the whole resolution, so that two first calls agree on one identifier.
    static std::mutex mutex;
    static std::optional<QString> cached;
    const std::lock_guard lock(mutex);
    if (!cached)
        cached = resolveDeviceID();
    return *cached;
}

void saveDeviceID(const QString &identifier)
{
    save(identifier.toUtf8(), deviceIDItem);
}

QString prettyHostNameFromMachineInfo(const QByteArray &machineInfo)
{
    constexpr QByteArrayView key = "PRETTY_HOSTNAME=";
    QString found;
    for (const QByteArray &line : machineInfo.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith(key))
            found = decodeUtf8(unquoteShellValue(trimmed.mid(key.size()))).value_or(QString());
    }
    return found;
}

QString deviceNameFrom(const QString &prettyHostName, const QString &hostName)
{
    for (const QString &candidate : { prettyHostName, hostName }) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallbackDeviceName;
}

QString deviceName()
{
    QString pretty;
    QFile machineInfo(machineInfoPath);
    if (machineInfo.open(QIODevice::ReadOnly))
        pretty = prettyHostNameFromMachineInfo(machineInfo.read(64 * 1024));
    return deviceNameFrom(pretty, QSysInfo::machineHostName());
}

QByteArray percentEncodedDeviceName(const QString &name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = name.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

void addDeviceHeaders(QNetworkRequest &request)
{
    request.setRawHeader(deviceHeader, deviceID().toUtf8());
    request.setRawHeader(deviceNameHeader, percentEncodedDeviceName(deviceName()));
}

} // namespace KeychainStore
