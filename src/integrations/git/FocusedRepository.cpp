#include "integrations/git/FocusedRepository.h"

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/WithTimeout.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/GitService.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

FocusedRepository::FocusedRepository(ScreenPlatform *platform, TargetApp targetApp, Settings *settings, Clock *clock)
    : m_platform(platform)
    , m_targetApp(std::move(targetApp))
    , m_settings(settings)
    , m_clock(clock)
{
}

QCoro::Task<std::optional<QString>> FocusedRepository::resolve()
{
    if (m_cached)
        co_return *m_cached;
    const std::optional<RunningApplication> app = m_targetApp ? m_targetApp() : std::nullopt;
    std::optional<qint32> pid;
    std::optional<QString> identifier;
    if (app) {
        pid = app->pid;
        if (!app->identifier.isEmpty())
            identifier = app->identifier;
    }
    ScreenPlatform *platform = m_platform;
    Settings *settings = m_settings;
    // The lookup blocks on another application's accessibility tree and on git: it runs on the pool and
    // keeps running after the time is up, its answer then unused.
    QFuture<std::optional<QString>> lookup = QtConcurrent::run([platform, pid, identifier, settings] {
        const auto root = FrontmostRepository::resolve(platform, pid, identifier, *settings);
        if (!root)
            return std::optional<QString>();
        try {
            const auto origin = GitService::gitHubOrigin(*root);
            return std::optional<QString>(origin.owner + u'/' + origin.name);
        } catch (const GitService::GitError &) {
            return std::optional<QString>();
        }
    });
    auto work = [lookup](std::stop_token) -> QCoro::Task<std::optional<QString>> {
        QFuture<std::optional<QString>> future = lookup;
        co_return co_await future;
    };
    std::optional<QString> answer;
    try {
        auto timed = withTimeout(kLookupTime, std::move(work), {}, *m_clock);
        answer = co_await timed;
    } catch (const TimeoutError &) {
        answer.reset();
    }
    m_cached = answer;
    co_return answer;
}
