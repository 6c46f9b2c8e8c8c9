/*
 * Creates waiting QML objects in timed slices driven by one single-shot timer. The timer starts
 * when the engine reports waiting objects and starts again after a slice that leaves some. A count
 * of holds keeps it stopped while new windows await their first frame, and the last hold to end
 * restarts it if objects still wait.
 */
#include "platform/ui/PacedIncubation.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

void PacedIncubationController::install(QQmlEngine &engine)
{
    if (!engine.incubationController())
        engine.setIncubationController(new PacedIncubationController(&engine));
}

void PacedIncubationController::holdUntilDrawn(QQmlEngine &engine, QQuickWindow *window)
{
    auto *paced = dynamic_cast<PacedIncubationController *>(engine.incubationController());
    if (!paced || !window)
        return;
    // A count and not a flag, because several windows may hold at once.
    ++paced->m_holds;
    paced->m_timer.stop();
    // Released once: by the first frame, the window's end or the time limit, whichever comes first.
    auto released = std::make_shared<bool>(false);
    auto frame = std::make_shared<QMetaObject::Connection>();
    auto gone = std::make_shared<QMetaObject::Connection>();
    const auto release = [paced, released, frame, gone] {
        // The time limit's call is not cancelled by the disconnects below, so without the flag a
        // hold would be given back twice.
        if (std::exchange(*released, true))
            return;
        QObject::disconnect(*frame);
        QObject::disconnect(*gone);
        paced->release();
    };
    *frame = connect(window, &QQuickWindow::frameSwapped, paced, release, Qt::QueuedConnection);
    *gone = connect(window, &QObject::destroyed, paced, release);
    QTimer::singleShot(holdLimitMs, paced, release);
}

PacedIncubationController::PacedIncubationController(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pauseMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        incubateFor(sliceMs);
        if (incubatingObjectCount() > 0 && m_holds == 0)
            m_timer.start();
    });
}

void PacedIncubationController::release()
{
    --m_holds;
    if (m_holds == 0 && incubatingObjectCount() > 0)
        m_timer.start();
}

void PacedIncubationController::incubatingObjectCountChanged(int count)
{
    if (count > 0 && m_holds == 0 && !m_timer.isActive())
        m_timer.start();
}
