/*
 * Works out how many characters a reveal tick shows and how long the next one waits.
 */
#include "bubble/RevealPacing.h"

#include <algorithm>

namespace RevealPacing {

int revealStep(int pending, bool finishing)
{
    if (pending <= 0)
        return 0;
    const int base = std::min(std::max(pending - 12, 0) / 4, 11) + 1;
    int step = base;
    if (finishing) {
        // A twelfth of what waits, rounded up: for 120 that is 10, below the base of 12, so 12 are
        // shown; for 240 it is 20.
        const int e = (pending + 11) / 12;
        if (e <= 2)
            step = pending < 24 ? 3 : base;
        else if (e >= 64)
            step = 64;
        else
            step = std::max(base, e);
    }
    return std::min(step, pending);
}

std::chrono::milliseconds interval(int revealed)
{
    return std::chrono::milliseconds(16 + std::min(std::max(revealed, 0) / 1000, 17));
}

} // namespace RevealPacing
