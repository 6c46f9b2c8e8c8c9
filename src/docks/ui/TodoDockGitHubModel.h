// The to-do dock's GitHub section as QML reads it: the repository and kind menus, the pills, the
// content case, and one entry per visible issue or pull-request row with its detail, all from the
// shared GitHubWorkFeed. Rows keep their delegates across feed updates (a row's entry changes in
// place), so an open thread or expanded prose survives another row loading its comments.
#pragma once

#include "docks/ui/TodoDockGitHubRows.h"
#include "integrations/github/GitHubFeedRows.h"
#include "integrations/github/GitHubWorkFeed.h"

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// Pure texts and colours of the GitHub rows.
namespace TodoDockGitHubLogic {

/// The warning colour of failing checks and requested changes.
[[nodiscard]] QColor warningColor();
/// The pull-request glyph's colour.
[[nodiscard]] QColor pullGlyphColor(const GitHubPRFeedLogic::Row &row, const QColor &accent);
/// The colour of a pull request's status text.
[[nodiscard]] QColor statusColor(GitHubPRFeedLogic::Status::Kind kind, const QColor &accent);
/// Menu items of the repository menus: the first `recent` in the feed's order, the rest by slug.
struct RepositoryMenu {
    QStringList recent;
    QStringList more;
    friend bool operator==(const RepositoryMenu &, const RepositoryMenu &) = default;
};
[[nodiscard]] RepositoryMenu repositoryMenu(const QList<GitHubRepoLogic::RepoSummary> &repositories);
/// "@login" of the first assignee, "yours", or nothing.
[[nodiscard]] QString issueLead(const GitHubIssueLogic::Row &row);
/// The screen reader's label of an issue row.
[[nodiscard]] QString issueAccessibleLabel(const GitHubIssueLogic::Row &row);
/// All labels joined by "  ·  " when there are two or more; else empty.
[[nodiscard]] QString labelsLine(const QStringList &labels);
/// "Failing: " and the first four failing checks; empty when none fail.
[[nodiscard]] QString failingLine(const GitHubToolLogic::CheckSummary &checks);
/// The comments of a feed as the thread takes them: "@author", body, date, path.
[[nodiscard]] QVariantList threadComments(const QList<GitHubToolLogic::CommentEntry> &comments);

} // namespace TodoDockGitHubLogic

/// @brief The section's state for QML.
class TodoDockGitHubModel : public TodoDockKeyedRows, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The feed; the process's shared one when none is set by the time the component is complete.
    Q_PROPERTY(QObject *feed READ feedObject WRITE setFeedObject NOTIFY changed)
    /// The dock's lens: "all", "notes", "linear" or "github".
    Q_PROPERTY(QString lens READ lens WRITE setLens NOTIFY changed)
    /// The dock's clock: issue ages are read against it.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString repositoryLabel READ repositoryLabel NOTIFY changed)
    /// Repository menu items: maps of slug and checked.
    Q_PROPERTY(QVariantList recentRepositories READ recentRepositories NOTIFY changed)
    Q_PROPERTY(QVariantList moreRepositories READ moreRepositories NOTIFY changed)
    Q_PROPERTY(bool hasRepositories READ hasRepositories NOTIFY changed)
    /// The chooser's pills: maps of name and slug.
    Q_PROPERTY(QVariantList pillRepositories READ pillRepositories NOTIFY changed)
    /// "issues" or "pullRequests".
    Q_PROPERTY(QString kind READ kindText NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    /// Kind menu items: maps of kind, text and checked.
    Q_PROPERTY(QVariantList kindItems READ kindItems NOTIFY changed)
    /// "chooser", "loadingRepositories", "noRepositories" (no selection); "rows", "problem", "empty".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool reloadSpinning READ reloadSpinning NOTIFY changed)
    Q_PROPERTY(int count READ visibleCount NOTIFY changed)

public:
    explicit TodoDockGitHubModel(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    [[nodiscard]] QObject *feedObject() const { return m_feed; }
    void setFeedObject(QObject *feed);
    void setFeed(GitHubWorkFeed *feed);
    [[nodiscard]] QString lens() const { return m_lens; }
    void setLens(const QString &lens);
    [[nodiscard]] QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);
    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] QString repositoryLabel() const;
    [[nodiscard]] QVariantList recentRepositories() const;
    [[nodiscard]] QVariantList moreRepositories() const;
    [[nodiscard]] bool hasRepositories() const;
    [[nodiscard]] QVariantList pillRepositories() const;
    [[nodiscard]] QString kindText() const;
    [[nodiscard]] QString kindLabel() const;
    [[nodiscard]] QVariantList kindItems() const;
    [[nodiscard]] QString content() const;
    [[nodiscard]] QString problem() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] bool reloadSpinning() const;
    [[nodiscard]] int visibleCount() const { return int(entries().size()); }
    /// The entry of the row with `key` (tests, the views).
    [[nodiscard]] Q_INVOKABLE QVariantMap rowEntry(const QString &key) const;

    Q_INVOKABLE void selectRepository(const QString &slug);
    Q_INVOKABLE void setKind(const QString &kind);
    /// The reload control: the repository list, then the rows, both forced.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void reloadRepositories();
    /// After the dock expanded the row: asks the feed for its comments or detail.
    Q_INVOKABLE void loadDetail(const QString &key);
    Q_INVOKABLE void closeIssue(const QString &key);
    /// Opens the row's address (web links only); false when it cannot be opened.
    Q_INVOKABLE bool openOnGitHub(const QString &key);
    Q_INVOKABLE void copyLink(const QString &key);
    Q_INVOKABLE void copyBranch(const QString &key);

    /// Replaces opening and copying (tests).
    void setOpener(std::function<void(const QUrl &)> open) { m_open = std::move(open); }
    void setCopier(std::function<void(const QString &)> copy) { m_copy = std::move(copy); }

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    [[nodiscard]] QString login() const;
    [[nodiscard]] bool lensShowsRows() const { return m_lens == u"all" || m_lens == u"github"; }
    [[nodiscard]] int countOf(GitHubWorkKind kind) const;
    [[nodiscard]] QVariantMap issueEntry(const GitHubIssueLogic::Row &row) const;
    [[nodiscard]] QVariantMap pullEntry(const GitHubPRFeedLogic::Row &row) const;
    [[nodiscard]] QString urlOf(const QString &key) const;

    QPointer<GitHubWorkFeed> m_feed;
    QString m_lens = QStringLiteral("all");
    QDateTime m_now = QDateTime::currentDateTimeUtc();
    std::function<void(const QUrl &)> m_open;
    std::function<void(const QString &)> m_copy;
};
