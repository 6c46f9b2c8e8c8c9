#include "panel/markdown/TextBlockList.h"

#include <algorithm>
#include <utility>

TextBlockList::TextBlockList(QList<TextBlock> blocks)
    : m_tail(std::move(blocks))
    , m_tailEnd(m_tail.size())
{
}

TextBlockList::TextBlockList(std::shared_ptr<TextBlockStore> store, qsizetype storeCount, QList<TextBlock> tail)
    : m_store(std::move(store))
    , m_storeEnd(m_store ? storeCount : 0)
    , m_tail(std::move(tail))
    , m_tailEnd(m_tail.size())
{
}

TextBlockList TextBlockList::mid(qsizetype pos, qsizetype count) const
{
    const qsizetype n = size();
    pos = std::clamp<qsizetype>(pos, 0, n);
    if (count < 0 || pos + count > n)
        count = n - pos;
    TextBlockList out = *this;
    const qsizetype inStore = m_storeEnd - m_storeBegin;
    const qsizetype from = pos;
    const qsizetype to = pos + count;
    out.m_storeBegin = m_storeBegin + std::min(from, inStore);
    out.m_storeEnd = m_storeBegin + std::min(to, inStore);
    out.m_tailBegin = m_tailBegin + std::max<qsizetype>(0, from - inStore);
    out.m_tailEnd = m_tailBegin + std::max<qsizetype>(0, to - inStore);
    // A slice of settled blocks only holds no tail (which its owner may then grow in place).
    if (out.m_tailBegin == out.m_tailEnd) {
        out.m_tail = {};
        out.m_tailBegin = out.m_tailEnd = 0;
    }
    return out;
}

QList<TextBlock> TextBlockList::toList() const
{
    QList<TextBlock> out;
    out.reserve(size());
    for (const TextBlock &b : *this)
        out.append(b);
    return out;
}

TextBlockList TextBlockList::withLast(TextBlock block) const
{
    TextBlockList out = *this;
    if (m_tailEnd > m_tailBegin) {
        QList<TextBlock> tail;
        tail.reserve(m_tailEnd - m_tailBegin);
        for (qsizetype i = m_tailBegin; i + 1 < m_tailEnd; ++i)
            tail.append(m_tail.at(i));
        tail.append(std::move(block));
        out.m_tail = std::move(tail);
        out.m_tailBegin = 0;
        out.m_tailEnd = out.m_tail.size();
    } else if (m_storeEnd > m_storeBegin) { // the last block is settled: it moves to a tail of its own
        --out.m_storeEnd;
        out.m_tail = QList<TextBlock> { std::move(block) };
        out.m_tailBegin = 0;
        out.m_tailEnd = 1;
    }
    return out;
}

TextBlockList TextBlockList::settledPart() const
{
    TextBlockList out;
    out.m_store = m_store;
    out.m_storeBegin = m_storeBegin;
    out.m_storeEnd = m_storeEnd;
    return out;
}

qsizetype TextBlockList::sharedSettledPrefix(const TextBlockList &other) const
{
    if (!m_store || m_store != other.m_store || m_storeBegin != 0 || other.m_storeBegin != 0)
        return 0;
    return std::min(m_storeEnd, other.m_storeEnd);
}

qsizetype TextBlockList::sharedStorePrefix(const TextBlockList &other) const
{
    if (!m_store || m_store != other.m_store || m_storeBegin != other.m_storeBegin)
        return 0;
    return std::min(m_storeEnd, other.m_storeEnd) - m_storeBegin;
}

bool operator==(const TextBlockList &a, const TextBlockList &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
