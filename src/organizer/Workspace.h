// A filing workspace: a folder of the vault with routing rules, filing and privacy settings.
#pragma once

#include "organizer/MemoryCategory.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

struct RecallExclusion;

/// @brief One routing rule: what part of an item it looks at, how its value is compared, and its
/// weight (or a veto) in the workspace's score.
struct RoutingRule {
    enum class Field { text, app, domain, category, tag, memoryKey };
    enum class Match { contains, equals, prefix };

    QUuid id;
    Field field = Field::text;
    Match match = Match::contains;
    QString value;
    double weight = 1.0;
    bool isVeto = false;

    /// The value (trimmed, lower-cased) in the lower-cased candidate as `match` says; an empty value
    /// matches nothing.
    [[nodiscard]] bool matches(const QString &candidate) const;
    /// Field label, match label and the value as stored in double quotes: Text contains "offer".
    [[nodiscard]] QString summary() const;

    [[nodiscard]] static QString fieldName(Field field);
    [[nodiscard]] static QString matchName(Match match);
    [[nodiscard]] static std::optional<Field> fieldFromName(const QString &name);
    [[nodiscard]] static std::optional<Match> matchFromName(const QString &name);
    [[nodiscard]] static QString fieldLabel(Field field);
    [[nodiscard]] static QString matchLabel(Match match);

    friend bool operator==(const RoutingRule &, const RoutingRule &) = default;
};

/// @brief What may never enter a workspace and whether its content may reach a hosted model.
struct WorkspacePrivacy {
    bool allowsRemoteProcessing = true;
    QStringList blockedApps;
    /// Each covers its subdomains.
    QStringList blockedDomains;
    bool requireApprovalForSensitive = true;

    /// The application is listed, ignoring case; false for no name or an empty one.
    [[nodiscard]] bool blocksApp(const std::optional<QString> &app) const;
    /// The domain, or a parent domain, is listed (lower-cased); false for no domain or an empty one.
    [[nodiscard]] bool blocksDomain(const std::optional<QString> &domain) const;

    friend bool operator==(const WorkspacePrivacy &, const WorkspacePrivacy &) = default;
};

/// @brief How the organizer files notes into a workspace.
struct OrganizationSettings {
    bool foldersByCategory = true;
    double autoFileThreshold = 0.72;
    QList<MemoryCategory> alwaysReviewCategories { MemoryCategory::person, MemoryCategory::company };
    QStringList defaultTags;
    bool mergeIntoExistingEntities = true;

    friend bool operator==(const OrganizationSettings &, const OrganizationSettings &) = default;
};

/// @brief One filing workspace. Plain value; exactly one workspace of the stored list is the default.
struct Workspace {
    QUuid id;
    QString name;
    /// Vault-relative; empty is the vault root (the whole vault).
    QString folder;
    /// The vault folder it belongs to; none: whichever vault is connected.
    std::optional<QString> vaultPath;
    QList<RoutingRule> rules;
    /// When not empty, only items from these applications may enter (ignoring case).
    QStringList allowedApps;
    QStringList blockedApps;
    OrganizationSettings organization;
    WorkspacePrivacy privacy;
    bool isDefault = false;
    int sortIndex = 0;

    /// The application passes `allowedApps` and `blockedApps` (ignoring case).
    [[nodiscard]] bool allowsApp(const std::optional<QString> &app) const;
    /// The vault-relative note lies in the workspace folder (case-sensitive).
    [[nodiscard]] bool containsNotePath(const QString &notePath) const;
    /// The folder a note of that category goes to.
    [[nodiscard]] QString destinationFolder(MemoryCategory category) const;
    /// The folder as compared: spaces and tabs, then "/" trimmed from both ends.
    [[nodiscard]] QString normalizedFolder() const;

    /// The stored JSON form (no "vaultPath" key when there is none).
    [[nodiscard]] QJsonObject toJson() const;
    /// Decodes without defaults; throws JsonDecodeError for a missing key, a wrong type, an unknown
    /// raw name or an id that is not a UUID.
    [[nodiscard]] static Workspace fromJson(const QJsonObject &object);

    /// The part of a vault that recall leaves out: folders (or the whole vault) of the workspaces
    /// that refuse hosted models and belong to the vault at `vaultPath` (or to any vault).
    [[nodiscard]] static RecallExclusion recallExclusion(
        const QList<Workspace> &workspaces, const std::optional<QString> &vaultPath);
    /// The five workspaces of a first run, with fresh ids.
    [[nodiscard]] static QList<Workspace> firstRunSet();
    /// A new workspace with the settings every new one starts with.
    [[nodiscard]] static Workspace blank(const QString &name, int sortIndex);
    /// The workspace of a newly created vault: its root, bound to its path.
    [[nodiscard]] static Workspace forNewVault(const QString &name, const QString &vaultPath);

    /// Ordered by `sortIndex`, then by name in code-point order.
    [[nodiscard]] static bool precedes(const Workspace &a, const Workspace &b);

    friend bool operator==(const Workspace &, const Workspace &) = default;
};

namespace WorkspaceCoding {
/// The array as stored; compact.
[[nodiscard]] QByteArray encode(const QList<Workspace> &workspaces);
/// The stored array; none when it is not an array of valid workspaces.
[[nodiscard]] std::optional<QList<Workspace>> decode(const QByteArray &json);
/// One workspace as compact JSON with sorted keys (the mirror's payload).
[[nodiscard]] QByteArray payload(const Workspace &workspace);
} // namespace WorkspaceCoding
