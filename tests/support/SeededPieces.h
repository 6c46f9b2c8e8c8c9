// Texts drawn at random from pieces, from a fixed seed so that a failing case comes back the same.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>

class SeededPieces {
public:
    explicit SeededPieces(quint32 seed)
        : m_seed(seed)
    {
    }

    /// The next number below `n`.
    quint32 next(quint32 n)
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return (m_seed >> 8) % n;
    }

    /// `count` pieces drawn from `pieces`, one after the other.
    QString text(const QStringList &pieces, quint32 count)
    {
        QString text;
        for (quint32 i = 0; i < count; ++i)
            text += pieces.at(qsizetype(next(quint32(pieces.size()))));
        return text;
    }

    /// Where the next streamed step of `text` from `from` ends: 1 to `mostStep` units on, never
    /// between the halves of a surrogate pair.
    qsizetype stepEnd(const QString &text, qsizetype from, quint32 mostStep)
    {
        qsizetype cut = std::min<qsizetype>(from + 1 + next(mostStep), text.size());
        if (cut < text.size() && text.at(cut - 1).isHighSurrogate())
            ++cut;
        return cut;
    }

private:
    quint32 m_seed;
};
