// The rules of the two structural changes to a vault: which folder may be removed (only empty
// ones or ones holding nothing but the assistant's own notes), and how a new vault is planned.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>
#include <variant>

namespace VaultFolderAudit {

/// One file found inside a folder.
struct Entry {
    QString path;
    bool isNote = false;
    /// The note's front-matter "source", trimmed and lower-cased; none when absent or empty.
    std::optional<QString> source;
    friend bool operator==(const Entry &, const Entry &) = default;
};

inline constexpr int listedPaths = 5;

[[nodiscard]] Result audit(const QString &folder, const QList<Entry> &entries);
[[nodiscard]] QString refusalText(const Refusal &refusal, const QString &folder);
/// From the bytes of ".obsidian/app.json": the vault's own trash, none for permanent deletion,
/// else the system Trash.
[[nodiscard]] std::optional<TrashRoute> trashSetting(const std::optional<QByteArray> &appSettings);
/// "yyyy-MM-dd HHmmss".
[[nodiscard]] QString trashTimestamp(const QDateTime &moment, const QTimeZone &zone);

} // namespace VaultFolderAudit

namespace VaultScaffold {

/// Why a vault can't be planned.
struct Refusal {
    enum class Kind { alreadyExists, unusableName, nameIsAPath };
    Kind kind = Kind::unusableName;
    /// The path that exists, for `alreadyExists`.
    QString path;
    friend bool operator==(const Refusal &, const Refusal &) = default;
    [[nodiscard]] QString text() const;
};

inline constexpr qsizetype nameLimit = 60;

/// The ten category folders, sorted.
[[nodiscard]] QStringList categoryFolders();
/// The cleaned folder name of a vault; empty when nothing usable is left.
[[nodiscard]] QString folderName(const QString &trimmedName);
/// The plan for a vault named `name` in `location`. `connectedVault` is the connected vault's
/// folder (none: none connected); `documents` the Documents folder.
[[nodiscard]] std::variant<Plan, Refusal> plan(const QString &name, const VaultLocation &location,
    const std::optional<QString> &connectedVault, const QString &documents);
/// The plan's path with the home folder written "~".
[[nodiscard]] QString displayPath(const Plan &plan, const QString &home);
/// The tool's answer once the vault exists.
[[nodiscard]] QString createdText(const Plan &plan, const std::optional<QString> &workspaceName, bool organizerOn,
    const QString &home);

} // namespace VaultScaffold
