// Repository and branch records of GitHub's answers, and the ranking of repositories for a typed query.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

/// Pure functions; safe on any thread.
namespace GitHubRepoLogic {

/// @brief One repository as GitHub lists it.
struct RepoSummary {
    QString owner; ///< trimmed, never empty
    QString name; ///< trimmed, never empty
    std::optional<QString> description;
    std::optional<QString> language;
    bool isPrivate = false;
    bool isFork = false;
    bool isArchived = false;
    QString defaultBranch = QStringLiteral("main");
    std::optional<QDateTime> pushedAt; ///< the last push, else the last update
    QString htmlURL; ///< exactly as GitHub gave it

    [[nodiscard]] QString slug() const { return owner + u'/' + name; }
    /// The record of one repository object; none when the name, the owner's login or the address is missing.
    [[nodiscard]] static std::optional<RepoSummary> fromJson(const QJsonObject &json);

    friend bool operator==(const RepoSummary &, const RepoSummary &) = default;
};

/// @brief One branch of a repository.
struct BranchSummary {
    QString name; ///< trimmed, never empty
    bool isProtected = false;
    std::optional<QString> headSHA;
    bool isDefault = false;

    [[nodiscard]] static std::optional<BranchSummary> fromJson(const QJsonObject &json);

    friend bool operator==(const BranchSummary &, const BranchSummary &) = default;
};

/// How well a repository matches a query; higher is better.
enum class MatchStrength { none = 0, descriptionMatch, nameContains, ownerMatch, namePrefix, exactName, exactSlug };

/// The strength for a raw value; none outside 0 to 6.
[[nodiscard]] std::optional<MatchStrength> matchStrengthFromRaw(int raw);

/// Order of names as the desktop shows them: letters without regard to case, runs of digits by value;
/// texts that differ only in case still get a fixed order. Negative, zero or positive.
[[nodiscard]] int compareNames(const QString &a, const QString &b);

/// The branches with the default one marked and first, the rest by name.
[[nodiscard]] QList<BranchSummary> orderBranches(QList<BranchSummary> branches, const QString &defaultBranch);
/// The strength of `repo` for a query already trimmed and lower-cased.
[[nodiscard]] MatchStrength matchStrength(const RepoSummary &repo, const QString &query);
/// The repositories that match the query as typed, best first.
[[nodiscard]] QList<RepoSummary> rank(const QList<RepoSummary> &repos, const QString &query);
/// A folder name for cloning `repo` that is not among `taken`; none when the name cannot be a
/// folder name or every candidate up to "-99" is taken.
[[nodiscard]] std::optional<QString> cloneFolderName(const RepoSummary &repo, const QSet<QString> &taken);

} // namespace GitHubRepoLogic
