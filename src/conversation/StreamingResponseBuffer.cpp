#include "conversation/StreamingResponseBuffer.h"

#include "base/text/Graphemes.h"

void StreamingResponseBuffer::append(const QString &piece)
{
    if (piece.isEmpty())
        return;
    Q_EMIT aboutToChange();
    m_text += piece;
    m_length += Graphemes::count(piece);
    Q_EMIT appended(piece);
    Q_EMIT changed();
}

void StreamingResponseBuffer::replace(const QString &text)
{
    if (text == m_text)
        return;
    Q_EMIT aboutToChange();
    m_text = text;
    m_length = Graphemes::count(text);
    Q_EMIT replaced();
    Q_EMIT changed();
}
