/*
 * Runs the script engine's garbage collection, and on glibc a heap trim, from a single-shot timer
 * or a direct call.
 */
#include "app/MemoryRelease.h"

#include <QJSEngine>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
bool trimsHeap = true;
} // namespace

void MemoryRelease::setTrimsHeap(bool trims)
{
    trimsHeap = trims;
}

MemoryRelease::MemoryRelease(QJSEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(&engine)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryRelease::runNow);
}

void MemoryRelease::schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void MemoryRelease::runNow()
{
    // A direct call also cancels a waiting run, so the same release isn't done twice.
    m_timer.stop();
    // An engine already destroyed skips only the collection; the run still counts.
    if (m_engine)
        m_engine->collectGarbage();
#if defined(__GLIBC__)
    // The allocator keeps freed pages for reuse; what the garbage collection freed goes back.
    if (trimsHeap)
        malloc_trim(0);
#endif
    ++m_runs;
}
