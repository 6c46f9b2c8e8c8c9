/*
 * Fetches a small JSON document on a timer or on request, compares its version with the running
 * one and tells the bridge the outcome. Each path through checkForUpdates leads to runCheck, and
 * m_checking keeps a second check from starting while one is in flight. The bridge is held by
 * reference and must outlive this object.
 */
#include "app/UpdateFeed.h"

#include "app/UpdaterManager.h"
#include "base/text/Graphemes.h"
#include "models/Transport.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QVersionNumber>

using namespace Qt::StringLiterals;

namespace {

constexpr int firstScheduledCheckMs = 60 * 1000;
constexpr auto feedTimeout = std::chrono::seconds(30);
constexpr qsizetype maxFeedBytes = 64 * 1024;

} // namespace

UpdateFeed::UpdateFeed(QUrl feedUrl, QString runningVersion, UpdaterBridge &bridge, QObject *parent)
    : QObject(parent)
    , m_feedUrl(std::move(feedUrl))
    , m_runningVersion(std::move(runningVersion))
    , m_bridge(bridge)
{
    m_schedule.setSingleShot(true);
    connect(&m_schedule, &QTimer::timeout, this, [this] {
        // Armed before the check, so the next one comes a day later whatever this one does, even
        // if it is skipped because another is running.
        m_schedule.start(scheduledIntervalMs);
        checkForUpdates();
    });
}

bool UpdateFeed::isUsableAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == "https"_L1)
        return true;
    if (url.scheme() != "http"_L1)
        return false;
    const QHostAddress host(url.host());
    return url.host() == "localhost"_L1 || (!host.isNull() && host.isLoopback());
}

void UpdateFeed::startUpdater()
{
    // Without a usable address the timer stays off, and the signal below reports false.
    if (isUsableAddress(m_feedUrl))
        m_schedule.start(firstScheduledCheckMs);
    Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
}

bool UpdateFeed::canCheckForUpdates() const
{
    return isUsableAddress(m_feedUrl) && !m_checking;
}

void UpdateFeed::checkForUpdates()
{
    if (!isUsableAddress(m_feedUrl)) {
        // Reported as a failed check, so a status already set to checking returns to idle.
        m_bridge.didAbortWithError();
        return;
    }
    if (m_checking)
        return;
    m_check = TaskHandle::start([this](std::stop_token token) { return runCheck(token); });
}

std::optional<UpdateItem> UpdateFeed::newerUpdate(const QByteArray &document, const QString &runningVersion)
{
    const QJsonDocument json = QJsonDocument::fromJson(document);
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject feed = json.object();
    const QString version = feed.value("version"_L1).toString().trimmed();
    const QVersionNumber offered = QVersionNumber::fromString(version);
    // Normalizing drops trailing zeros, and parts compare as numbers: over a running 1.2, "1.2.0"
    // offers nothing, while 1.10 is newer than 1.9. Text without a leading number parses to null
    // and is refused.
    if (offered.isNull()
        || QVersionNumber::compare(offered.normalized(), QVersionNumber::fromString(runningVersion).normalized()) <= 0)
        return std::nullopt;
    QString display = feed.value("displayVersion"_L1).toString().trimmed();
    if (display.isEmpty())
        display = version;
    return UpdateItem { Graphemes::prefix(display, 64), Graphemes::prefix(version, 64) };
}

QCoro::Task<void> UpdateFeed::runCheck(std::stop_token token)
{
    // The object can be destroyed while the request is awaited, so the guard is checked before any
    // member is used again.
    QPointer<UpdateFeed> self(this);
    m_checking = true;
    Q_EMIT canCheckForUpdatesChanged(false);
    HttpRequest request = HttpRequest::make(m_feedUrl);
    request.request.setTransferTimeout(int(std::chrono::milliseconds(feedTimeout).count()));
    // Follows redirects, but not from HTTPS to plain HTTP.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.maxBodyBytes = maxFeedBytes;
    std::optional<HttpReply> reply;
    try {
        reply = co_await Transport::data(std::move(request), token);
    } catch (const std::exception &) {
        // A thrown error ends like a missing reply, so the code below has one failure path.
        reply.reset();
    }
    if (!self)
        co_return;
    // Cleared before the signal, because canCheckForUpdates reads this flag.
    m_checking = false;
    Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
    if (!reply || !reply->response.isSuccess() || reply->body.size() > maxFeedBytes) {
        m_bridge.didAbortWithError();
        co_return;
    }
    if (const std::optional<UpdateItem> item = newerUpdate(reply->body, m_runningVersion))
        m_bridge.didFindValidUpdate(*item);
    else
        m_bridge.didNotFindUpdate();
}
