/*
 * Turns GitHub's JSON into repository and branch records and puts them in order for display. The
 * two fromJson readers give no record when an identifying field is missing and fall back to
 * defaults for the rest. rank scores each repository through matchStrength and breaks ties by
 * state, push time and name. compareNames supplies the name order for both rank and orderBranches,
 * so a change there moves both lists. Nothing is kept between calls except a collator per thread.
 */
#include "integrations/github/GitHubRepoLogic.h"

#include "base/text/TextHelpers.h"

#include <QtCore/QCollator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GitHubRepoLogic {

namespace {

// A missing key, a value of another type and a blank text all give none, so callers can treat any
// result as usable text.
std::optional<QString> repoTrimmedString(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Only a real JSON true counts; a missing key, null, 1 or "true" reads as false.
bool repoFlag(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isBool() && value.toBool();
}

std::optional<QDateTime> repoDate(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseISO8601Date(value.toString());
}

} // namespace

std::optional<RepoSummary> RepoSummary::fromJson(const QJsonObject &json)
{
    const auto name = repoTrimmedString(json, u"name"_s);
    const QJsonValue ownerValue = json.value(u"owner"_s);
    // The login is looked up only inside a real object, so a null owner leads to no record.
    const auto owner = ownerValue.isObject() ? repoTrimmedString(ownerValue.toObject(), u"login"_s) : std::nullopt;
    const QJsonValue html = json.value(u"html_url"_s);
    // The address only has to be a string: it is neither trimmed nor tested for being empty,
    // unlike the name and the login.
    if (!name || !owner || !html.isString())
        return std::nullopt;
    RepoSummary repo;
    repo.owner = *owner;
    repo.name = *name;
    repo.description = repoTrimmedString(json, u"description"_s);
    repo.language = repoTrimmedString(json, u"language"_s);
    repo.isPrivate = repoFlag(json, u"private"_s);
    repo.isFork = repoFlag(json, u"fork"_s);
    repo.isArchived = repoFlag(json, u"archived"_s);
    repo.defaultBranch = repoTrimmedString(json, u"default_branch"_s).value_or(u"main"_s);
    repo.pushedAt = repoDate(json, u"pushed_at"_s);
    // Also reached when the push time is present but does not parse, so rank has a date to sort by
    // whenever either field is readable.
    if (!repo.pushedAt)
        repo.pushedAt = repoDate(json, u"updated_at"_s);
    repo.htmlURL = html.toString();
    return repo;
}

std::optional<BranchSummary> BranchSummary::fromJson(const QJsonObject &json)
{
    const auto name = repoTrimmedString(json, u"name"_s);
    if (!name)
        return std::nullopt;
    BranchSummary branch;
    branch.name = *name;
    branch.isProtected = repoFlag(json, u"protected"_s);
    const QJsonValue commit = json.value(u"commit"_s);
    // toObject gives an empty object for any other type, so this read is harmless before the type
    // is tested below.
    const QJsonValue sha = commit.toObject().value(u"sha"_s);
    if (commit.isObject() && sha.isString())
        branch.headSHA = sha.toString();
    return branch;
}

std::optional<MatchStrength> matchStrengthFromRaw(int raw)
{
    // The bounds are those of MatchStrength, none to exactSlug; an enumerator added there needs
    // the upper one raised.
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return MatchStrength(raw);
}

int compareNames(const QString &a, const QString &b)
{
    // Runs of digits compare by value here rather than through the collator, whose numeric mode is
    // missing in the C locale; the letters between them go through the locale's collation.
    thread_local const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    // Each round takes one run of digits or non-digits from both texts and stops at the first
    // difference. For "v2" and "v10" the "v" runs are equal, then 2 against 10 decides, so "v2"
    // comes first.
    while (i < a.size() && j < b.size()) {
        const bool digitA = isDigit(a.at(i));
        const bool digitB = isDigit(b.at(j));
        qsizetype endA = i;
        while (endA < a.size() && isDigit(a.at(endA)) == digitA)
            ++endA;
        qsizetype endB = j;
        while (endB < b.size() && isDigit(b.at(endB)) == digitB)
            ++endB;
        const QStringView runA = QStringView(a).mid(i, endA - i);
        const QStringView runB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            qsizetype za = 0;
            // Leading zeros are skipped but the last digit stays: "007" becomes "7" and "0"
            // remains "0".
            while (za + 1 < runA.size() && runA.at(za) == u'0')
                ++za;
            qsizetype zb = 0;
            while (zb + 1 < runB.size() && runB.at(zb) == u'0')
                ++zb;
            const QStringView valueA = runA.mid(za);
            const QStringView valueB = runB.mid(zb);
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // digit by digit. No run is converted to an integer, so its length cannot overflow
            // anything.
            if (valueA.size() != valueB.size())
                order = valueA.size() < valueB.size() ? -1 : 1;
            else
                order = valueA.compare(valueB);
        } else {
            order = collator.compare(runA, runB);
            // The collator may call different characters equal; this second comparison still
            // separates them.
            if (order == 0)
                order = runA.compare(runB, Qt::CaseInsensitive);
        }
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    // One text is used up and all runs so far were equal, so the longer one goes last: "v1" before
    // "v1.2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Texts equal run by run can still differ in case or zeros; "v01" and "v1" get their order
    // here, and only identical texts give 0.
    return QString::compare(a, b, Qt::CaseSensitive);
}

QList<BranchSummary> orderBranches(QList<BranchSummary> branches, const QString &defaultBranch)
{
    // The mark is set afresh on every branch before sorting, because the comparison reads it; a
    // mark the caller had set is overwritten.
    for (BranchSummary &branch : branches)
        branch.isDefault = branch.name == defaultBranch;
    std::stable_sort(branches.begin(), branches.end(), [](const BranchSummary &a, const BranchSummary &b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return compareNames(a.name, b.name) < 0;
    });
    return branches;
}

// The tests run from strongest to weakest and the first hit wins, so their order must follow the
// enum. The query "qt" on "qt/qtbase" gives namePrefix, although the owner matches too.
MatchStrength matchStrength(const RepoSummary &repo, const QString &query)
{
    if (query.isEmpty())
        return MatchStrength::none;
    const QString name = repo.name.toLower();
    const QString owner = repo.owner.toLower();
    const QString slug = owner + u'/' + name;
    if (slug == query)
        return MatchStrength::exactSlug;
    if (name == query)
        return MatchStrength::exactName;
    if (name.startsWith(query))
        return MatchStrength::namePrefix;
    // The slug test catches a query typed past the slash, such as "acme/to" for "acme/tools".
    if (owner.startsWith(query) || slug.startsWith(query))
        return MatchStrength::ownerMatch;
    if (name.contains(query))
        return MatchStrength::nameContains;
    if (repo.description && repo.description->toLower().contains(query))
        return MatchStrength::descriptionMatch;
    return MatchStrength::none;
}

QList<RepoSummary> rank(const QList<RepoSummary> &repos, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    struct Ranked {
        // Points into the caller's list, which stays unchanged during the call; records are copied
        // only into the result.
        const RepoSummary *repo;
        MatchStrength strength;
        QString slug;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(repos.size()));
    for (const RepoSummary &repo : repos) {
        const MatchStrength strength = matchStrength(repo, needle);
        // An empty query keeps every repository at strength none, leaving the order to the later
        // tie-breaks.
        if (!needle.isEmpty() && strength == MatchStrength::none)
            continue;
        ranked.push_back({ &repo, strength, repo.slug() });
    }
    // Strength decides first, then unarchived before archived, dated before undated, newer before
    // older, and finally the slug.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.strength != b.strength)
            return a.strength > b.strength;
        if (a.repo->isArchived != b.repo->isArchived)
            return !a.repo->isArchived;
        const auto &pa = a.repo->pushedAt;
        const auto &pb = b.repo->pushedAt;
        if (pa.has_value() != pb.has_value())
            return pa.has_value();
        if (pa && *pa != *pb)
            return *pa > *pb;
        return compareNames(a.slug, b.slug) < 0;
    });
    QList<RepoSummary> result;
    result.reserve(qsizetype(ranked.size()));
    for (const Ranked &entry : ranked)
        result.append(*entry.repo);
    return result;
}

std::optional<QString> cloneFolderName(const RepoSummary &repo, const QSet<QString> &taken)
{
    const QString name = repo.name.trimmed();
    // The leading dot rules out "." and ".." as well as hidden names such as ".github".
    if (name.isEmpty() || name.startsWith(u'.'))
        return std::nullopt;
    for (const char16_t bad : { u'/', u'\\', u':', u'\0' }) {
        if (name.contains(QChar(bad)))
            return std::nullopt;
    }
    if (!taken.contains(name))
        return name;
    // With "tools" and "tools-2" taken, the loop returns "tools-3".
    for (int suffix = 2; suffix <= 99; ++suffix) {
        const QString candidate = name + u'-' + QString::number(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace GitHubRepoLogic
