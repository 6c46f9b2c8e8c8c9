// Duplicate and conflict matching of a new item against the organized notes.
#include "organizer/OrganizedNoteLogic.h"

#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrganizedNoteLogic {

namespace {

// Words dropped by contentWords. Every word comparison here depends on this list, so changing it
// shifts similarity scores and title matches alike.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words { u"a"_s, u"an"_s, u"the"_s, u"and"_s, u"or"_s, u"but"_s, u"for"_s, u"to"_s,
        u"of"_s, u"in"_s, u"on"_s, u"at"_s, u"by"_s, u"is"_s, u"are"_s, u"was"_s, u"were"_s, u"be"_s, u"been"_s,
        u"it"_s, u"its"_s, u"this"_s, u"that"_s, u"with"_s, u"as"_s, u"from"_s, u"we"_s, u"i"_s, u"they"_s, u"he"_s,
        u"she"_s, u"them"_s, u"their"_s, u"our"_s, u"my"_s };
    return words;
}

// Phrases that signal a changed fact. findConflict looks for them in the lowered summary itself,
// not in its content words, because stop words such as "to" and "of" are gone from the latter and
// "used to" could not be found. The order decides which phrase is quoted when several occur.
const QStringList &changePhrases()
{
    static const QStringList phrases { u"no longer"_s, u"used to"_s, u"instead of"_s, u"switched from"_s,
        u"switched to"_s, u"changed to"_s, u"moved to"_s, u"actually"_s, u"turns out"_s, u"now uses"_s,
        u"now prefers"_s, u"stopped using"_s, u"replaced"_s, u"was wrong"_s, u"reverted"_s };
    return phrases;
}

QSet<QString> wordSet(const QString &text)
{
    const QStringList words = contentWords(text);
    return QSet<QString>(words.cbegin(), words.cend());
}

// Uses the set computed by withWords when there is one, and otherwise splits the summary on each
// call.
QSet<QString> summaryWordsOf(const ExistingNote &note)
{
    return note.summaryWords ? *note.summaryWords : wordSet(note.summary);
}

/// An item's summary words measured against many notes. Notes that `withWords` prepared together share
/// a vocabulary: the item's words are looked up in it once, and each note's shared words are then
/// counted from its word numbers without a set look-up per word. Other notes are measured by their sets.
class SummaryWords {
public:
    explicit SummaryWords(const QString &summary)
        : m_words(wordSet(summary))
    {
    }

    double similarity(const ExistingNote &note)
    {
        // The number path needs all three pieces from withWords, with one number for each word in
        // the set. A note that lacks them, or whose counts disagree, is measured by its sets,
        // which gives the same index more slowly.
        if (!note.vocabulary || !note.summaryWords || note.summaryWordNumbers.size() != note.summaryWords->size())
            return setSimilarity(m_words, summaryWordsOf(note));
        if (m_words.isEmpty() || note.summaryWordNumbers.isEmpty())
            return 0;
        // The flags are rebuilt only when the vocabulary changes, so a list prepared by one
        // withWords call costs one pass over the item's words. Holding the shared pointer keeps
        // the old vocabulary alive, so its address cannot be reused by a different one and
        // mistaken for it.
        if (note.vocabulary != m_vocabulary) {
            m_vocabulary = note.vocabulary;
            m_known.assign(size_t(m_vocabulary->size()), 0);
            for (const QString &word : std::as_const(m_words)) {
                // Item words missing from the vocabulary occur in none of its notes. They set no
                // flag but still count in m_words.size() below.
                const auto found = m_vocabulary->constFind(word);
                if (found != m_vocabulary->cend())
                    m_known[size_t(*found)] = 1;
            }
        }
        qsizetype both = 0;
        for (const int number : note.summaryWordNumbers)
            both += m_known[size_t(number)];
        // Words in both sets are counted once. With 3 item words, 4 note words and 2 shared,
        // either is 5 and the result is 0.4.
        const qsizetype either = m_words.size() + note.summaryWordNumbers.size() - both;
        return double(both) / double(either);
    }

private:
    QSet<QString> m_words;
    std::shared_ptr<const QHash<QString, int>> m_vocabulary;
    // One flag per vocabulary number, 1 when the item has that word; it is valid only for the
    // vocabulary in m_vocabulary.
    std::vector<unsigned char> m_known;
};

// Order and repeats count, since lists are compared: "Plan for the Budget" equals "plan budget"
// but not "budget plan". A title with no content words matches nothing, which keeps titles made
// only of stop words from being taken as the same.
bool sameTitleWords(const QStringList &mine, const ExistingNote &note)
{
    const QStringList theirs = note.titleWords ? *note.titleWords : contentWords(note.title);
    return !theirs.isEmpty() && mine == theirs;
}

} // namespace

// Works on whole code points, so a letter outside the basic plane counts as one character and is
// not split into surrogates. "The Q3 plan" gives "q3" and "plan".
QStringList contentWords(const QString &text)
{
    const QList<uint> points = MemoryTextSupport::lower(text).toUcs4();
    QStringList words;
    QList<uint> current;
    const auto flush = [&words, &current] {
        if (current.size() > 1) {
            const QString word = QString::fromUcs4(reinterpret_cast<const char32_t *>(current.constData()), current.size());
            if (!stopWords().contains(word))
                words.append(word);
        }
        current.clear();
    };
    for (const uint c : points) {
        if (MemoryTextSupport::isLetterOrNumber(char32_t(c)))
            current.append(c);
        else
            flush();
    }
    // The last word has no separator after it, so it must be flushed here or it would be lost.
    flush();
    return words;
}

// Numbers the words of all the notes in one vocabulary and stores each summary as a list of those
// numbers. The vocabulary is handed out only after the loop, once it is complete, because
// SummaryWords sizes its flags by it.
QList<ExistingNote> withWords(QList<ExistingNote> notes)
{
    auto vocabulary = std::make_shared<QHash<QString, int>>();
    for (ExistingNote &note : notes) {
        note.summaryWords = wordSet(note.summary);
        note.titleWords = contentWords(note.title);
        note.summaryWordNumbers.clear();
        note.summaryWordNumbers.reserve(note.summaryWords->size());
        for (const QString &word : std::as_const(*note.summaryWords)) {
            auto found = vocabulary->constFind(word);
            if (found == vocabulary->cend())
                found = vocabulary->insert(word, int(vocabulary->size()));
            note.summaryWordNumbers.append(*found);
        }
    }
    std::shared_ptr<const QHash<QString, int>> shared = std::move(vocabulary);
    for (ExistingNote &note : notes)
        note.vocabulary = shared;
    return notes;
}

double setSimilarity(const QSet<QString> &a, const QSet<QString> &b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    qsizetype both = 0;
    for (const QString &word : a) {
        if (b.contains(word))
            ++both;
    }
    const qsizetype either = a.size() + b.size() - both;
    return double(both) / double(either);
}

double wordSimilarity(const QString &a, const QString &b)
{
    return setSimilarity(wordSet(a), wordSet(b));
}

// Tries the strongest sign first: the same memory key, then the same title words, then summary
// similarity. The first two return the first such note in list order, whatever its similarity, so
// the reported score can lie below the threshold.
std::optional<DuplicateMatch> findDuplicate(
    const QString &title, const QString &summary, const QString &memoryKey, const QList<ExistingNote> &existing)
{
    SummaryWords mine(summary);
    const QStringList titleWords = contentWords(title);
    const auto match = [&mine](const ExistingNote &note, QString basis) {
        return DuplicateMatch { note.path, note.title, mine.similarity(note), std::move(basis) };
    };
    // Without this check an item with no key would match a note whose stored key is empty.
    if (!memoryKey.isEmpty()) {
        for (const ExistingNote &note : existing) {
            if (note.memoryKey && *note.memoryKey == memoryKey)
                return match(note, u"Quorvel wrote it from the same memory"_s);
        }
    }
    for (const ExistingNote &note : existing) {
        if (sameTitleWords(titleWords, note))
            return match(note, u"same title"_s);
    }
    QList<std::pair<double, const ExistingNote *>> scored;
    for (const ExistingNote &note : existing) {
        const double s = mine.similarity(note);
        // With the threshold at 0.62, 5 shared words out of 8 distinct ones (0.625) pass and 5 out
        // of 9 (about 0.56) do not. The stored pointers stay valid because existing is not changed
        // here.
        if (s >= duplicateThreshold)
            scored.append({ s, &note });
    }
    if (scored.isEmpty())
        return std::nullopt;
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        // Equal scores are settled by path, so the result does not depend on the order of the
        // list.
        return a.second->path < b.second->path;
    });
    const auto &[best, note] = scored.first();
    return DuplicateMatch { note->path, note->title, best,
        QString::number(OrganizerText::percent(best)) + u"% of the same words"_s };
}

// Finds a small replacement within otherwise shared wording. "Office opens monday morning" against
// "office opens friday morning" gives shared "office opens morning", new "monday" and old
// "friday". At least two shared words are needed, and one to three words on each side must differ;
// a pure addition or removal gives no result.
std::optional<ChangedValue> changedValue(const QString &newStatement, const QString &oldStatement)
{
    const QStringList a = contentWords(newStatement);
    const QStringList b = contentWords(oldStatement);
    if (a.size() < 2 || b.size() < 2)
        return std::nullopt;
    const QSet<QString> setA(a.cbegin(), a.cend());
    const QSet<QString> setB(b.cbegin(), b.cend());
    QStringList shared;
    QStringList added;
    QStringList removed;
    for (const QString &w : a)
        (setB.contains(w) ? shared : added).append(w);
    for (const QString &w : b) {
        if (!setA.contains(w))
            removed.append(w);
    }
    if (shared.size() < 2)
        return std::nullopt;
    const auto fits = [](const QStringList &list) { return list.size() >= 1 && list.size() <= 3; };
    if (!fits(added) || !fits(removed))
        return std::nullopt;
    return ChangedValue { shared.join(u' '), added.join(u' '), removed.join(u' ') };
}

// Returns the first note in list order that qualifies, not the most similar one. A candidate
// shares the key, the title words or at least 0.35 of its words, and then needs a change phrase or
// a changedValue result.
std::optional<ConflictMatch> findConflict(
    const QString &title, const QString &summary, const QString &memoryKey, const QList<ExistingNote> &existing)
{
    SummaryWords mine(summary);
    const QStringList titleWords = contentWords(title);
    const QString lowered = summary.toLower();
    for (const ExistingNote &note : existing) {
        const double similarity = mine.similarity(note);
        const bool candidate = (!memoryKey.isEmpty() && note.memoryKey && *note.memoryKey == memoryKey)
            || sameTitleWords(titleWords, note) || similarity >= conflictThreshold;
        // Summaries this close are left to findDuplicate, even when the key or title matches. The
        // office example in changedValue shares 3 of 5 words, 0.6, and so is still checked.
        if (!candidate || similarity >= duplicateThreshold)
            continue;
        for (const QString &phrase : changePhrases()) {
            if (lowered.contains(phrase))
                return ConflictMatch { note.path, note.title, note.summary, summary,
                    u"the new note says \""_s + phrase + u'"' };
        }
        if (const std::optional<ChangedValue> changed = changedValue(summary, note.summary))
            return ConflictMatch { note.path, note.title, note.summary, summary,
                u"\""_s + changed->shared + u"\" — was "_s + changed->oldWords + u", now "_s + changed->newWords };
    }
    return std::nullopt;
}

} // namespace OrganizedNoteLogic
