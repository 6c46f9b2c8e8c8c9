// Typed access to the user defaults (QSettings, organization "tamsorvell", application "pravel").
#pragma once

#include "base/settings/SettingsKey.h"

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

#include <memory>
#include <optional>

/// @brief The application's user defaults.
///
/// Values are kept in a JSON file (types survive: Booleans, numbers, texts, lists, maps and bytes)
/// under the user's configuration folder, "tamsorvell/pravel.json" (under QStandardPaths' test
/// location when its test mode is on at the first call of shared()). A typed key reads its default
/// while it is absent or holds a value of another type; plain names read what is stored, nothing
/// when absent. Names may hold any character ("/" included): they are stored as given, never split
/// into groups. All members may be called from any thread; valueChanged is emitted on the thread
/// that made the change.
class Settings : public QObject
{
    Q_OBJECT

public:
    /// Storage of the real user defaults, or of the file given to useIsolatedStorageForTests.
    static Settings &shared();

    /// Settings over the JSON file at `path` (created on first write).
    explicit Settings(const QString &path, QObject *parent = nullptr);
    ~Settings() override;

    /// Points shared() at a file of its own (for example inside a QTemporaryDir) and forgets what
    /// was cached; tests call it before anything reads the defaults, so they never touch the user's.
    static void useIsolatedStorageForTests(const QString &path);

    /// The file the values live in.
    [[nodiscard]] QString fileName() const;

    template <typename T>
    [[nodiscard]] T value(const SettingsKey<T> &key) const
    {
        return convert<T>(storedValue(key.name)).value_or(key.defaultValue);
    }
    template <typename T>
    void setValue(const SettingsKey<T> &key, const T &value)
    {
        setStoredValue(key.name, QVariant::fromValue(value));
    }
    template <typename T>
    void remove(const SettingsKey<T> &key)
    {
        remove(key.name);
    }
    template <typename T>
    [[nodiscard]] bool contains(const SettingsKey<T> &key) const
    {
        return contains(key.name);
    }

    /// What is stored under the name, an invalid QVariant when nothing is.
    [[nodiscard]] QVariant storedValue(const QString &name) const;
    /// Stores a value; an invalid QVariant removes the name.
    void setStoredValue(const QString &name, const QVariant &value);
    [[nodiscard]] bool contains(const QString &name) const;
    void remove(const QString &name);
    /// Every stored name.
    [[nodiscard]] QStringList names() const;
    /// Removes every stored value.
    void clear();
    /// Writes pending changes to disk (also done on a timer and at exit by QSettings).
    void sync();

    /// The stored value, else the default of the key's table entry, else an invalid QVariant.
    [[nodiscard]] QVariant valueOrDefault(const QString &name) const;
    /// The default of every key that has one (every typed key of SettingsKeys).
    [[nodiscard]] static const QVariantHash &defaults();

    /// `name` + ":" + `accountId`: the key of data that belongs to one signed-in account.
    [[nodiscard]] static QString perAccountKey(const QString &name, const QString &accountId);
    /// `name` + ":" + `suffix`, for keys of one item such as a vault path.
    [[nodiscard]] static QString suffixedKey(const QString &name, const QString &suffix);

    /// Reads a stored QVariant as T: Booleans from Booleans, numbers and the texts "true", "false",
    /// "YES", "NO", "1", "0"; numbers from numbers (integers clamped to the type); texts from texts;
    /// text lists from lists of texts; bytes from bytes or texts. Nothing when the value is absent
    /// or of another type.
    template <typename T>
    [[nodiscard]] static std::optional<T> convert(const QVariant &value);

Q_SIGNALS:
    /// A value was stored or removed through this object.
    void valueChanged(const QString &name);

private:
    explicit Settings(std::unique_ptr<QSettings> storage);
    void replaceStorage(std::unique_ptr<QSettings> storage);

    std::unique_ptr<QSettings> m_storage;
    mutable QMutex m_mutex;
};

template <>
std::optional<bool> Settings::convert<bool>(const QVariant &value);
template <>
std::optional<int> Settings::convert<int>(const QVariant &value);
template <>
std::optional<qint64> Settings::convert<qint64>(const QVariant &value);
template <>
std::optional<double> Settings::convert<double>(const QVariant &value);
template <>
std::optional<QString> Settings::convert<QString>(const QVariant &value);
template <>
std::optional<QStringList> Settings::convert<QStringList>(const QVariant &value);
template <>
std::optional<QByteArray> Settings::convert<QByteArray>(const QVariant &value);
