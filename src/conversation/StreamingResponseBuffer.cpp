#include "conversation/StreamingResponseBuffer.h"

#include "base/text/Graphemes.h"

#include <algorithm>

namespace {

/// The user-perceived characters of a piece: one a unit while every unit is below the combining
/// marks (U+0300) and none is a carriage return (which joins a line feed after it); nothing there
/// joins the unit before it.
qsizetype perceivedLength(QStringView piece)
{
    const bool oneEach = std::all_of(
        piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
    return oneEach ? piece.size() : Graphemes::count(piece);
}

} // namespace

void StreamingResponseBuffer::append(const QString &piece)
{
    if (piece.isEmpty())
        return;
    m_lastAppendStart = m_text.size();
    if (piece.isSharedWith(m_text)) {
        m_text += piece;
    } else {
        // Grown and copied into: cheaper than a general append for the few characters of a step.
        m_text.resize(m_lastAppendStart + piece.size());
        std::copy_n(piece.constData(), piece.size(), m_text.data() + m_lastAppendStart);
    }
    m_length += perceivedLength(piece);
    Q_EMIT changed();
}

void StreamingResponseBuffer::replace(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_length = perceivedLength(text);
    m_lastAppendStart = -1;
    Q_EMIT changed();
}
