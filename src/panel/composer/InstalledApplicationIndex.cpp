/*
 * Builds the application list from desktop entry files on a worker thread and ranks the names
 * against typed text on the index's own thread. startScan() runs scan() in the background, and the
 * finished list returns through a queued call to setApplications(), which folds the names again
 * and drops the cached answer. matches() compares the folded query with m_foldedNames, which runs
 * parallel to m_applications by position. A change in a watched folder starts m_rescan, whose
 * timeout calls startScan() with the same roots, and m_scanGeneration lets only the newest scan
 * assign its list.
 */
#include "panel/composer/InstalledApplicationIndex.h"

#include "panel/composer/DesktopEntries.h"
#include "platform/x11/ApplicationIcon.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcAppIndex, "tamsorvell.pravel.Applications")

constexpr int maxQueryWords = 4;

/// The ".desktop" files under `root`, hidden files and folders skipped, as paths relative to it, sorted.
QStringList desktopFilesUnder(const QString &root)
{
    QStringList found;
    QDirIterator it(root, { u"*.desktop"_s }, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        // Only the relative path is tested, so a root that itself lies below a hidden folder, such
        // as ~/.local/share/applications, still yields its entries.
        const QStringList parts = relative.split(u'/');
        if (std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p.startsWith(u'.'); }))
            continue;
        found << relative;
    }
    // Directory order is unspecified. Sorting makes it repeatable which of "a-b.desktop" and
    // "a/b.desktop" takes their common id in scan(): the first, as '-' sorts before '/'.
    found.sort();
    return found;
}

/// The run of digits or of other characters starting at `from`.
QStringView chunkAt(const QString &text, qsizetype from)
{
    // `from` must lie inside the text. For "Foo12", 0 gives "Foo" and 3 gives "12". The result is
    // a view, so `text` must outlive it.
    const bool digits = text.at(from).isDigit();
    qsizetype end = from;
    while (end < text.size() && text.at(end).isDigit() == digits)
        ++end;
    return QStringView(text).mid(from, end - from);
}

/// The file manager's order: case-insensitive, runs of digits compared by their value.
int naturalCompare(const QString &a, const QString &b, const QCollator &collator)
{
    // Both names are walked chunk by chunk until one pair differs: "File 2" and "File 10" agree on
    // "File ", then 2 comes before 10.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = chunkAt(a, i);
        const QStringView y = chunkAt(b, j);
        i += x.size();
        j += y.size();
        int order = 0;
        if (x.front().isDigit() && y.front().isDigit()) {
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // digit by digit, so no run is too long for an integer type. "007" and "7" come out
            // equal.
            const auto significant = [](QStringView run) {
                while (run.size() > 1 && run.front() == u'0')
                    run = run.mid(1);
                return run;
            };
            const QStringView p = significant(x);
            const QStringView q = significant(y);
            order = p.size() != q.size() ? (p.size() < q.size() ? -1 : 1) : p.compare(q);
        } else {
            order = collator.compare(x, y);
        }
        if (order != 0)
            return order;
    }
    // With every compared pair equal, the name that still has characters left goes last: "App"
    // against "App2" gives 0 - 1 = -1. Two used-up names give 0.
    return (i < a.size()) - (j < b.size());
}

} // namespace

InstalledApplicationIndex::InstalledApplicationIndex(QObject *parent)
    : QObject(parent)
{
    // Made once: a collator is costly to open, and matches are asked for on every keystroke.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each start() begins the 300 ms anew, so changes at 0 and 200 ms lead to one scan at 500 ms.
    m_rescan.setSingleShot(true);
    m_rescan.setInterval(300);
    connect(&m_rescan, &QTimer::timeout, this, [this] { startScan(m_roots); });
}

void InstalledApplicationIndex::watch(const QStringList &roots)
{
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { m_rescan.start(); });
    }
    // The old folders go first, so that roots dropped from the list stop causing scans. Qt warns
    // about an empty path list, hence the checks here and before addPaths().
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    QStringList existing;
    for (const QString &root : roots) {
        if (QFileInfo(root).isDir())
            existing.append(root);
    }
    if (!existing.isEmpty())
        m_watcher->addPaths(existing);
}

QStringList InstalledApplicationIndex::defaultRoots() { return ApplicationIcon::applicationDirectories(); }

void InstalledApplicationIndex::startScan(const QStringList &roots)
{
    // A timed rescan keeps the watches it has. If no root existed last time, nothing is watched
    // and the next call tries again.
    if (roots != m_roots || !m_watcher || m_watcher->directories().isEmpty()) {
        m_roots = roots;
        watch(roots);
    }
    // If scan 1 is slow and scan 2 starts meanwhile, the result of scan 1 arrives with 1 against a
    // current 2 and is dropped.
    const int generation = ++m_scanGeneration;
    QPointer<InstalledApplicationIndex> self(this);
    // The worker gets its own copy of the roots and calls a static function, so it needs nothing
    // from the index while it runs.
    auto future = QtConcurrent::run([roots] { return scan(roots); });
    future.then(this, [self, generation](const QList<Application> &found) {
        // Always from the event loop: a scan done before this line would otherwise assign the list
        // (and notify) inside the caller, which may be reading the index for a screen binding.
        QMetaObject::invokeMethod(
            self,
            [self, generation, found] {
                if (self && self->m_scanGeneration == generation)
                    self->setApplications(found);
            },
            Qt::QueuedConnection);
    });
}

void InstalledApplicationIndex::setApplications(QList<Application> applications)
{
    m_applications = std::move(applications);
    m_foldedNames.clear();
    m_foldedNames.reserve(m_applications.size());
    for (const Application &app : std::as_const(m_applications))
        m_foldedNames << fold(app.name);
    // This must come before the signal: a listener that calls matches() at once would otherwise
    // get the answer of the old list.
    m_lastMatch.reset();
    Q_EMIT applicationsChanged();
}

QList<InstalledApplicationIndex::Application> InstalledApplicationIndex::scan(const QStringList &roots)
{
    // One entry after another: reading them side by side was slower, GLib serialises the readers.
    QList<Application> result;
    QSet<QString> taken;
    DesktopEntries::ProgramLookups programs;
    for (const QString &root : roots) {
        if (!QFileInfo(root).isDir())
            continue;
        const QDir base(root);
        for (const QString &relative : desktopFilesUnder(root)) {
            QString id = relative;
            // The id joins the folders with dashes: "kde4/kate.desktop" becomes
            // "kde4-kate.desktop".
            id.replace(u'/', u'-');
            if (taken.contains(id))
                continue;
            const QString path = base.filePath(relative);
            const DesktopEntries::Reading reading = DesktopEntries::read(path, &programs);
            // A malformed entry is left before its id is taken, so a later root can still supply
            // an entry with that id.
            if (reading.malformed) {
                qCWarning(lcAppIndex) << "Skipped a malformed desktop entry:" << QFileInfo(path).fileName();
                continue;
            }
            // A readable entry takes its id even when hidden, so a user's Hidden entry hides the system one.
            taken.insert(id);
            if (!reading.entry)
                continue;
            Application app;
            // An entry with a blank name is listed under its file name without the last suffix:
            // "org.gnome.Calculator.desktop" gives "org.gnome.Calculator".
            app.name = reading.entry->name.trimmed();
            if (app.name.isEmpty())
                app.name = QFileInfo(relative).completeBaseName();
            app.url = QUrl::fromLocalFile(path);
            app.bundleIdentifier = id;
            app.icon = reading.entry->icon;
            app.startupWMClass = reading.entry->startupWMClass;
            result << app;
        }
    }
    return result;
}

QString InstalledApplicationIndex::fold(const QString &text)
{
    // Decomposing comes first because a composed letter has no separate mark to drop: "É" becomes
    // "E" plus an accent, the accent goes, and "e" remains. Names and queries must both pass
    // through here to be comparable.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        kept.append(c);
    }
    return kept.toCaseFolded();
}

std::optional<InstalledApplicationIndex::Rank> InstalledApplicationIndex::rank(
    const QString &foldedName, const QString &foldedQuery)
{
    // Both texts must already be folded and the query must not be empty, since an empty one is a
    // prefix of every name; computeMatches() returns before that can happen.
    if (foldedName == foldedQuery)
        return Rank::exact;
    if (foldedName.startsWith(foldedQuery))
        return Rank::prefix;
    // A word starts after a space (the name's first word was the prefix test); a query of several
    // words is no word's prefix.
    const bool oneWord = !foldedQuery.contains(u' ');
    bool contained = false;
    // Position 0 was settled by the prefix test, and starting at 1 keeps `at - 1` inside the name.
    // The search goes on after a hit within a word: "ar" in "bar art" is found at 1, then at 4
    // after a space, which makes it a wordPrefix.
    for (qsizetype at = foldedName.indexOf(foldedQuery, 1); at > 0; at = foldedName.indexOf(foldedQuery, at + 1)) {
        if (oneWord && foldedName.at(at - 1) == u' ')
            return Rank::wordPrefix;
        contained = true;
        // A query of several words cannot rise above substring, so its first hit is enough.
        if (!oneWord)
            break;
    }
    if (contained)
        return Rank::substring;
    return std::nullopt;
}

QList<InstalledApplicationIndex::Application> InstalledApplicationIndex::matches(const QString &query, int limit)
{
    // The key is the query as typed, so "calc" and "calc " are computed separately. An empty
    // answer is cached like any other.
    if (m_lastMatch && m_lastMatch->query == query && m_lastMatch->limit == limit)
        return m_lastMatch->results;
    QList<Application> answer = computeMatches(query, limit);
    m_lastMatch = LastMatch { query, limit, answer };
    return answer;
}

QList<InstalledApplicationIndex::Application> InstalledApplicationIndex::computeMatches(
    const QString &query, int limit) const
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty() || limit <= 0)
        return {};
    // Runs of white space count as one gap. A text of five words gets no applications, whatever
    // the names are.
    if (trimmed.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).size() > maxQueryWords)
        return {};
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'@'))
        return {};
    const QString folded = fold(trimmed);
    struct Ranked {
        Rank rank;
        // Index into m_applications and m_foldedNames alike, so sorting moves these small records
        // and not whole applications.
        qsizetype position;
    };
    QList<Ranked> ranked;
    for (qsizetype i = 0; i < m_applications.size(); ++i) {
        if (const auto r = rank(m_foldedNames.at(i), folded))
            ranked << Ranked { *r, i };
    }
    const QCollator &collator = m_collator;
    // Only the first `limit` are kept, so only they are put in order; equal names keep list order.
    const auto before = [&](const Ranked &a, const Ranked &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        const int order = naturalCompare(m_applications.at(a.position).name, m_applications.at(b.position).name, collator);
        // std::partial_sort is not stable, so the position has to be the last key for equal names
        // to keep their order.
        return order != 0 ? order < 0 : a.position < b.position;
    };
    // Bounded by the number of hits, so `begin() + kept` stays within the list: limit 5 with 3
    // hits keeps 3.
    const qsizetype kept = std::min<qsizetype>(limit, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(), before);
    ranked.resize(kept);
    QList<Application> answer;
    for (const Ranked &r : ranked) {
        if (answer.size() >= limit)
            break;
        answer << m_applications.at(r.position);
    }
    return answer;
}

QImage InstalledApplicationIndex::icon(const Application &application)
{
    const QString path = application.path();
    if (const auto found = m_icons.constFind(path); found != m_icons.constEnd())
        return *found;
    QImage image;
    if (!application.icon.isEmpty())
        image = ApplicationIcon::iconImage(application.icon, ApplicationIcon::preferredSize).value_or(QImage());
    // A null image is stored too, so an application without a usable icon is not looked up again
    // on the next call.
    m_icons.insert(path, image);
    return image;
}
