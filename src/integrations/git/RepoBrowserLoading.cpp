/*
 * Turns the browser's signals into one result that the composer's flow can wait for. loaderFor
 * hands out a function that runs loadInto, which opens the browser, waits on a promise and maps
 * the phase it then finds to an outcome. shared builds the application's browser on first use.
 */
#include "integrations/git/RepoBrowserLoading.h"

#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "integrations/github/GitHubClientLink.h"
#include "integrations/git/LocalRepoDigestStore.h"

#include <QFuture>
#include <QPromise>

#include <QCoroFuture>

#include <memory>

namespace RepoBrowserLoading {

namespace {

RepoBrowserFlow::Outcome loadingOutcomeOf(const RepoBrowser *browser)
{
    if (browser && browser->phase() == RepoBrowser::Phase::browsing)
        return RepoBrowserFlow::Outcome { RepoBrowserFlow::Stage::browsing, {} };
    if (browser && browser->phase() == RepoBrowser::Phase::closed)
        return RepoBrowserFlow::Outcome { RepoBrowserFlow::Stage::closed, {} };
    // Also the answer for a destroyed browser and for one still loading, as after a stop.
    return RepoBrowserFlow::Outcome { RepoBrowserFlow::Stage::needsToken, {} };
}

QCoro::Task<RepoBrowserFlow::Outcome> loadInto(QPointer<RepoBrowser> browser, QString text, std::stop_token stop)
{
    if (!browser)
        co_return loadingOutcomeOf(nullptr);
    // Settled once the browser leaves loading, is destroyed, or the loading is stopped.
    auto settled = std::make_shared<QPromise<void>>();
    settled->start();
    auto finish = [settled] {
        // A change, the destruction and a stop can each get here, so later calls must do nothing.
        if (!settled->future().isFinished())
            settled->finish();
    };
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(browser.data(), &RepoBrowser::changed, browser.data(), [browser, finish] {
        if (!browser || browser->phase() != RepoBrowser::Phase::loading)
            finish();
    });
    const QMetaObject::Connection gone = QObject::connect(browser.data(), &QObject::destroyed, finish);
    std::stop_callback stopped(stop, finish);
    // The connections and the stop callback are in place first, so nothing that happens during
    // open is missed.
    browser->open(text);
    if (browser->phase() != RepoBrowser::Phase::loading)
        finish();
    QFuture<void> done = settled->future();
    co_await done;
    // The browser may be gone by now; disconnecting through the stored handles does not need it.
    QObject::disconnect(*connection);
    QObject::disconnect(gone);
    co_return loadingOutcomeOf(browser.data());
}

} // namespace

RepoBrowserFlow::Loader loaderFor(QPointer<RepoBrowser> browser)
{
    return [browser](QString text, std::stop_token stop) { return loadInto(browser, std::move(text), std::move(stop)); };
}

RepoBrowser &shared()
{
    static GitHubClientLink github;
    // Held by a plain pointer, so its destructor does not run at exit. The empty discover selects
    // the constructor's default scan.
    static RepoBrowser *browser = new RepoBrowser(RepoBrowser::Dependencies {
        &github, &Settings::shared(), &systemClock(), &LocalRepoDigestStore::shared(), {} });
    return *browser;
}

} // namespace RepoBrowserLoading
