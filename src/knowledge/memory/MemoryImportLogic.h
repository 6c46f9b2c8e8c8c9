// Facts pasted from another assistant's answer, turned into candidate memories for the import sheet.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace MemoryImportLogic {

struct Fact {
    /// The key the fact would be stored under.
    QString key;
    QString text;
    /// A credential rule matched the text.
    bool mayHoldSecret = false;
    friend bool operator==(const Fact &, const Fact &) = default;
};

struct Result {
    /// At most 200 new facts, in pasted order.
    QList<Fact> facts;
    /// Candidates that repeat a stored memory or an earlier candidate.
    qsizetype alreadyKnown = 0;
    /// New candidates beyond the 200th.
    qsizetype overflow = 0;
    friend bool operator==(const Result &, const Result &) = default;
};

/// One pasted line without list markers, emphasis and quotation marks; none when it is a heading,
/// a label introducing a list, chatter or empty.
[[nodiscard]] std::optional<QString> cleanLine(const QString &line);
/// The candidate fact texts of the pasted text, in order (repeats kept).
[[nodiscard]] QStringList parse(const QString &pasted);
/// The facts of the first 100,000 characters of the pasted text, against the stored memories.
[[nodiscard]] Result importResult(const QString &pasted, const QMap<QString, QString> &memories);

} // namespace MemoryImportLogic
