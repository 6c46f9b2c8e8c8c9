/*
 * Cuts a text into words by walking its grapheme clusters and closing a piece at each cluster that
 * is neither alphabetic nor numeric. Working by cluster keeps an accent written as a separate code
 * point together with its letter.
 */
#include "context/screen/WordSplitting.h"

#include <QtCore/QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace {

bool isWordCharacter(QStringView cluster)
{
    if (cluster.isEmpty())
        return false;
    // A surrogate pair is joined first, since half a pair has no useful properties.
    const char32_t c = cluster.at(0).isHighSurrogate() && cluster.size() > 1
        ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
        : cluster.at(0).unicode();
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

QStringList splitIntoWords(const QString &text, qsizetype maxSplits, bool omittingEmpty)
{
    QStringList pieces;
    // Only a piece that is kept counts as a split.
    const auto addPiece = [&](qsizetype from, qsizetype to) {
        if (to > from || !omittingEmpty) {
            pieces.append(text.mid(from, to - from));
            return true;
        }
        return false;
    };
    // With no splits allowed the text comes back whole, separators included.
    if (maxSplits <= 0) {
        if (!text.isEmpty() || !omittingEmpty)
            pieces.append(text);
        return pieces;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pieceStart = 0;
    qsizetype splits = 0;
    qsizetype clusterStart = 0;
    while (clusterStart < text.size()) {
        qsizetype clusterEnd = finder.toNextBoundary();
        // Without a further boundary the rest counts as one cluster, so the loop still ends.
        if (clusterEnd < 0)
            clusterEnd = text.size();
        const QStringView cluster = QStringView(text).mid(clusterStart, clusterEnd - clusterStart);
        if (!isWordCharacter(cluster)) {
            const bool kept = addPiece(pieceStart, clusterStart);
            pieceStart = clusterEnd;
            // With maxSplits 1, "a, b c" gives "a" and " b c": the comma closes the first piece
            // and the rest is taken unsplit.
            if (kept && ++splits >= maxSplits) {
                // The rest of the text is the last piece, separators included.
                addPiece(pieceStart, text.size());
                return pieces;
            }
        }
        clusterStart = clusterEnd;
    }
    addPiece(pieceStart, text.size());
    return pieces;
}
