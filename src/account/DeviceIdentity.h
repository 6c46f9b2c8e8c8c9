// This computer's identity towards the account backend: a stable identifier and the device name.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QLatin1String>
#include <QtCore/QString>

class QNetworkRequest;

namespace KeychainStore {

/// The settings key that mirrors the identifier.
inline constexpr char deviceHeader[] = "X-Quorvel-Device";
inline constexpr char deviceNameHeader[] = "X-Quorvel-Device-Name";

/// This computer's identifier, never empty. The first call of the process fixes it (later changes of
/// the keyring or the settings are not seen); concurrent first calls end with one identifier.
[[nodiscard]] QString deviceID();

/// The identifier as the keyring and settings give it, without the process cache: the keyring's
/// copy wins and repairs the settings; else the settings' copy, which repairs the keyring; else a new
/// upper-case UUID stored in both. A keyring that fails is passed over silently.
[[nodiscard]] QString resolveDeviceID();

/// Stores the identifier under "device-id"; the outcome is not reported.
void saveDeviceID(const QString &identifier);

/// The computer's name for the header: its pretty host name, else its host name, trimmed; "Linux computer"
/// when the host gives none.
[[nodiscard]] QString deviceName();

/// `deviceName` for given host names (pretty name first, then the plain host name).
[[nodiscard]] QString deviceNameFrom(const QString &prettyHostName, const QString &hostName);

/// The PRETTY_HOSTNAME value of a machine-info file's text (shell-style quoting undone), or empty.
[[nodiscard]] QString prettyHostNameFromMachineInfo(const QByteArray &machineInfo);

/// Every UTF-8 byte of the name other than A-Z, a-z and 0-9 as "%" and two upper-case hex digits.
[[nodiscard]] QByteArray percentEncodedDeviceName(const QString &name);

/// Sets "X-Quorvel-Device" and "X-Quorvel-Device-Name", replacing values already there.
void addDeviceHeaders(QNetworkRequest &request);

} // namespace KeychainStore
