#include "panel/markdown/ProseSegment.h"

QList<ProseSegment> proseSegments(const TextBlockList &blocks)
{
    QList<ProseSegment> segments;
    qsizetype runStart = 0;
    bool runHasText = false;
    auto closeRun = [&](qsizetype end) {
        if (runHasText)
            segments.append(
                ProseSegment { int(segments.size()), ProseSegment::Kind::prose, blocks.mid(runStart, end - runStart) });
        runHasText = false;
    };
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const TextBlock::Kind &k = blocks.at(i).kind;
        if (!k.isFramed()) {
            runHasText = runHasText || !k.isGap();
            continue;
        }
        closeRun(i);
        segments.append(ProseSegment { int(segments.size()), ProseSegment::Kind::block, blocks.mid(i, 1) });
        runStart = i + 1;
    }
    closeRun(blocks.size());
    return segments;
}
