/*
 * Respells a search query towards words seen in the names of the user's connected sources. A
 * search refreshes the asked source's cached vocabulary when it is stale, merges it with the other
 * cached vocabularies, lets the spelling dictionary clear the words it accepts, and computes the
 * replacement on a worker thread. The cache, the registered name sources and the clock sit in one
 * process-wide state without a lock, so that state must stay on one thread; only copies go to the
 * worker.
 */
#include "knowledge/spelling/TolerantSearch.h"

#include "knowledge/spelling/SpellCheck.h"

#include "base/async/Clock.h"
#include "base/text/Graphemes.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace TolerantSearch {

namespace {

constexpr qint64 freshSeconds = 900;

struct Entry {
    QSet<QString> words;
    QDateTime fetched;
};

struct State {
    QMap<Source, Entry> cache;
    QMap<Source, NameSource> sources;
    Clock *clock = nullptr;
};

State &state()
{
    static State shared;
    return shared;
}

Clock &clock()
{
    return state().clock ? *state().clock : systemClock();
}

bool holdsDigit(const QString &word)
{
    return std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
}

QString quoted(const QString &text)
{
    return u"“"_s + text + u"”"_s;
}

} // namespace

void setNameSource(Source source, NameSource names)
{
    if (names)
        state().sources.insert(source, std::move(names));
    else
        state().sources.remove(source);
}

bool hasNameSource(Source source)
{
    return state().sources.contains(source);
}

void setClock(Clock *clock)
{
    state().clock = clock;
}

// Keeps the joined word and its pieces: "Jo-Anna.Design" gives "jo-anna.design", "anna" and
// "design", while "jo" is too short. A digit anywhere drops the whole word with its pieces, so
// "q3-plan" adds nothing.
QSet<QString> vocabularyWords(const QStringList &names)
{
    static const QRegularExpression pieces(u"[._-]+"_s);
    QSet<QString> words;
    for (const QString &name : names) {
        for (const QuerySpelling::WordRange &range : QuerySpelling::words(name)) {
            const QString word = name.sliced(range.start, range.length).toLower();
            if (holdsDigit(word))
                continue;
            if (Graphemes::count(word) >= 3)
                words.insert(word);
            const QStringList parts = word.split(pieces, Qt::SkipEmptyParts);
            if (parts.size() < 2)
                continue;
            for (const QString &part : parts) {
                if (Graphemes::count(part) >= 3)
                    words.insert(part);
            }
        }
    }
    return words;
}

QCoro::Task<QStringList> sourceNames(Source source)
{
    // The copy keeps the callable alive while its coroutine is suspended, even if setNameSource
    // replaces or removes the entry meanwhile.
    const NameSource names = state().sources.value(source);
    if (!names)
        co_return QStringList();
    try {
        QStringList gathered = co_await names();
        co_return gathered;
    } catch (const std::exception &) {
        co_return QStringList();
    }
}

QCoro::Task<void> refreshVocabulary(Source source)
{
    const auto found = state().cache.constFind(source);
    // An entry aged 899 seconds returns here; at 900 the names are gathered again.
    if (found != state().cache.cend() && found->fetched.secsTo(clock().wallNow()) < freshSeconds)
        co_return;
    const QStringList names = co_await sourceNames(source);
    QSet<QString> words = vocabularyWords(names);
    // An empty result leaves the old fetch time too, so the next search of this source tries to
    // gather again.
    if (!words.isEmpty())
        state().cache.insert(source, { std::move(words), clock().wallNow() });
}

QSet<QString> acceptedWords(const QSet<QString> &candidates)
{
    QSet<QString> accepted;
    for (const QString &candidate : candidates) {
        if (spellCheckWord(candidate))
            accepted.insert(candidate);
    }
    return accepted;
}

QCoro::Task<std::optional<QuerySpelling::Correction>> search(QString query, Source source)
{
    co_await refreshVocabulary(source);
    QSet<QString> known;
    // Words from the other sources count as known too, so a name seen in mail can correct a Slack
    // search.
    for (const Entry &entry : std::as_const(state().cache))
        known.unite(entry.words);
    const QSet<QString> candidates = QuerySpelling::corrections(query, known);
    if (candidates.isEmpty())
        co_return std::nullopt;
    const QSet<QString> accepted = acceptedWords(candidates);
    // Accepted words are a subset of the candidates, so equal sizes mean nothing is left to
    // respell.
    if (accepted.size() == candidates.size())
        co_return std::nullopt;
    // Captured by value, because the cache may change while the worker runs.
    auto respelling = QtConcurrent::run(
        [query, known, accepted] { return QuerySpelling::correct(query, known, accepted); });
    std::optional<QuerySpelling::Correction> correction = co_await respelling;
    co_return correction;
}

QString respellingNotice(const QuerySpelling::Correction &correction, bool foundResults)
{
    QStringList replacements;
    // One pair reads “slak” → “slack”; several are joined with commas.
    for (const QuerySpelling::Replacement &replacement : correction.replacements)
        replacements.append(quoted(replacement.typed) + u" → "_s + quoted(replacement.meant));
    const QString listed = replacements.join(u", "_s);
    if (foundResults)
        return u"Nothing matched "_s + quoted(correction.original) + u", so these are the results for "_s
            + quoted(correction.corrected) + u" ("_s + listed
            + u" looks like a misspelling). If you rely on them, tell the user which spelling you searched.\n\n"_s;
    return u"Nothing matched "_s + quoted(correction.original) + u", and nothing matched the respelled "_s
        + quoted(correction.corrected) + u" ("_s + listed + u") either.\n\n"_s;
}

std::optional<QSet<QString>> cachedWords(Source source)
{
    const auto found = state().cache.constFind(source);
    if (found == state().cache.cend())
        return std::nullopt;
    return found->words;
}

// The clock set through setClock stays.
void resetForTests()
{
    state().cache.clear();
    state().sources.clear();
}

} // namespace TolerantSearch
