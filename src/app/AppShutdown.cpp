#include "app/AppShutdown.h"

#include "account/KeyringWait.h"
#include "base/async/PendingSaves.h"
#include "platform/secrets/KeyringUnlock.h"
#include "base/settings/Settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSocketNotifier>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {

// The signal handler's end of the pair; the event loop reads the other.
int signalSockets[2] = { -1, -1 };

void onQuitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    (void)!::write(signalSockets[0], &byte, 1);
    errno = saved;
}

constexpr std::array quitSignals { SIGTERM, SIGINT, SIGHUP };

} // namespace

AppShutdown::AppShutdown(QCoreApplication &app, std::chrono::milliseconds budget, std::chrono::milliseconds unlockBudget)
    : QObject(&app)
    , m_budget(budget)
    , m_unlockBudget(unlockBudget)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) == 0) {
        m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &AppShutdown::signalArrived);
        struct sigaction action { };
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : quitSignals)
            ::sigaction(signal, &action, nullptr);
    } else {
        qCWarning(lcApp, "Quit signals are not handled: no socket pair.");
    }
    connect(&app, &QCoreApplication::aboutToQuit, this, [this] { finishSaves(); });
    // The session's end may not come back to the event loop: the saves are finished here already.
    if (auto *gui = qobject_cast<QGuiApplication *>(&app))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] { finishSaves(); }, Qt::DirectConnection);
}

AppShutdown::~AppShutdown()
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : quitSignals)
        ::sigaction(signal, &action, nullptr);
    delete std::exchange(m_notifier, nullptr);
    for (int &fd : signalSockets)
        ::close(std::exchange(fd, -1));
}

bool AppShutdown::writeHeldBack()
{
    KeyringWaitNotice &notice = KeyringWaitNotice::shared();
    if (!notice.hasHeldBack())
        return true;
    qCInfo(lcApp, "Quitting with changes that wait for the keyring: asking to unlock it.");
    KeyringUnlock unlock;
    QDeadlineTimer deadline(m_unlockBudget);
    connect(&unlock, &KeyringUnlock::ended, this, [&](bool unlocked) {
        if (!unlocked)
            return;
        // The stores would hear of it from the keyring's signal too; the quit does not wait for it.
        deadline = QDeadlineTimer(std::min<qint64>(deadline.remainingTime(), m_budget.count()));
        notice.retryAll();
    });
    unlock.request();
    QTimer tick;
    tick.start(20);
    while (notice.hasHeldBack() && unlock.state() != KeyringUnlock::State::stayedLocked && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Unlocked elsewhere while the prompt was up, the stores retried on the keyring's signal.
    return !notice.hasHeldBack();
}

bool AppShutdown::finishSaves()
{
    // The settings are written at once rather than at the event loop's next turn.
    Settings::shared().sync();
    // The session's end and the event loop's end may both come: the second has nothing to ask.
    bool kept = true;
    if (!std::exchange(m_finished, true))
        kept = writeHeldBack();
    const int before = PendingSaves::underWay();
    const bool done = PendingSaves::finishAll(m_budget);
    if (!done)
        qCWarning(lcApp, "Quit with %d saves still under way after %lld ms.", PendingSaves::underWay(),
            qlonglong(m_budget.count()));
    else if (before > 0)
        qCInfo(lcApp, "Finished %d saves before quitting.", before);
    if (!kept && KeyringWaitNotice::shared().hasHeldBack()) {
        const QStringList lost = KeyringWaitNotice::shared().heldBack();
        qCWarning(lcApp, "Quit with changes to %s not kept: the keyring stayed locked.", qPrintable(lost.join(u", ")));
        Q_EMIT changesLost(KeyringWaitNotice::lostTitle, KeyringWaitNotice::lostSentence(lost));
        return false;
    }
    return done;
}

void AppShutdown::signalArrived()
{
    char bytes[16];
    while (::read(signalSockets[1], bytes, sizeof bytes) > 0) {
    }
    qCInfo(lcApp, "Quit signal received.");
    QCoreApplication::quit();
}
