// Test code that writes or wipes secrets may only touch a keyring the test tooling started: the
// private test session of scripts/with-test-session, or a PrivateKeyring of the program's own.
// Either one writes a marker file holding the address of its session bus and names that file in
// QUORVEL_TEST_SESSION_MARKER; the secrets are private exactly when this process's session bus
// is that address. A user's shell has no such file, and a copied variable names a file whose bus
// is not the user's.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace TestSessionGuard {

/// The variable naming the marker file.
inline constexpr char markerVariable[] = "QUORVEL_TEST_SESSION_MARKER";

/// Writes the marker for `busAddress` at `path` and names it in this process's environment
/// (children started afterwards inherit it). False when the file cannot be written.
[[nodiscard]] inline bool mark(const QString &path, const QString &busAddress)
{
    QFile file(path);
    if (busAddress.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = busAddress.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    file.close();
    return qputenv(markerVariable, QFile::encodeName(path));
}

/// Whether the secrets this process reaches belong to a throwaway keyring of the test tooling.
[[nodiscard]] inline bool secretsArePrivate()
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS").trimmed();
    const QByteArray markerPath = qgetenv(markerVariable);
    if (bus.isEmpty() || markerPath.isEmpty())
        return false;
    QFile marker(QFile::decodeName(markerPath));
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    return marker.read(4096).trimmed() == bus;
}

/// The sentence a refusing fixture or benchmark prints.
[[nodiscard]] inline QString refusal()
{
    return QStringLiteral("Refusing to write or wipe secrets outside the private test session: this would change "
                          "the keyring of the session it runs in. Run it through scripts/with-test-session.");
}

/// True when secrets are private; otherwise prints the refusal and returns false.
[[nodiscard]] inline bool allowSecrets()
{
    if (secretsArePrivate())
        return true;
    qCritical("%s", qPrintable(refusal()));
    return false;
}

} // namespace TestSessionGuard
