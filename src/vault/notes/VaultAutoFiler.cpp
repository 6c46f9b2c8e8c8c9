/*
 * Picks a folder and tags for a new note from recall hits. The hits are collapsed into one
 * weighted voter per note; the voters' tags are counted to respell and extend the proposed tags,
 * and their folders compete by summed weight. choose() runs these steps in order and keeps the
 * caller's fallback destination when no folder wins. Notes in excluded folders have no say in the
 * folder, but still count towards the tags.
 */
#include "vault/notes/VaultAutoFiler.h"

#include "vault/VaultToolLogic.h"
#include "vault/notes/NoteDestinationLogic.h"

#include <QtCore/QMap>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VaultAutoFiler {

namespace {

// A path without a slash gives an empty string, which stands for the vault root both in the vote
// and in rationale().
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// The added slash keeps the match to whole folder names: excluding "Work" covers "Work/Plans" but
// not "Workshop".
bool isBelow(const QString &folder, const QString &excluded)
{
    return folder == excluded || folder.startsWith(excluded + u'/');
}

} // namespace

// A note's weight is its best hit, not the sum, so many matching chunks don't add up: scores 0.4,
// 0.7 and 0.5 give 0.7. The index holds positions in the list, which stay valid because sorting
// waits until after the loop.
QList<Voter> voters(const QList<VaultHit> &hits)
{
    QList<Voter> list;
    QHash<QString, qsizetype> index;
    for (const VaultHit &hit : hits) {
        const double weight = hit.score > 0 ? hit.score : 0.0;
        const auto found = index.constFind(hit.chunk.path);
        if (found == index.constEnd()) {
            index.insert(hit.chunk.path, list.size());
            list.append({ hit.chunk.path, hit.chunk.title, hit.chunk.tags, weight });
            continue;
        }
        Voter &voter = list[*found];
        if (weight <= voter.weight)
            continue;
        voter.weight = weight;
        QStringList merged = voter.tags;
        for (const QString &tag : hit.chunk.tags) {
            if (!merged.contains(tag))
                merged.append(tag);
        }
        std::sort(merged.begin(), merged.end());
        voter.tags = merged;
    }
    // The stable sort keeps equally weighted notes in hit order, so the cut to 12 voters is
    // predictable.
    std::stable_sort(list.begin(), list.end(), [](const Voter &a, const Voter &b) { return a.weight > b.weight; });
    if (list.size() > keptVoters)
        list.resize(keptVoters);
    return list;
}

// Counts voters, not tag occurrences: two spellings in one note that clean to the same key count
// once.
QHash<QString, int> tagCounts(const QList<Voter> &list)
{
    QHash<QString, int> counts;
    for (const Voter &voter : list) {
        QSet<QString> seen;
        for (const QString &tag : voter.tags) {
            const QString key = NoteDrafter::cleanTag(tag);
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            ++counts[key];
        }
    }
    return counts;
}

// An exact key wins at once; otherwise the most used nested tag ending in it does. With "dev/rust"
// at 3 and "lang/rust" at 1, "rust" becomes "dev/rust". Ties go to the alphabetically smaller tag,
// because the hash has no fixed order.
QString canonicalTag(const QString &key, const QHash<QString, int> &counts)
{
    if (counts.contains(key))
        return key;
    std::optional<QString> best;
    int bestCount = 0;
    const QString suffix = u'/' + key;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (!it.key().endsWith(suffix))
            continue;
        if (!best || it.value() > bestCount || (it.value() == bestCount && it.key() < *best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best.value_or(key);
}

QStringList suggestedTags(const QStringList &tags, const QHash<QString, int> &counts)
{
    QStringList result;
    for (const QString &tag : tags) {
        const QString key = NoteDrafter::cleanTag(tag);
        if (key.isEmpty())
            continue;
        const QString canonical = canonicalTag(key, counts);
        if (!result.contains(canonical))
            result.append(canonical);
    }
    // Tags carried by at least two voters fill up the list behind the proposed ones. Four proposed
    // and three popular tags make seven, and the cut to five keeps just one popular tag.
    QList<std::pair<QString, int>> popular;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() >= 2 && !result.contains(it.key()))
            popular.append({ it.key(), it.value() });
    }
    std::sort(popular.begin(), popular.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    for (qsizetype i = 0; i < popular.size() && i < popularTagsAdded; ++i)
        result.append(popular.at(i).first);
    if (result.size() > suggestedTagLimit)
        result.resize(suggestedTagLimit);
    return result;
}

std::optional<QString> winningFolder(const QList<Voter> &list, int indexedNoteCount)
{
    if (list.isEmpty())
        return std::nullopt;
    // With 1 to 49 indexed notes a single voter and more than 40% of the weight are enough;
    // otherwise, also at a count of 0, it takes two voters and more than half.
    const bool small = indexedNoteCount >= 1 && indexedNoteCount <= 49;
    const int neededVoters = small ? 1 : 2;
    const double neededShare = small ? 0.4 : 0.5;
    QMap<QString, std::pair<double, int>> folders;
    double total = 0;
    for (const Voter &voter : list) {
        auto &entry = folders[folderOf(voter.path)];
        entry.first += voter.weight;
        entry.second += 1;
        total += voter.weight;
    }
    // Voters may all weigh 0; stopping here keeps the share below from dividing by zero.
    if (!(total > 0))
        return std::nullopt;
    std::optional<QString> best;
    double bestWeight = 0;
    // QMap iterates in ascending folder order, so a later folder wins only with more weight.
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        // A folder with too few voters can't win, yet its weight stays in the total. With two
        // voters needed, one at 3.0 in A and two at 1.0 in B leave B with 2.0 of 5.0, so no folder
        // wins.
        if (it.value().second < neededVoters)
            continue;
        if (!best || it.value().first > bestWeight) {
            best = it.key();
            bestWeight = it.value().first;
        }
    }
    if (!best || !(bestWeight / total > neededShare))
        return std::nullopt;
    return best;
}

Choice choose(const QList<VaultHit> &hits, const QStringList &tags, const NoteDestination &fallback,
    const QStringList &excludedFolders, int indexedNoteCount)
{
    const QList<Voter> all = voters(hits);
    const QStringList suggested = suggestedTags(tags, tagCounts(all));
    QStringList excluded;
    for (const QString &folder : excludedFolders) {
        const QString trimmed = NoteDestinationLogic::trimmedFolder(folder);
        // An empty entry would equal the root's empty folder name and shut out the notes there.
        if (!trimmed.isEmpty())
            excluded.append(trimmed);
    }
    QList<Voter> voting;
    for (const Voter &voter : all) {
        const QString folder = folderOf(voter.path);
        if (std::none_of(excluded.cbegin(), excluded.cend(), [&](const QString &e) { return isBelow(folder, e); }))
            voting.append(voter);
    }
    const std::optional<QString> winner = winningFolder(voting, indexedNoteCount);
    if (!winner)
        return { fallback, suggested, {} };
    QStringList titles;
    for (const Voter &voter : voting) {
        if (folderOf(voter.path) == *winner)
            titles.append(voter.title);
    }
    return { NoteDestination { NoteDestination::Kind::folder, *winner, {} }, suggested, titles };
}

std::optional<QString> rationale(const NoteDestination &destination, const QStringList &supportingTitles)
{
    if (destination.kind != NoteDestination::Kind::folder || supportingTitles.isEmpty())
        return std::nullopt;
    const qsizetype n = supportingTitles.size();
    return QString::number(n) + u" similar note"_s + (n == 1 ? u""_s : u"s"_s) + u" in "_s
        + (destination.path.isEmpty() ? u"your vault root"_s : destination.path);
}

} // namespace VaultAutoFiler
