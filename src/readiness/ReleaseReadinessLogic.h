// The pure side of the release readiness check: pull-request references (validated construction,
// pasted addresses, web address), the issue-key scan and the snapshot text.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

/// Pure functions; the snapshot time format is the one piece made once and shared (main thread).
namespace ReleaseReadinessLogic {

/// @brief A pull request on GitHub. Made only by makePullRequest and parsePullRequest, so a held
/// value always has owner and name of [A-Za-z0-9_.-]+ (not dots only) and a number of at least 1.
struct PullRequest {
    QString owner;
    QString repo;
    qint64 number = 0;
    friend bool operator==(const PullRequest &, const PullRequest &) = default;

private:
    PullRequest(QString owner, QString repo, qint64 number)
        : owner(std::move(owner))
        , repo(std::move(repo))
        , number(number)
    {
    }
    friend std::optional<PullRequest> makePullRequest(const QString &repository, qint64 number);
};

/// The pull request's page on GitHub's web site (Endpoints::githubWeb).
[[nodiscard]] QUrl pullRequestURL(const PullRequest &pullRequest);
/// "owner/name" (empty pieces dropped, so a doubled slash passes) and a number; none unless there
/// are exactly two valid pieces and the number is at least 1.
[[nodiscard]] std::optional<PullRequest> makePullRequest(const QString &repository, qint64 number);
/// A pasted address of a pull request's page: lower-case "https", GitHub's web host (any case), no
/// user, password or port, "pull" as the third path piece and a decimal number (a sign allowed) as
/// the fourth; further pieces, query and fragment ignored. None for anything else, short forms included.
[[nodiscard]] std::optional<PullRequest> parsePullRequest(const QString &text);

/// The issue keys in `text` (a capital, 1–15 capitals or digits, "-", a number without a leading
/// zero, between Unicode word boundaries), in order of first appearance, each once.
[[nodiscard]] QStringList issueKeys(const QString &text);
/// The pattern issueKeys matches.
[[nodiscard]] QString issueKeyPattern();

/// @brief The snapshot time in the user's locale: medium date, short time (ICU), in the system zone.
class TimeFormat {
public:
    /// Built from QLocale::system() and the system time zone when first asked for.
    [[nodiscard]] static const TimeFormat &shared();
    TimeFormat(const QString &localeName, const QByteArray &zoneID);
    ~TimeFormat();
    TimeFormat(const TimeFormat &) = delete;
    TimeFormat &operator=(const TimeFormat &) = delete;
    /// Empty for an invalid date or when ICU had no formatter for the locale.
    [[nodiscard]] QString format(const QDateTime &when) const;

private:
    struct Formatter;
    std::unique_ptr<Formatter> m_format;
};

/// The findings snapshot: heading, address, time, blockers (or the no-blockers line), then linked
/// work, project notes and open questions, each section left out whole when empty. Lines joined by
/// "\n", none at the end.
[[nodiscard]] QString snapshotText(const QString &title, const QString &address, const QStringList &blockers,
    const QStringList &unknowns, const QStringList &linkedWork, const QStringList &notePaths, const QDateTime &time,
    const TimeFormat &format = TimeFormat::shared());

} // namespace ReleaseReadinessLogic
