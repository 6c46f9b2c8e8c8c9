/*
 * Keeps word sets and folded labels for things and moments between queries, so that ranking need
 * not analyse the same text again. update compares the new snapshot with the copies it kept of the
 * last one, carries over or recomputes each entry, and replaces its state at the end. The lookups
 * return pointers into that state, so a pointer must not be held across a later update.
 * indexedMatchScore then rates one entry against query text that the caller has already folded and
 * split.
 */
#include "knowledge/brain/BrainTermIndex.h"

namespace BrainLogic {

namespace {

QStringList labelsOf(const Entity &thing)
{
    QStringList labels { thing.name };
    labels += thing.aliases;
    return labels;
}

// Keeps the three label lists parallel: index i in each belongs to the same label, which
// indexedMatchScore relies on. The labels are moved in last because the loop still reads them.
void readLabels(TermIndex::Thing &entry, QStringList labels)
{
    entry.foldedLabels.clear();
    entry.labelTerms.clear();
    for (const QString &label : std::as_const(labels)) {
        entry.foldedLabels.append(MemoryRecordLogic::foldedPhraseText(label));
        entry.labelTerms.append(BrainLogic::terms(label));
    }
    entry.labels = std::move(labels);
}

} // namespace

void TermIndex::update(const QMap<QString, Entity> &things, const QList<Episode> &episodes, const MemoryTexts &texts)
{
    // The sharing test is a cheap pointer check; contents are compared when it fails. m_built
    // makes a first call with empty input count as a change.
    const bool sameTexts = m_built && (m_sourceTexts.isSharedWith(texts) || m_sourceTexts == texts);
    if (sameTexts && m_sourceThings.isSharedWith(things) && m_sourceEpisodes.isSharedWith(episodes))
        return;

    QHash<QString, Thing> nextThings;
    nextThings.reserve(things.size());
    for (auto it = things.cbegin(); it != things.cend(); ++it) {
        const auto old = m_things.find(it.key());
        // An entry is moved whole when neither the texts nor the entity changed. This empties the
        // old value, which is fine because m_things is replaced below and a map key comes up once.
        if (old != m_things.end() && sameTexts && m_sourceThings.value(it.key()) == *it) {
            nextThings.insert(it.key(), std::move(*old));
            continue;
        }
        Thing entry;
        QStringList labels = labelsOf(*it);
        entry.text = entityText(*it, texts);
        if (old != m_things.end()) {
            // Terms depend on the text alone, so an equal text lets them be moved even though the
            // entity or the memory texts changed.
            if (old->text == entry.text)
                entry.terms = std::move(old->terms);
            else
                entry.terms = BrainLogic::terms(entry.text);
            if (old->labels == labels) {
                entry.labels = std::move(old->labels);
                entry.foldedLabels = std::move(old->foldedLabels);
                entry.labelTerms = std::move(old->labelTerms);
            } else {
                readLabels(entry, std::move(labels));
            }
        } else {
            entry.terms = BrainLogic::terms(entry.text);
            readLabels(entry, std::move(labels));
        }
        nextThings.insert(it.key(), std::move(entry));
    }

    // Moments are matched by position first (the list only grows at its end and drops its oldest),
    // then by text.
    QHash<QString, qsizetype> oldByText;
    QList<Moment> nextMoments;
    nextMoments.reserve(episodes.size());
    // Old size minus new size gives the offset after drops. From 100 moments to 98, shift is 2 and
    // new 0 is old 2; with one dropped and one added, shift is 0 and new 0 is old 1, hence the
    // third candidate.
    const qsizetype shift = m_sourceEpisodes.size() - episodes.size();
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        const Episode &episode = episodes.at(i);
        if (sameTexts) {
            for (const qsizetype at : { i, i + shift, i + shift + 1 }) {
                if (at >= 0 && at < m_sourceEpisodes.size() && m_sourceEpisodes.at(at) == episode) {
                    nextMoments.append(m_moments.at(at));
                    break;
                }
            }
            // Each pass appends one moment, so this size means a position matched.
            if (nextMoments.size() == i + 1)
                continue;
        }
        Moment entry;
        entry.text = episodeText(episode, texts);
        // Built on the first miss. With duplicate texts the last position wins, which changes
        // nothing because equal texts have equal terms.
        if (oldByText.isEmpty() && !m_moments.isEmpty()) {
            for (qsizetype k = 0; k < m_moments.size(); ++k)
                oldByText.insert(m_moments.at(k).text, k);
        }
        const auto found = oldByText.constFind(entry.text);
        entry.terms = found != oldByText.cend() ? m_moments.at(*found).terms : BrainLogic::terms(entry.text);
        nextMoments.append(std::move(entry));
    }

    m_things = std::move(nextThings);
    // The pointers lead into m_things, so they are taken after the move, and nothing may be
    // inserted there until the next rebuild.
    m_ordered.clear();
    m_ordered.reserve(things.size());
    for (auto it = things.cbegin(); it != things.cend(); ++it)
        m_ordered.append(&*m_things.constFind(it.key()));
    m_moments = std::move(nextMoments);
    m_sourceThings = things;
    m_sourceEpisodes = episodes;
    m_sourceTexts = texts;
    m_built = true;
}

const TermIndex::Thing *TermIndex::thing(const QString &id) const
{
    const auto found = m_things.constFind(id);
    return found == m_things.cend() ? nullptr : &*found;
}

const TermIndex::Thing *TermIndex::thingAt(const QMap<QString, Entity> &things, qsizetype position) const
{
    // A position means something just for the very map that m_ordered was built from.
    if (!m_built || !m_sourceThings.isSharedWith(things) || position < 0 || position >= m_ordered.size())
        return nullptr;
    return m_ordered.at(position);
}

const TermIndex::Moment *TermIndex::moment(qsizetype position) const
{
    return position >= 0 && position < m_moments.size() ? &m_moments.at(position) : nullptr;
}

// Labels are tried in order and the first hit returns: 1 for the phrase, 0.9 when the label's
// terms all occur in any order. An empty term set is skipped because every set contains it.
double indexedMatchScore(const TermIndex::Thing &thing, const QString &foldedText, const QSet<QString> &textTerms)
{
    for (qsizetype i = 0; i < thing.foldedLabels.size(); ++i) {
        if (MemoryRecordLogic::containsFoldedPhrase(thing.foldedLabels.at(i), foldedText))
            return 1;
        const QSet<QString> &labelTerms = thing.labelTerms.at(i);
        if (!labelTerms.isEmpty() && textTerms.contains(labelTerms))
            return 0.9;
    }
    return 0;
}

} // namespace BrainLogic
