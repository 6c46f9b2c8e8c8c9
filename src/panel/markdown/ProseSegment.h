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
