// The to-do dock's Linear section as QML reads it: the scope and assignee menus, the status groups
// with their folding, and one entry per shown issue with its menus and detail, from the shared
// LinearIssueFeed. Group headers and issues are one keyed list, so a row keeps its delegate while
// its key stays shown.
#pragma once

#include "docks/ui/TodoDockGitHubRows.h"
#include "integrations/linear/LinearIssueFeed.h"

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// Pure rules of the Linear section and row.
namespace TodoDockLinearLogic {

/// The part of a name before its first "@" when that is not the first character; else the name.
[[nodiscard]] QString shortName(const QString &name);
/// A group is folded by default when there are several and its type is "backlog" (any case).
[[nodiscard]] bool foldedByDefault(const std::optional<QString> &type, qsizetype groupCount);
/// The default, flipped when the user toggled the group.
[[nodiscard]] bool isFolded(
    const QString &name, const std::optional<QString> &type, qsizetype groupCount, const QSet<QString> &toggles);
/// The assignee a row shows: none under the "mine" filter, for an empty name, or for the user
/// (compared case-insensitively in the locale's collation).
[[nodiscard]] std::optional<QString> shownAssignee(
    const std::optional<QString> &assignee, LinearWorkAssignee filter, const QString &userName);
/// "No priority", "Urgent", "High", "Medium", "Low"; "No priority" when absent.
[[nodiscard]] QString priorityWord(std::optional<LinearClientLogic::Priority> priority);
/// The first eight project names of the scope menu, and the rest.
inline constexpr int inlineProjects = 8;

} // namespace TodoDockLinearLogic

/// @brief The section's state for QML.
class TodoDockLinearModel : public TodoDockKeyedRows, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The feed; the process's shared one when none is set by the time the component is complete.
    Q_PROPERTY(QObject *feed READ feedObject WRITE setFeedObject NOTIFY changed)
    /// The dock's lens: "all", "notes", "linear" or "github".
    Q_PROPERTY(QString lens READ lens WRITE setLens NOTIFY changed)
    /// The connected user's name (the row's initials leave it out); the workspace's when not set.
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY changed)
    /// "problem", "groups" or "empty".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString scopeLabel READ scopeLabel NOTIFY changed)
    /// Scope menu entries: maps of id (the stored scope), title and checked.
    Q_PROPERTY(QVariantMap everywhereItem READ everywhereItem NOTIFY changed)
    Q_PROPERTY(QVariantList projectItems READ projectItems NOTIFY changed)
    Q_PROPERTY(QVariantList moreProjectItems READ moreProjectItems NOTIFY changed)
    Q_PROPERTY(QVariantList teamItems READ teamItems NOTIFY changed)
    /// The notes that the scope menu lists only the first of Linear's projects, or teams; empty
    /// when it lists them all.
    Q_PROPERTY(QString moreProjectsNote READ moreProjectsNote NOTIFY changed)
    Q_PROPERTY(QString moreTeamsNote READ moreTeamsNote NOTIFY changed)
    Q_PROPERTY(QString assigneeLabel READ assigneeLabel NOTIFY changed)
    /// Assignee menu entries: maps of raw, title and checked.
    Q_PROPERTY(QVariantList assigneeItems READ assigneeItems NOTIFY changed)

public:
    explicit TodoDockLinearModel(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    [[nodiscard]] QObject *feedObject() const { return m_feed; }
    void setFeedObject(QObject *feed);
    void setFeed(LinearIssueFeed *feed);
    [[nodiscard]] QString lens() const { return m_lens; }
    void setLens(const QString &lens);
    [[nodiscard]] QString userName() const;
    void setUserName(const QString &name);
    [[nodiscard]] QString content() const;
    [[nodiscard]] QString problem() const { return m_feed ? m_feed->problemText() : QString(); }
    [[nodiscard]] QString emptyText() const { return m_feed ? m_feed->emptyText() : QString(); }
    [[nodiscard]] bool isLoading() const { return m_feed && m_feed->isLoading(); }
    [[nodiscard]] QString scopeLabel() const;
    [[nodiscard]] QVariantMap everywhereItem() const;
    [[nodiscard]] QVariantList projectItems() const;
    [[nodiscard]] QVariantList moreProjectItems() const;
    [[nodiscard]] QString moreProjectsNote() const;
    [[nodiscard]] QString moreTeamsNote() const;
    [[nodiscard]] QVariantList teamItems() const;
    [[nodiscard]] QString assigneeLabel() const;
    [[nodiscard]] QVariantList assigneeItems() const;
    /// The entry of a group ("group:" and its name) or an issue (its id).
    [[nodiscard]] Q_INVOKABLE QVariantMap rowEntry(const QString &key) const { return entry(key); }

    Q_INVOKABLE void toggleFold(const QString &groupName);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void reloadMenus();
    Q_INVOKABLE void setScope(const QString &storedScope);
    Q_INVOKABLE void setAssigneeFilter(const QString &raw);
    /// After the dock expanded the row: asks the feed for the issue's detail.
    Q_INVOKABLE void loadDetail(const QString &issueID);
    Q_INVOKABLE void setState(const QString &issueID, const QString &stateID);
    Q_INVOKABLE void setPriority(const QString &issueID, int priority);
    Q_INVOKABLE void setAssignee(const QString &issueID, const QString &memberID);
    Q_INVOKABLE void setProject(const QString &issueID, const QString &projectID);
    /// Opens the issue in Linear (web links only); false when it cannot be opened.
    Q_INVOKABLE bool openInLinear(const QString &issueID);
    Q_INVOKABLE void copyLink(const QString &issueID);

    /// Replaces opening and copying (tests).
    void setOpener(std::function<void(const QUrl &)> open) { m_open = std::move(open); }
    void setCopier(std::function<void(const QString &)> copy) { m_copy = std::move(copy); }

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    [[nodiscard]] bool lensShowsRows() const { return m_lens == u"all" || m_lens == u"linear"; }
    [[nodiscard]] QList<LinearClient::IssueSummary> issuesForLens() const;
    [[nodiscard]] QStringList projectNames() const;
    [[nodiscard]] QVariantMap scopeItem(const LinearWorkScope &scope, const QString &title) const;
    [[nodiscard]] QVariantMap issueEntry(const LinearClient::IssueSummary &issue) const;
    [[nodiscard]] std::optional<LinearClient::IssueSummary> issue(const QString &issueID) const;

    QPointer<LinearIssueFeed> m_feed;
    QString m_lens = QStringLiteral("all");
    std::optional<QString> m_userName;
    QSet<QString> m_foldToggles;
    std::function<void(const QUrl &)> m_open;
    std::function<void(const QString &)> m_copy;
};
