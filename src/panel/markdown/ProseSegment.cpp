#include "panel/markdown/ProseSegment.h"

#include <algorithm>

namespace {

/// Appends the segments of the blocks from `from` on; `ends` receives the block index after each.
void appendSegments(QList<ProseSegment> &segments, QList<qsizetype> *ends, const TextBlockList &blocks, qsizetype from)
{
    qsizetype runStart = from;
    bool runHasText = false;
    auto add = [&](ProseSegment::Kind kind, qsizetype start, qsizetype end) {
        segments.append(ProseSegment { int(segments.size()), kind, blocks.mid(start, end - start) });
        if (ends)
            ends->append(end);
    };
    auto closeRun = [&](qsizetype end) {
        if (runHasText)
            add(ProseSegment::Kind::prose, runStart, end);
        runHasText = false;
    };
    for (qsizetype i = from; i < blocks.size(); ++i) {
        const TextBlock::Kind &k = blocks.at(i).kind;
        if (!k.isFramed()) {
            runHasText = runHasText || !k.isGap();
            continue;
        }
        closeRun(i);
        add(ProseSegment::Kind::block, i, i + 1);
        runStart = i + 1;
    }
    closeRun(blocks.size());
}

} // namespace

QList<ProseSegment> proseSegments(const TextBlockList &blocks)
{
    QList<ProseSegment> segments;
    appendSegments(segments, nullptr, blocks, 0);
    return segments;
}

const QList<ProseSegment> &ProseSegmentList::update(const TextBlockList &blocks)
{
    // A segment is settled when its blocks and the block after it are all shared: what follows it
    // can no longer change where it ends.
    const qsizetype shared = m_settled.sharedSettledPrefix(blocks);
    // The ends ascend: the kept segments are those ending before `shared`.
    const qsizetype kept = std::lower_bound(m_ends.cbegin(), m_ends.cend(), shared) - m_ends.cbegin();
    // The blocks after the shared ones are of the same kinds as before (a growing block grew): the
    // segments end where they did, and only take the new blocks.
    if (kept < m_segments.size() && blocks.size() == m_blockCount) {
        qsizetype i = shared;
        while (i < blocks.size() && blocks.at(i).kind.kind == kindAt(i))
            ++i;
        if (i == blocks.size()) {
            for (qsizetype j = kept; j < m_segments.size(); ++j) {
                TextBlockList &segmentBlocks = m_segments[j].blocks;
                const qsizetype count = segmentBlocks.size();
                segmentBlocks = blocks.mid(m_ends.at(j) - count, count);
            }
            remember(blocks);
            m_kept = kept;
            m_keptEnds = true;
            return m_segments;
        }
    }
    m_keptEnds = false;
    m_segments.resize(kept);
    m_ends.resize(kept);
    appendSegments(m_segments, &m_ends, blocks, kept > 0 ? m_ends.at(kept - 1) : 0);
    remember(blocks);
    m_kept = kept;
    return m_segments;
}

void ProseSegmentList::remember(const TextBlockList &blocks)
{
    m_settled = blocks.settledPart();
    m_tailKinds.clear();
    for (qsizetype i = m_settled.size(); i < blocks.size(); ++i)
        m_tailKinds.append(blocks.at(i).kind.kind);
    m_blockCount = blocks.size();
}

qsizetype ProseSegmentList::segmentOfBlock(qsizetype index) const
{
    // The first segment ending after the block (a growing answer's last one, mostly); it holds it
    // unless the block lies before its start.
    const qsizetype n = m_ends.size();
    const qsizetype s = n > 0 && m_ends.at(n - 1) > index && (n == 1 || m_ends.at(n - 2) <= index)
        ? n - 1
        : std::upper_bound(m_ends.cbegin(), m_ends.cend(), index) - m_ends.cbegin();
    if (s >= m_segments.size() || m_ends.at(s) - m_segments.at(s).blocks.size() > index)
        return -1;
    return s;
}

void ProseSegmentList::release(qsizetype first)
{
    m_released = first;
    for (qsizetype j = first; j < m_segments.size(); ++j)
        m_segments[j].blocks.releaseTail();
}

const QList<ProseSegment> &ProseSegmentList::lengthened(const TextBlockList &blocks)
{
    Q_ASSERT(m_released >= 0);
    // The blocks lie where they did: each released list takes the new tail.
    for (qsizetype j = m_released; j < m_segments.size(); ++j)
        m_segments[j].blocks.adoptTail(blocks);
    m_kept = m_released;
    m_keptEnds = true;
    m_released = -1;
    Q_ASSERT(blocks.size() == m_blockCount); // a lengthened block keeps the kinds remembered
    return m_segments;
}

void ProseSegmentList::clear()
{
    m_released = -1;
    m_settled = {};
    m_tailKinds.clear();
    m_blockCount = 0;
    m_segments.clear();
    m_ends.clear();
    m_kept = 0;
    m_keptEnds = false;
}
