/*
 * Keeps the published update status and passes checks on to the feed. The feed reports to the
 * bridge, the bridge sets the status, and the manager signals only real changes.
 */
#include "app/UpdaterManager.h"

#include "app/UpdateFeed.h"

#include "BuildConfig.h"

#include <QCoreApplication>

void UpdaterBridge::didFindValidUpdate(const UpdateItem &item)
{
    if (manager)
        manager->setStatus(UpdateStatus::available(updateVersionText(item)));
}

void UpdaterBridge::didNotFindUpdate()
{
    // Only a running check is ended here: an update found earlier stays on offer when a later
    // check finds nothing or fails.
    if (manager && manager->status().kind() == UpdateStatus::Kind::checking)
        manager->setStatus(UpdateStatus::idle());
}

void UpdaterBridge::didAbortWithError()
{
    didNotFindUpdate();
}

void UpdaterBridge::willHandleShowingUpdate(bool handledByUpdater, const UpdateItem &item, int stage)
{
    if (!manager || handledByUpdater)
        return;
    const QString text = updateVersionText(item);
    manager->setStatus(stage == 0 ? UpdateStatus::available(text) : UpdateStatus::readyToInstall(text));
}

void UpdaterBridge::willFinishUpdateSession()
{
    if (manager)
        manager->setStatus(UpdateStatus::idle());
}

UpdaterManager &UpdaterManager::shared()
{
    // The application object is the parent and deletes the manager, so the returned reference must
    // not be used after that.
    static auto *manager = new UpdaterManager(QUrl(QString::fromUtf8(BuildConfig::updateFeedUrl)),
        QString::fromUtf8(BuildConfig::version), QCoreApplication::instance());
    return *manager;
}

UpdaterManager::UpdaterManager(QUrl feedUrl, QString runningVersion, QObject *parent)
    : QObject(parent)
{
    m_feed = std::make_unique<UpdateFeed>(std::move(feedUrl), std::move(runningVersion), m_bridge);
    // The bridge's target and the connection must be in place before startUpdater, which emits the
    // first availability value at once.
    m_bridge.manager = this;
    // Values are re-delivered on the main loop before they are published.
    connect(m_feed.get(), &UpdateFeed::canCheckForUpdatesChanged, this, &UpdaterManager::publishCanCheck,
        Qt::QueuedConnection);
    m_feed->startUpdater();
}

// Defined here because destroying the unique_ptr needs the complete UpdateFeed type.
UpdaterManager::~UpdaterManager() = default;

bool UpdaterManager::hasFeed() const
{
    return m_feed->hasFeed();
}

void UpdaterManager::checkForUpdates()
{
    // Set before asking the feed, which can report failure within the call; the other way round,
    // the status would stay at checking. A waiting update keeps its status during a new check.
    if (m_status.kind() == UpdateStatus::Kind::idle)
        setStatus(UpdateStatus::checking());
    m_feed->checkForUpdates();
}

void UpdaterManager::setStatus(UpdateStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged(m_status);
}

void UpdaterManager::publishCanCheck(bool canCheck)
{
    if (canCheck == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}
