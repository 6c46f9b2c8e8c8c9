#include "base/text/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

qsizetype count(QStringView text)
{
    if (isAscii(text)) {
        qsizetype n = text.size();
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] == u'\n' && text[i - 1] == u'\r')
                --n;
        }
        return n;
    }
    qsizetype n = 0;
    forEachCluster(text, [&n](qsizetype, qsizetype) { ++n; });
    return n;
}

qsizetype offsetAfter(QStringView text, qsizetype n)
{
    if (n <= 0)
        return 0;
    if (isAscii(text)) {
        qsizetype offset = 0;
        while (n > 0 && offset < text.size()) {
            offset += (text[offset] == u'\r' && offset + 1 < text.size() && text[offset + 1] == u'\n') ? 2 : 1;
            --n;
        }
        return offset;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype offset = 0;
    while (n > 0) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        offset = next;
        --n;
    }
    return offset;
}

bool isBoundary(QStringView text, qsizetype offset)
{
    if (offset <= 0 || offset >= text.size())
        return offset == 0 || offset == text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.setPosition(offset);
    return finder.isAtBoundary();
}

bool endsWith(QStringView text, QStringView suffix)
{
    return text.endsWith(suffix) && isBoundary(text, text.size() - suffix.size());
}

} // namespace Graphemes
