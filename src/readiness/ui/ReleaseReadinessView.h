// What the release readiness sheet shows and does, over the panel's model: the step caption, the
// pick screens' rows and footers, the findings' title and time, the draft's channels, copying and
// the hand-off to Slack review. The QML sheet only draws these.
#pragma once

#include "readiness/ReleaseReadinessModel.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

class Clock;

/// @brief The sheet's view object, made anew each time the sheet shows (so `copied` starts false
/// and nothing has the focus); the model it draws outlives it. Main thread.
///
/// Every derived property is recomputed when read and announced through `changed`, which fires on
/// any change of the model; the repository rows are ranked from the whole list at each read.
class ReleaseReadinessView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ReleaseReadinessModel *model READ model WRITE setModel NOTIFY modelChanged)
    /// The draft was copied and has not changed since.
    Q_PROPERTY(bool copied READ copied WRITE setCopied NOTIFY copiedChanged)
    /// The repository search field has, or is to take, the keyboard focus.
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)
    /// "1 of 4 · Pick a pull request" and the like.
    Q_PROPERTY(QString stepCaption READ stepCaption NOTIFY changed)
    /// The screen under the caption: "repositories", "pullRequests", "checking", "findings" or "draft".
    Q_PROPERTY(QString screen READ screen NOTIFY changed)
    /// { pastedLink (a row, or null), rows (at most 8), footer }; a row is { title, detail, icon,
    /// accessibleName, owner, name }.
    Q_PROPERTY(QVariantMap repositoryScreen READ repositoryScreen NOTIFY changed)
    /// { backTitle, backAccessibleName, rows (at most 25, each with its "index"), footer }.
    Q_PROPERTY(QVariantMap pullRequestScreen READ pullRequestScreen NOTIFY changed)
    /// { title, checkedLine (empty without a check time), showsBlockers }.
    Q_PROPERTY(QVariantMap findingsScreen READ findingsScreen NOTIFY changed)
    /// The channel picker's items: { text, value }, "Choose a channel" first.
    Q_PROPERTY(QVariantList channelOptions READ channelOptions NOTIFY changed)
    /// The picker's item for the chosen channel (0, "Choose a channel", when none matches).
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY changed)
    /// "Review in Slack" is enabled: a loaded channel is chosen and the draft is not blank.
    Q_PROPERTY(bool canReview READ canReview NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY copiedChanged)

public:
    using RepoSummary = ReleaseReadinessModel::RepoSummary;
    using PullRequestSummary = ReleaseReadinessModel::PullRequestSummary;
    using StateFilter = ReleaseReadinessModel::StateFilter;

    static constexpr int repositoryRowLimit = 8;
    static constexpr int pullRequestRowLimit = 25;

    explicit ReleaseReadinessView(QObject *parent = nullptr);
    ~ReleaseReadinessView() override;

    [[nodiscard]] ReleaseReadinessModel *model() const { return m_model; }
    void setModel(ReleaseReadinessModel *model);
    /// The clock relative times are measured from; none: the system clock.
    void setClock(Clock *clock) { m_clock = clock; }

    [[nodiscard]] bool copied() const { return m_copied; }
    void setCopied(bool copied);
    [[nodiscard]] bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);

    [[nodiscard]] QString stepCaption() const;
    [[nodiscard]] QString screen() const;
    [[nodiscard]] QVariantMap repositoryScreen() const;
    [[nodiscard]] QVariantMap pullRequestScreen() const;
    [[nodiscard]] QVariantMap findingsScreen() const;
    [[nodiscard]] QVariantList channelOptions() const;
    [[nodiscard]] int channelIndex() const;
    [[nodiscard]] bool canReview() const;
    [[nodiscard]] QString copyLabel() const;

    /// A picker row's first line, second line (empty for none), symbol and spoken name.
    struct Row {
        QString title;
        QString detail;
        QString icon;
        [[nodiscard]] QString accessibleName() const;
        [[nodiscard]] QVariantMap toMap() const;
    };
    [[nodiscard]] static Row repositoryRow(const RepoSummary &repo, const QDateTime &now);
    [[nodiscard]] static QString repositoryRowDetail(const RepoSummary &repo, const QDateTime &now);
    [[nodiscard]] static Row pullRequestRow(const PullRequestSummary &pull, const QDateTime &now);
    [[nodiscard]] static QString pullRequestRowDetail(const PullRequestSummary &pull, const QDateTime &now);
    [[nodiscard]] static QString pullRequestIcon(const PullRequestSummary &pull);
    /// The pasted-link row for the search text; none when it is no pull-request address.
    [[nodiscard]] static std::optional<Row> pastedLinkRow(const QString &query);
    /// The footer under `ranked` repositories; empty for none.
    [[nodiscard]] static QString repositoryFooter(qsizetype ranked, bool loading, bool failed, const QString &query);
    /// The footer under `count` pull requests of `slug`; empty for none.
    [[nodiscard]] static QString pullRequestFooter(
        qsizetype count, bool loading, bool failed, StateFilter state, const QString &slug);
    /// "3 blockers observed", or "Review before release" without blockers.
    [[nodiscard]] static QString findingsTitle(qsizetype blockers);

    /// The repository screen came on screen: the lists load when needed and the search takes the focus.
    Q_INVOKABLE void repositoryScreenShown();
    /// The pull-request screen came on screen (or left it, `shown` false): the lists load when
    /// needed, and while it shows a change of the state filter reloads the list.
    Q_INVOKABLE void pullRequestScreenShown(bool shown);
    Q_INVOKABLE void startPastedLink();
    Q_INVOKABLE void chooseRepository(const QString &owner, const QString &name);
    Q_INVOKABLE void retryRepositories();
    Q_INVOKABLE void clearRepository();
    /// The state filter: "open", "closed" or "all".
    Q_INVOKABLE void setPullState(const QString &state);
    Q_INVOKABLE void retryPullRequests();
    /// Starts the check of the listed pull request; an unreadable repository sets the model's error.
    Q_INVOKABLE void startPickedPullRequest(int index);
    Q_INVOKABLE void cancelCheck();
    Q_INVOKABLE void pickAnotherPullRequest();
    Q_INVOKABLE void draftSlackUpdate();
    Q_INVOKABLE void backToFindings();
    Q_INVOKABLE void retryChannels();
    /// The picker's item `index` chosen.
    Q_INVOKABLE void chooseChannel(int index);
    /// Writes the draft, unchanged, to the clipboard as plain text; the button reads "Copied".
    Q_INVOKABLE void copyDraft();
    /// Hands the draft of the chosen channel to `reviewRequested`; nothing without one.
    Q_INVOKABLE void reviewInSlack();
    /// The close control.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void modelChanged();
    void copiedChanged();
    void searchFocusedChanged();
    void changed();
    void dismissRequested();
    /// The update for Slack review: the channel's id, "#" + its name, the untrimmed draft.
    void reviewRequested(const QString &channelID, const QString &channelName, const QString &text);

private:
    [[nodiscard]] QDateTime now() const;

    QPointer<ReleaseReadinessModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    Clock *m_clock = nullptr;
    bool m_copied = false;
    bool m_searchFocused = false;
    bool m_pullScreenShown = false;
};
