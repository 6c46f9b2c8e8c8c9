/*
 * Turns the text of git's metadata files into remotes, branch names and git folder paths, and
 * groups, orders and searches the checkout records built from them. Config text goes line by line
 * through the section and key readers, and each address kept is then cut into host, owner and
 * name. Grouping and search rest on those three values, so a remote whose address could not be cut
 * counts as having no host. Text that does not fit gives an empty optional, not an error. Nothing
 * is kept between calls except constant tables built on first use.
 */
#include "integrations/git/LocalRepoLogic.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/TextHelpers.h"
#include "integrations/git/GitService.h"

#include <QCollator>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LocalRepoLogic {

namespace {

// Removes one pair of quotes, and only when both ends have one. The length test keeps a lone quote
// from counting as both ends. Escapes inside the text stay as written.
QString repoLogicUnquote(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// An absolute path comes back as it is, while a relative one is joined to `base` and cleaned:
// "../.." on "/w/app/.git/worktrees/x" gives "/w/app/.git".
QString repoLogicResolve(const QString &path, const QString &base)
{
    if (path.startsWith(u'/'))
        return path;
    return QDir::cleanPath(base + u'/' + path);
}

// Callers build one collator per sort and pass it to every comparison, so that it is not set up
// again for each pair.
QCollator repoLogicCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Dated checkouts come before undated ones, newer before older, and the folder name settles the
// rest. Two equal checkouts give false both ways, as the standard sorts require.
bool repoLogicActivityBefore(const LocalRepo &a, const LocalRepo &b, const QCollator &collator)
{
    if (a.lastActivity && !b.lastActivity)
        return true;
    if (!a.lastActivity && b.lastActivity)
        return false;
    if (a.lastActivity && b.lastActivity && *a.lastActivity != *b.lastActivity)
        return *a.lastActivity > *b.lastActivity;
    return collator.compare(a.folderName(), b.folderName()) < 0;
}

} // namespace

// Lookups are exact and case-sensitive: "build" is in the set, "Build" is not.
const QSet<QString> &skippedDirectoryNames()
{
    static const QSet<QString> names {
        u"node_modules"_s,
        u"bower_components"_s,
        u"vendor"_s,
        u"Pods"_s,
        u"Carthage"_s,
        u".build"_s,
        u"build"_s,
        u"DerivedData"_s,
        u"dist"_s,
        u"out"_s,
        u"target"_s,
        u".venv"_s,
        u"venv"_s,
        u"env"_s,
        u"__pycache__"_s,
        u".tox"_s,
        u".next"_s,
        u".nuxt"_s,
        u".cache"_s,
        u".gradle"_s,
        u".cargo"_s,
        u".rustup"_s,
        u".npm"_s,
        u".pnpm-store"_s,
        u"Library"_s,
        u"Applications"_s,
        u"System"_s,
        u".Trash"_s,
        u".rvm"_s,
        u".nvm"_s,
        u".pyenv"_s,
        u"Backups.backupdb"_s,
        u"Time Machine Backups"_s,
    };
    return names;
}

bool isRepoNamePart(const QString &part)
{
    // "\z" matches only at the very end, whereas "$" would also accept a name followed by a line
    // break.
    static const QRegularExpression namePart(u"\\A[A-Za-z0-9_.-]+\\z"_s);
    return part != u"."_s && part != u".."_s && namePart.match(part).hasMatch();
}

std::optional<ParsedRemote> parseRemoteURL(const QString &urlText)
{
    const QString text = urlText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString host;
    QString path;
    if (text.contains("://"_L1)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        host = url.host(QUrl::FullyDecoded);
        // Encoded, so that "%2F" stays inside its piece (and fails the name rule) instead of
        // splitting it.
        path = url.path(QUrl::FullyEncoded);
    } else {
        // The scp form is recognised by its "@", so "host:acme/tool" without a user gives nothing.
        const qsizetype at = text.lastIndexOf(u'@');
        if (at < 0)
            return std::nullopt;
        const QString rest = text.mid(at + 1);
        const qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        host = rest.left(colon);
        path = rest.mid(colon + 1);
    }
    qsizetype start = 0;
    qsizetype end = path.size();
    while (start < end && path.at(start) == u'/')
        ++start;
    // Trailing slashes must go before the suffix test, or "acme/tool.git/" would keep its ".git".
    while (end > start && path.at(end - 1) == u'/')
        --end;
    path = path.mid(start, end - start);
    if (path.endsWith(".git"_L1))
        path.chop(4);
    // The count is taken after the suffix is cut: "acme/.git" has become "acme/", which leaves one
    // piece and is refused.
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() < 2 || host.isEmpty())
        return std::nullopt;
    const QString &owner = pieces.at(pieces.size() - 2);
    const QString &name = pieces.last();
    if (!isRepoNamePart(owner) || !isRepoNamePart(name))
        return std::nullopt;
    return ParsedRemote { host, owner, name };
}

// Expects a line already trimmed, since "[" must be its first character. `[remote "origin"]` gives
// "origin"; `[core]` has no space and gives nothing.
std::optional<QString> remoteSectionName(const QString &line)
{
    const qsizetype close = line.indexOf(u']');
    if (!line.startsWith(u'[') || close < 0)
        return std::nullopt;
    const QString inner = line.mid(1, close - 1);
    const qsizetype space = inner.indexOf(u' ');
    if (space < 0)
        return std::nullopt;
    if (trimmedOfSpacesAndTabs(inner.left(space)).toLower() != "remote"_L1)
        return std::nullopt;
    const QString name = repoLogicUnquote(trimmedOfSpacesAndTabs(inner.mid(space + 1)));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Splits at the first "=", so the value may hold more of them. The key keeps its case, and
// parseRemotes lower-cases it before comparing.
std::optional<std::pair<QString, QString>> configKeyValue(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QString key = trimmedOfSpacesAndTabs(line.left(eq));
    QString value = trimmedOfSpacesAndTabs(line.mid(eq + 1));
    // In an unquoted value "#" or ";" starts a comment; a value that opens with a quote is left
    // whole, as these characters may belong to it.
    if (!value.startsWith(u'"')) {
        const qsizetype hash = value.indexOf(u'#');
        const qsizetype semi = value.indexOf(u';');
        qsizetype cut = -1;
        // A character not found is -1, so the smaller index is right only when both exist. With -1
        // and 5 the larger, 5, is the cut; with -1 twice nothing is cut.
        if (hash >= 0 && semi >= 0)
            cut = std::min(hash, semi);
        else
            cut = std::max(hash, semi);
        if (cut >= 0)
            value = value.left(cut);
    }
    value = repoLogicUnquote(trimmedOfSpacesAndTabs(value));
    return std::pair { key, value };
}

// The hash has no order of its own, so `order` remembers where each remote first got an address. A
// later "url" for the same name replaces the address but not the place; originRemote relies on
// this order for its fallback.
QList<Remote> parseRemotes(const QString &configText)
{
    std::optional<QString> current;
    QStringList order;
    QHash<QString, QString> urls;
    for (const QString &raw : configText.split(u'\n')) {
        const QString line = trimmedOfSpacesAndTabs(raw);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // A section of another kind resets `current` to none, so that its "url" lines are not
            // credited to the remote above it.
            current = remoteSectionName(line);
            continue;
        }
        if (!current)
            continue;
        const auto kv = configKeyValue(line);
        if (!kv || kv->first.toLower() != "url"_L1 || kv->second.isEmpty())
            continue;
        if (!urls.contains(*current))
            order.append(*current);
        urls.insert(*current, kv->second);
    }
    QList<Remote> remotes;
    for (const QString &name : std::as_const(order)) {
        Remote r;
        r.name = name;
        r.url = urls.value(name);
        // A remote whose address does not parse is still listed, with name and address but without
        // host, owner or repository name.
        if (const auto parsed = parseRemoteURL(r.url)) {
            r.host = parsed->host;
            r.owner = parsed->owner;
            r.repoName = parsed->repoName;
        }
        remotes.append(r);
    }
    return remotes;
}

// "ref: refs/heads/feature/x" gives "feature/x". A detached HEAD holds a commit hash instead of
// "ref:" and gives nothing; a ref outside "refs/heads/" keeps its full name.
std::optional<QString> branchFromHEAD(const QString &text)
{
    QString t = text.trimmed();
    if (!t.startsWith("ref:"_L1))
        return std::nullopt;
    t = trimmedOfSpacesAndTabs(t.mid(4));
    if (t.startsWith("refs/heads/"_L1))
        t = t.mid(11);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// "gitdir: ../app/.git/worktrees/x" read in "/w/app-x" gives "/w/app/.git/worktrees/x".
std::optional<QString> gitDirFromDotGitFile(const QString &text, const QString &checkoutFolder)
{
    const QString t = text.trimmed();
    if (!t.startsWith("gitdir:"_L1))
        return std::nullopt;
    const QString path = trimmedOfSpacesAndTabs(t.mid(7));
    if (path.isEmpty())
        return std::nullopt;
    return repoLogicResolve(path, checkoutFolder);
}

// A linked worktree's git folder names the shared one in its "commondir" text, relative to itself.
// Without that text, or when it is blank, the git folder is its own common folder.
QString commonDir(const QString &gitDir, const std::optional<QString> &commondirText)
{
    if (commondirText) {
        const QString t = commondirText->trimmed();
        if (!t.isEmpty())
            return repoLogicResolve(t, gitDir);
    }
    return gitDir;
}

std::optional<Remote> LocalRepo::originRemote() const
{
    for (const Remote &r : remotes) {
        if (r.name == "origin"_L1)
            return r;
    }
    if (!remotes.isEmpty())
        return remotes.first();
    return std::nullopt;
}

// Uses the remote chosen by originRemote, which may carry another name when there is no "origin".
std::optional<QString> LocalRepo::githubSlug() const
{
    const auto origin = originRemote();
    if (!origin || !origin->host || !GitService::isGitHubHost(*origin->host) || !origin->owner || !origin->repoName)
        return std::nullopt;
    return *origin->owner + u'/' + *origin->repoName;
}

// Relies on the path being cleaned: a trailing slash would make the name empty.
QString LocalRepo::folderName() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString Affiliation::label() const
{
    switch (kind) {
    case Kind::personal:
        return u"Yours"_s;
    case Kind::localOnly:
        return u"Local only"_s;
    case Kind::organization:
    case Kind::otherHost:
        return payload;
    }
    return payload;
}

// Puts each checkout in exactly one group, keyed by kind and payload together. Without a viewer
// login no group is personal, and the viewer's own checkouts appear under their owner's name as an
// organization.
QList<std::pair<Affiliation, QList<LocalRepo>>> groupedByAffiliation(
    const QList<LocalRepo> &repos, const std::optional<QString> &viewerLogin)
{
    QList<std::pair<Affiliation, QList<LocalRepo>>> groups;
    for (const LocalRepo &repo : repos) {
        Affiliation a;
        const auto origin = repo.originRemote();
        if (!origin || !origin->host) {
            a.kind = Affiliation::Kind::localOnly;
        } else if (GitService::isGitHubHost(*origin->host) && origin->owner) {
            if (viewerLogin && viewerLogin->compare(*origin->owner, Qt::CaseInsensitive) == 0)
                a.kind = Affiliation::Kind::personal;
            else
                a = Affiliation { Affiliation::Kind::organization, *origin->owner };
        } else {
            a = Affiliation { Affiliation::Kind::otherHost, *origin->host };
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == a; });
        if (it == groups.end())
            groups.append({ a, { repo } });
        else
            it->second.append(repo);
    }
    for (auto &g : groups)
        sortByActivity(g.second);
    const QCollator collator = repoLogicCollator();
    // Kinds follow the order of their enumerators, so reordering Affiliation::Kind reorders the
    // groups. Within a kind the larger group comes first, and equal sizes go by label.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto &x, const auto &y) {
        if (x.first.kind != y.first.kind)
            return int(x.first.kind) < int(y.first.kind);
        if (x.second.size() != y.second.size())
            return x.second.size() > y.second.size();
        return collator.compare(x.first.label(), y.first.label()) < 0;
    });
    return groups;
}

void sortByActivity(QList<LocalRepo> &repos)
{
    const QCollator collator = repoLogicCollator();
    std::stable_sort(repos.begin(), repos.end(),
        [&](const LocalRepo &a, const LocalRepo &b) { return repoLogicActivityBefore(a, b, collator); });
}

// The tests run from best to worst and the first hit decides. For "/w/toolbox" with the origin
// "acme/tool", the query "tool" gives 1 by the folder name, "acme" gives 2 and "box" gives 3.
std::optional<int> matchRank(const LocalRepo &repo, const QString &query)
{
    // Compared case-insensitively on views: one keystroke filters thousands of checkouts, and lower-casing
    // every name, slug and path would allocate each time. The query is already lower-cased.
    const QStringView q(query);
    const QStringView path(repo.path);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView name = slash < 0 ? path : path.mid(slash + 1);
    // Same choice as originRemote, but by pointer to avoid copying a Remote; the two must stay in
    // step.
    const Remote *origin = nullptr;
    for (const Remote &r : repo.remotes) {
        if (r.name == "origin"_L1) {
            origin = &r;
            break;
        }
    }
    if (!origin && !repo.remotes.isEmpty())
        origin = &repo.remotes.first();
    // "owner/name" in a buffer on the stack (no allocation for ordinary lengths).
    QVarLengthArray<QChar, 160> slugBuffer;
    if (origin && origin->owner && origin->repoName) {
        slugBuffer.append(origin->owner->constData(), origin->owner->size());
        slugBuffer.append(QChar(u'/'));
        slugBuffer.append(origin->repoName->constData(), origin->repoName->size());
    }
    const QStringView slug(slugBuffer.constData(), slugBuffer.size());
    const QStringView owner = origin && origin->owner ? QStringView(*origin->owner) : QStringView();
    const auto equal = [&](QStringView text) { return !text.isEmpty() && text.compare(q, Qt::CaseInsensitive) == 0; };
    if (equal(name) || equal(slug))
        return 0;
    if (name.startsWith(q, Qt::CaseInsensitive))
        return 1;
    // A slug begins with its owner, so the owner test adds a hit only when the repository name is
    // unset.
    if ((!slug.isEmpty() && slug.startsWith(q, Qt::CaseInsensitive)) || equal(owner))
        return 2;
    if (name.contains(q, Qt::CaseInsensitive))
        return 3;
    if (!slug.isEmpty() && slug.contains(q, Qt::CaseInsensitive))
        return 4;
    if (path.contains(q, Qt::CaseInsensitive))
        return 5;
    return std::nullopt;
}

// matchRank expects the query trimmed and lower-cased, which happens here. A blank query keeps
// every checkout, ordered by activity alone.
QList<LocalRepo> filterRepos(const QList<LocalRepo> &repos, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) {
        QList<LocalRepo> all = repos;
        sortByActivity(all);
        return all;
    }
    // Sorting pairs of rank and index moves small values instead of whole records.
    QList<std::pair<int, qsizetype>> ranked; // rank, index into repos
    for (qsizetype i = 0; i < repos.size(); ++i) {
        if (const auto rank = matchRank(repos.at(i), q))
            ranked.append({ *rank, i });
    }
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto &x, const auto &y) {
        if (x.first != y.first)
            return x.first < y.first;
        const LocalRepo &a = repos.at(x.second);
        const LocalRepo &b = repos.at(y.second);
        if (a.lastActivity && !b.lastActivity)
            return true;
        if (!a.lastActivity && b.lastActivity)
            return false;
        // Equal dates count as a tie, and the stable sort then keeps the order of `repos`. Names
        // are compared only when both dates are absent.
        if (a.lastActivity && b.lastActivity)
            return *a.lastActivity > *b.lastActivity;
        const QStringView pa(a.path);
        const QStringView pb(b.path);
        return pa.mid(pa.lastIndexOf(u'/') + 1) < pb.mid(pb.lastIndexOf(u'/') + 1);
    });
    QList<LocalRepo> out;
    out.reserve(ranked.size());
    for (const auto &r : std::as_const(ranked))
        out.append(repos.at(r.second));
    return out;
}

// Only "~" and "~/" stand for home: "~/src" becomes the home path plus "/src", while "~bob/src"
// stays as typed. The folder need not exist.
QString cloneDirectory(const Settings &settings)
{
    const QVariant stored = settings.storedValue(SettingsKeys::githubCloneDirectory.name);
    if (const auto text = Settings::convert<QString>(stored); text && !trimmedOfSpacesAndTabs(*text).isEmpty()) {
        QString path = *text;
        if (path == "~"_L1)
            path = QDir::homePath();
        else if (path.startsWith("~/"_L1))
            path = QDir::homePath() + path.mid(1);
        return QDir::cleanPath(path);
    }
    return QDir::homePath() + u"/Developer"_s;
}

} // namespace LocalRepoLogic
