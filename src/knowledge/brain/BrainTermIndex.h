// The terms the second brain ranks by, kept between turns instead of read again on every query.
#pragma once

#include "knowledge/brain/BrainLogic.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace BrainLogic {

/// @brief Per thing the terms of its search text and its labels folded for phrase matching with
/// their terms; per moment the terms of its text. `update` brings it to a snapshot and its memory
/// texts, reading again only the things and moments whose text changed (nothing when it was given
/// the same ones). Not thread-safe; one owner.
class TermIndex {
public:
    struct Thing {
        /// entityText, to tell whether the terms still hold.
        QString text;
        QSet<QString> terms;
        /// The name, then the aliases, as read.
        QStringList labels;
        QStringList foldedLabels;
        QList<QSet<QString>> labelTerms;
    };
    struct Moment {
        QString text;
        QSet<QString> terms;
    };

    void update(const QMap<QString, Entity> &things, const QList<Episode> &episodes, const MemoryTexts &texts);
    /// The entry of a thing of the last update; none for another id.
    [[nodiscard]] const Thing *thing(const QString &id) const;
    /// The entry of the thing at `position` in the last update's map, when `things` is that very map
    /// (shared, not a copy of it); none otherwise or past its end.
    [[nodiscard]] const Thing *thingAt(const QMap<QString, Entity> &things, qsizetype position) const;
    /// The entry of the moment at `position` of the last update's list; none past its end.
    [[nodiscard]] const Moment *moment(qsizetype position) const;
    [[nodiscard]] qsizetype momentCount() const { return m_moments.size(); }

private:
    QMap<QString, Entity> m_sourceThings;
    QList<Episode> m_sourceEpisodes;
    MemoryTexts m_sourceTexts;
    bool m_built = false;
    QHash<QString, Thing> m_things;
    /// The entries in the order of the last update's map.
    QList<const Thing *> m_ordered;
    QList<Moment> m_moments;
};

/// foldedMatchScore through a thing's indexed labels.
[[nodiscard]] double indexedMatchScore(
    const TermIndex::Thing &thing, const QString &foldedText, const QSet<QString> &textTerms);

} // namespace BrainLogic
