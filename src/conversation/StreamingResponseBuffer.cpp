#include "conversation/StreamingResponseBuffer.h"

#include "base/text/Graphemes.h"

#include <algorithm>
#include <utility>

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

void StreamingResponseBuffer::append(QStringView piece)
{
    if (piece.isEmpty())
        return;
    m_lastAppendStart = m_text.size();
    m_length += perceivedLength(piece); // (before the text grows: the piece may view it)
    const QChar *begin = m_text.constData();
    if (piece.data() >= begin && piece.data() < begin + m_text.size()) {
        m_text += piece.toString(); // a piece of the text itself: growing it could move what it views
    } else {
        // Grown and copied into: cheaper than a general append for the few characters of a step.
        m_text.resize(m_lastAppendStart + piece.size());
        std::copy_n(piece.data(), piece.size(), m_text.data() + m_lastAppendStart);
    }
    announce();
}

void StreamingResponseBuffer::replace(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_length = perceivedLength(text);
    m_lastAppendStart = -1;
    announce();
}

void StreamingResponseBuffer::addReader(Reader *reader)
{
    if (reader && !m_readers.contains(reader))
        m_readers.append(reader);
}

void StreamingResponseBuffer::removeReader(Reader *reader)
{
    const auto at = std::find(m_readers.begin(), m_readers.end(), reader);
    if (at == m_readers.end())
        return;
    if (m_announcing) {
        *at = nullptr;
        m_readerRemoved = true;
    } else {
        m_readers.erase(at);
    }
}

void StreamingResponseBuffer::announce()
{
    if (!m_readers.isEmpty()) {
        const bool nested = std::exchange(m_announcing, true);
        // (Readers added meanwhile are called too; removed ones are skipped.)
        for (qsizetype i = 0; i < m_readers.size(); ++i) {
            if (Reader *reader = m_readers.at(i))
                reader->bufferChanged();
        }
        m_announcing = nested;
        if (!nested && std::exchange(m_readerRemoved, false))
            m_readers.removeAll(nullptr);
    }
    Q_EMIT changed();
}
