// What the updater has to report: the value shown by the status item's menu and the updates card.
#pragma once

#include <QMetaType>
#include <QString>

/// @brief The updater's state. Two values are equal when their kind and version text are.
class UpdateStatus {
public:
    enum class Kind { available, readyToInstall, idle, checking };

    UpdateStatus() = default;
    [[nodiscard]] static UpdateStatus available(QString version) { return { Kind::available, std::move(version) }; }
    [[nodiscard]] static UpdateStatus readyToInstall(QString version)
    {
        return { Kind::readyToInstall, std::move(version) };
    }
    [[nodiscard]] static UpdateStatus idle() { return {}; }
    [[nodiscard]] static UpdateStatus checking() { return { Kind::checking, {} }; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    /// The version text of available and readyToInstall; empty otherwise.
    [[nodiscard]] const QString &version() const { return m_version; }
    /// An update waits: available or readyToInstall.
    [[nodiscard]] bool hasUpdate() const { return m_kind == Kind::available || m_kind == Kind::readyToInstall; }
    /// The status item's menu entry for a waiting update; empty when none waits.
    [[nodiscard]] QString menuTitle() const;

    friend bool operator==(const UpdateStatus &, const UpdateStatus &) = default;

private:
    UpdateStatus(Kind kind, QString version)
        : m_kind(kind)
        , m_version(std::move(version))
    {
    }

    Kind m_kind = Kind::idle;
    QString m_version;
};

Q_DECLARE_METATYPE(UpdateStatus)

/// @brief One update offered by the feed.
struct UpdateItem {
    QString displayVersion;
    QString version;
};

/// The display version, followed by " (version)" when the two differ.
[[nodiscard]] QString updateVersionText(const UpdateItem &item);
