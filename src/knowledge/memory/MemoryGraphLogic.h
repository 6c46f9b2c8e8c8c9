// Memory keys from text, the comparison form of a memory sentence, and the link graph between memories.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

/// The comparison form of a memory sentence: lower case, whitespace collapsed, ".,;" trimmed from
/// both ends, one opening "the user's ", "the user ", "user's ", "user " or "i " removed.
[[nodiscard]] QString normalizedMemoryText(const QString &text);
/// The memory key of a text: lower case, runs of non-letters/numbers as one "_", at most 64 characters.
[[nodiscard]] QString memoryKeySlug(const QString &text);

namespace MemoryGraphLogic {

struct Neighbour {
    QString key;
    double score = 0;
    qint64 distance = 0;
    QString reason;
    friend bool operator==(const Neighbour &, const Neighbour &) = default;
};

/// The sorted union of both lists without the own key.
[[nodiscard]] QStringList mergeLinks(const QStringList &existing, const QStringList &added, const QString &ownKey);
/// For every linked key, the sorted keys that link to it.
[[nodiscard]] QMap<QString, QStringList> incomingLinks(const QMap<QString, QStringList> &links);
/// Memories reached from the seeds through links, best first, at most `limit`.
[[nodiscard]] QList<Neighbour> neighbours(
    const QStringList &seeds, const QMap<QString, QStringList> &links, int depth, int limit);

} // namespace MemoryGraphLogic
