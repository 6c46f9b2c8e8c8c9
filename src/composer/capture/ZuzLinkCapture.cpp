#include "composer/capture/ZuzLinkCapture.h"

#include "platform/accessibility/AtspiElement.h"
#include "platform/x11/X11WindowList.h"

#include "base/async/WithTimeout.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>

#include <deque>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcZuzLink, "tamsorvell.pravel.ZuzLink")

QString CapturedPage::suggestedName() const
{
    if (title && !title->trimmed().isEmpty())
        return title->trimmed();
    QString host = url.host();
    if (host.startsWith(u"www."))
        host = host.mid(4);
    if (!host.isEmpty())
        return host;
    return url.toString();
}

namespace ZuzLinkCapture {

const QStringList &knownBrowsers()
{
    static const QStringList classes { u"google-chrome"_s, u"google-chrome-beta"_s, u"google-chrome-unstable"_s,
        u"microsoft-edge"_s, u"brave-browser"_s, u"brave-browser-beta"_s, u"vivaldi-stable"_s, u"opera"_s,
        u"chromium"_s, u"chromium-browser"_s, u"firefox"_s, u"firefox-esr"_s };
    return classes;
}

bool isKnownBrowser(const QString &windowClass)
{
    return knownBrowsers().contains(windowClass);
}

bool isWebURL(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

std::optional<CapturedPage> pageFromApplication(const AccessibleElementPtr &application)
{
    if (!application) {
        qCInfo(lcZuzLink) << "Active-tab read failed: the browser exposes no accessible application";
        return std::nullopt;
    }
    AccessibleElementPtr window = application->focusedWindow();
    if (!window) {
        const auto windows = application->windows();
        if (!windows.empty())
            window = windows.front();
    }
    if (!window) {
        qCInfo(lcZuzLink) << "Active-tab read failed: no window";
        return std::nullopt;
    }
    std::deque<AccessibleElementPtr> queue { window };
    int visited = 0;
    while (!queue.empty() && visited < elementBudget) {
        AccessibleElementPtr element = queue.front();
        queue.pop_front();
        ++visited;
        if (element->role() == u"AXWebArea") {
            // A browser keeps the documents of its background tabs in the tree: only the one on
            // screen is the page the user sees.
            if (!element->isShowing())
                continue;
            const QString address = element->url().value_or(QString()).trimmed();
            const QUrl url(address, QUrl::StrictMode);
            if (!url.isValid() || !isWebURL(url)) {
                qCInfo(lcZuzLink) << "Active-tab read failed: the tab shows no web address";
                return std::nullopt;
            }
            const QString title = element->title().value_or(QString()).trimmed();
            return CapturedPage { url, title.isEmpty() ? std::nullopt : std::optional(title) };
        }
        for (AccessibleElementPtr &child : element->children())
            queue.push_back(std::move(child));
    }
    qCInfo(lcZuzLink) << "Active-tab read failed:" << (queue.empty() ? "no web document" : "the window is too large")
                      << "after" << visited << "elements";
    return std::nullopt;
}

std::optional<CapturedPage> captureCurrentPage(const std::optional<QString> &lastBrowserClass, const Desktop &desktop)
{
    QSet<QString> asked;
    const auto attempt = [&](const QString &windowClass) -> std::optional<CapturedPage> {
        asked.insert(windowClass);
        return desktop.pageOf ? desktop.pageOf(windowClass) : std::nullopt;
    };
    if (lastBrowserClass && isKnownBrowser(*lastBrowserClass)) {
        if (auto page = attempt(*lastBrowserClass))
            return page;
    }
    const std::optional<QString> front = desktop.frontmostClass ? desktop.frontmostClass() : std::nullopt;
    if (front && !asked.contains(*front) && isKnownBrowser(*front)) {
        if (auto page = attempt(*front))
            return page;
    }
    const QStringList running = desktop.runningClasses ? desktop.runningClasses() : QStringList();
    for (const QString &browser : knownBrowsers()) {
        if (!running.contains(browser) || asked.contains(browser))
            continue;
        if (auto page = attempt(browser))
            return page;
    }
    return std::nullopt;
}

Desktop systemDesktop()
{
    Desktop desktop;
    desktop.frontmostClass = []() -> std::optional<QString> {
        const std::optional<quint32> active = X11WindowList::activeWindow();
        const std::optional<X11ClientWindow> client = active ? X11WindowList::client(*active) : std::nullopt;
        return client ? std::optional(client->className.toLower()) : std::nullopt;
    };
    desktop.runningClasses = [] {
        QStringList classes;
        for (const X11ClientWindow &client : X11WindowList::clients().value_or(QList<X11ClientWindow>()))
            classes.append(client.className.toLower());
        return classes;
    };
    desktop.pageOf = [](const QString &windowClass) -> std::optional<CapturedPage> {
        if (!Atspi::available()) {
            qCInfo(lcZuzLink) << "Active-tab read failed: the accessibility bus does not answer";
            return std::nullopt;
        }
        // The browser's front window comes first in the stacking list.
        for (const X11ClientWindow &client : X11WindowList::clients().value_or(QList<X11ClientWindow>())) {
            if (client.className.toLower() != windowClass || !client.window.ownerPid)
                continue;
            return pageFromApplication(Atspi::application(*client.window.ownerPid, callTimeoutMs));
        }
        qCInfo(lcZuzLink) << "Active-tab read failed: no window of" << windowClass;
        return std::nullopt;
    };
    return desktop;
}

QCoro::Task<std::optional<CapturedPage>> captureInBackground(
    std::optional<QString> lastBrowserClass, Desktop desktop, std::chrono::milliseconds budget)
{
    auto work = [lastBrowserClass, desktop](std::stop_token) -> QCoro::Task<std::optional<CapturedPage>> {
        // The future is named first: g++ 12 destroys the captures of a lambda made inside the awaited
        // expression twice, which freed the remembered browser's name while it was still held.
        auto future = QtConcurrent::run([lastBrowserClass, desktop] {
            return captureCurrentPage(lastBrowserClass, desktop);
        });
        co_return co_await future;
    };
    try {
        co_return co_await withTimeout(budget, std::move(work));
    } catch (const std::exception &) {
        qCInfo(lcZuzLink) << "Active-tab read failed: the browser did not answer in time";
        co_return std::nullopt;
    }
}

} // namespace ZuzLinkCapture
