// An answer as drawn: runs of flowing prose (one selectable text each) and single framed blocks
// (code, copyable text, tables).
#pragma once

#include "panel/markdown/TextBlockList.h"

#include <QList>

/// @brief One piece of an answer. `id` is its position in the segment list.
struct ProseSegment {
    enum class Kind { prose, block };

    int id = 0;
    Kind kind = Kind::prose;
    /// prose: the run (at least one block that is not a gap); block: exactly one framed block.
    TextBlockList blocks;

    [[nodiscard]] const TextBlock &block() const { return blocks.first(); }
};

/// Groups blocks into segments: framed blocks stand alone, runs of gaps only are dropped.
QList<ProseSegment> proseSegments(const TextBlockList &blocks);

/// @brief The segments of a streaming answer, kept from step to step: the segments that lie wholly
/// inside the blocks the parser has settled (and that a settled block follows) are reused, and only
/// the rest is grouped again. The result always equals `proseSegments` of the same blocks.
class ProseSegmentList {
public:
    /// The segments of `blocks`, reusing the previous update's where the blocks are shared.
    const QList<ProseSegment> &update(const TextBlockList &blocks);
    [[nodiscard]] const QList<ProseSegment> &segments() const { return m_segments; }
    /// How many leading segments the last update kept from the one before.
    [[nodiscard]] qsizetype keptCount() const { return m_kept; }
    /// Whether the last update found the blocks of the same kinds as before: every segment ends where
    /// it did and holds the same kinds of blocks.
    [[nodiscard]] bool keptEnds() const { return m_keptEnds; }
    /// The segment holding block `index` of the last update's blocks, or -1 (a gap between runs).
    [[nodiscard]] qsizetype segmentOfBlock(qsizetype index) const;
    /// Lets go of the blocks of the segments from `first` on, before the caller lengthens one of their
    /// blocks in place; `lengthened` gives them back.
    void release(qsizetype first);
    /// The segments of `blocks`, which are the last update's with one block of a released segment
    /// lengthened: the released segments take their blocks from them again.
    const QList<ProseSegment> &lengthened(const TextBlockList &blocks);
    void clear();

private:
    /// Keeps what the next update compares: the settled blocks of `blocks` and its other blocks' kinds
    /// (no hold on its tail, which a lengthened block then grows in alone).
    void remember(const TextBlockList &blocks);
    /// The kind of block `i` of the last update.
    [[nodiscard]] TextBlock::Kind::Case kindAt(qsizetype i) const
    {
        const qsizetype settled = m_settled.size();
        return i < settled ? m_settled.at(i).kind.kind : m_tailKinds.at(i - settled);
    }

    TextBlockList m_settled; ///< the last update's blocks from the settled store
    QList<TextBlock::Kind::Case> m_tailKinds; ///< the kinds of its blocks after those
    qsizetype m_blockCount = 0; ///< how many blocks it had
    QList<ProseSegment> m_segments;
    QList<qsizetype> m_ends; ///< the block index after each segment
    qsizetype m_kept = 0;
    bool m_keptEnds = false;
    qsizetype m_released = -1; ///< the first released segment, or -1
};
