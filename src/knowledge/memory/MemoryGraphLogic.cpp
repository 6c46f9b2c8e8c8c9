#include "knowledge/memory/MemoryGraphLogic.h"

#include "knowledge/memory/MemoryRecordLogic.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include "base/text/Graphemes.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTextBoundaryFinder>

#include <unicode/regex.h>

#include <algorithm>

using namespace Qt::StringLiterals;

QString normalizedMemoryText(const QString &text)
{
    QString result = MemoryTextSupport::splitOnWhitespace(MemoryTextSupport::lower(text)).join(u' ');
    const auto trimmable = [](QChar c) { return c == u'.' || c == u',' || c == u';'; };
    qsizetype begin = 0;
    qsizetype end = result.size();
    while (begin < end && trimmable(result[begin]))
        ++begin;
    while (end > begin && trimmable(result[end - 1]))
        --end;
    result = result.sliced(begin, end - begin);
    for (const QString &opening : { u"the user's "_s, u"the user "_s, u"user's "_s, u"user "_s, u"i "_s }) {
        if (result.startsWith(opening)) {
            result.remove(0, opening.size());
            break;
        }
    }
    return result;
}

QString memoryKeySlug(const QString &text)
{
    const QString lowered = MemoryTextSupport::lower(text);
    QString slug;
    slug.reserve(lowered.size());
    bool pendingSeparator = false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lowered);
    qsizetype start = 0;
    qsizetype end;
    while ((end = finder.toNextBoundary()) != -1) {
        if (end <= start)
            continue;
        if (MemoryTextSupport::isLetterOrNumber(Graphemes::codePointAt(lowered, start))) {
            if (pendingSeparator && !slug.isEmpty())
                slug.append(u'_');
            pendingSeparator = false;
            slug.append(lowered.sliced(start, end - start));
        } else {
            pendingSeparator = true;
        }
        start = end;
    }
    return MemoryTextSupport::prefix(slug, 64);
}

namespace MemoryGraphLogic {

QStringList mergeLinks(const QStringList &existing, const QStringList &added, const QString &ownKey)
{
    QSet<QString> all(existing.begin(), existing.end());
    for (const QString &key : added)
        all.insert(key);
    all.remove(ownKey);
    QStringList result(all.begin(), all.end());
    std::sort(result.begin(), result.end());
    return result;
}

QMap<QString, QStringList> incomingLinks(const QMap<QString, QStringList> &links)
{
    QMap<QString, QSet<QString>> sets;
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        for (const QString &target : it.value()) {
            if (target != it.key())
                sets[target].insert(it.key());
        }
    }
    QMap<QString, QStringList> result;
    for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        QStringList list(it.value().begin(), it.value().end());
        std::sort(list.begin(), list.end());
        result.insert(it.key(), list);
    }
    return result;
}

QList<Neighbour> neighbours(const QStringList &seeds, const QMap<QString, QStringList> &links, int depth, int limit)
{
    QStringList keys;
    for (const QString &seed : seeds) {
        const QString key = memoryKeySlug(seed);
        if (!key.isEmpty())
            keys.append(key);
    }
    if (keys.isEmpty() || limit < 1)
        return {};
    const qsizetype capacity = 8 * qsizetype(std::max(limit, 8));
    QHash<QString, Neighbour> best;
    QList<Neighbour> frontier;
    for (qsizetype i = 0; i < keys.size() && i < limit; ++i) {
        if (best.contains(keys[i]))
            continue;
        Neighbour seed { keys[i], 1.0, 0, u"matched directly"_s };
        best.insert(seed.key, seed);
        frontier.append(seed);
    }
    const QMap<QString, QStringList> incoming = incomingLinks(links);
    for (int pass = 0; pass < depth && !frontier.isEmpty(); ++pass) {
        QList<Neighbour> next;
        const auto expand = [&](const QMap<QString, QStringList> &map, double factor, const QString &reason) {
            for (const Neighbour &from : frontier) {
                const QStringList targets = map.value(from.key);
                for (qsizetype i = 0; i < targets.size() && i < 32; ++i) {
                    const QString &target = targets[i];
                    const auto found = best.constFind(target);
                    if (found == best.cend() && best.size() >= capacity)
                        continue;
                    Neighbour candidate { target, from.score * factor, from.distance + 1, reason + from.key };
                    if (found != best.cend() && found->score >= candidate.score)
                        continue;
                    best.insert(target, candidate);
                    next.append(candidate);
                }
            }
        };
        expand(links, 0.35, u"linked from "_s);
        expand(incoming, 0.28, u"links to "_s);
        frontier = next;
    }
    QList<Neighbour> result = best.values();
    std::sort(result.begin(), result.end(), [](const Neighbour &a, const Neighbour &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.key < b.key;
    });
    return result.mid(0, limit);
}

} // namespace MemoryGraphLogic

namespace MemoryRecordLogic {

QString stripInjectedContext(const QString &text)
{
    static const QList<std::shared_ptr<const icu::RegexPattern>> patterns {
        MemoryTextSupport::compilePattern(u"(?s)<quorvel_action.*?</quorvel_action>"_s),
        MemoryTextSupport::compilePattern(u"(?s)The user has attached a document named .*?<document>.*?</document>"_s),
        MemoryTextSupport::compilePattern(
            u"(?s)The user pasted the following content from their clipboard:\\s*<pasted>.*?</pasted>"_s),
        MemoryTextSupport::compilePattern(
            u"(?s)The following text is currently visible on the user's screen .*?<screen>.*?</screen>"_s),
    };
    QString result = text;
    for (const auto &pattern : patterns)
        result = MemoryTextSupport::removeMatches(pattern.get(), result);
    return MemoryTextSupport::trimmedWhite(result);
}

} // namespace MemoryRecordLogic
