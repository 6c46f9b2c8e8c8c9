// What the dock's Linear section lists: a scope (one project, one team or the whole workspace), an
// assignee filter, the one listing those two read from Linear, and the texts of the filter menu
// and of an empty or loading list.
#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>
#include <variant>

enum class LinearWorkAssignee { mine, anyone, unassigned };

namespace LinearWorkAssignees {
/// "mine", "anyone" or "unassigned": the stored form.
[[nodiscard]] QString rawValue(LinearWorkAssignee assignee);
/// Exactly one of the three raw texts; anything else gives none.
[[nodiscard]] std::optional<LinearWorkAssignee> fromRaw(const QString &text);
/// mine, anyone, unassigned.
[[nodiscard]] QList<LinearWorkAssignee> allCases();
/// "Yours", "Anyone" or "Unassigned"; with two spaces and the count when it is given and at least 1.
[[nodiscard]] QString label(LinearWorkAssignee assignee, std::optional<int> count = std::nullopt);
} // namespace LinearWorkAssignees

/// @brief The part of the Linear workspace the dock lists.
class LinearWorkScope {
public:
    struct Everywhere {
        friend bool operator==(const Everywhere &, const Everywhere &) = default;
    };
    struct Project {
        QString id;
        QString name;
        friend bool operator==(const Project &, const Project &) = default;
    };
    struct Team {
        QString id;
        QString key;
        QString name;
        friend bool operator==(const Team &, const Team &) = default;
    };

    LinearWorkScope() = default;
    [[nodiscard]] static LinearWorkScope everywhere() { return {}; }
    [[nodiscard]] static LinearWorkScope project(QString id, QString name);
    [[nodiscard]] static LinearWorkScope team(QString id, QString key, QString name);
    /// The scope a stored text names; no text, or one that cannot be read, gives everywhere.
    [[nodiscard]] static LinearWorkScope fromStored(const std::optional<QString> &stored);

    [[nodiscard]] bool isEverywhere() const { return std::holds_alternative<Everywhere>(m_value); }
    /// The project of a project scope; null otherwise.
    [[nodiscard]] const Project *asProject() const { return std::get_if<Project>(&m_value); }
    /// The team of a team scope; null otherwise.
    [[nodiscard]] const Team *asTeam() const { return std::get_if<Team>(&m_value); }
    /// The stored form: "everywhere", "project:" id ":" name, or "team:" id ":" key ":" name.
    [[nodiscard]] QString id() const;
    /// The project's or team's name; empty for everywhere.
    [[nodiscard]] QString name() const;
    /// The dock list's text while it is empty (or while it is being checked).
    [[nodiscard]] QString emptyText(LinearWorkAssignee assignee, bool isChecking) const;

    friend bool operator==(const LinearWorkScope &, const LinearWorkScope &) = default;

private:
    std::variant<Everywhere, Project, Team> m_value;
};

[[nodiscard]] size_t qHash(const LinearWorkScope &scope, size_t seed = 0) noexcept;

/// @brief The one Linear listing a scope and a filter fetch.
struct LinearWorkRead {
    enum class Kind { project, team, assignedToViewer, workspace };
    Kind kind = Kind::workspace;
    /// The project's or team's id; empty for the other two.
    QString id;

    /// A project or team scope reads its own issues whatever the filter; the whole workspace
    /// reads the user's assigned issues for `mine` and the workspace's issues otherwise.
    [[nodiscard]] static LinearWorkRead of(const LinearWorkScope &scope, LinearWorkAssignee assignee);
    friend bool operator==(const LinearWorkRead &, const LinearWorkRead &) = default;
};

[[nodiscard]] size_t qHash(const LinearWorkRead &read, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(LinearWorkScope)
Q_DECLARE_METATYPE(LinearWorkAssignee)
Q_DECLARE_METATYPE(LinearWorkRead)
