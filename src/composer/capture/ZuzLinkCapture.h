// The page open in the user's web browser, captured to be saved as a Zuz Link: which browsers are
// known, the order they are asked in, and the read of one browser's active tab.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

/// @brief A captured tab: an http or https address and its trimmed title, when it has one.
struct CapturedPage {
    QUrl url;
    std::optional<QString> title;
    friend bool operator==(const CapturedPage &, const CapturedPage &) = default;

    /// The title; else the host without a leading "www."; else the whole address.
    [[nodiscard]] QString suggestedName() const;
};

namespace ZuzLinkCapture {

/// The window classes (lower-cased WM_CLASS instance) of the known browsers, in the order the
/// running ones are asked.
[[nodiscard]] const QStringList &knownBrowsers();
/// Exactly one of knownBrowsers().
[[nodiscard]] bool isKnownBrowser(const QString &windowClass);
/// The scheme is exactly "http" or "https".
[[nodiscard]] bool isWebURL(const QUrl &url);

/// The longest any single accessibility call of a read may take, and the most elements one read
/// visits: a read never holds its caller longer than these bound it.
inline constexpr int callTimeoutMs = 400;
inline constexpr int elementBudget = 600;

/// The page of a browser's application element: the first web document (breadth first) of its
/// active window that is showing gives the address and, as title, its name; documents of tabs
/// in the background are passed over, with what they hold. None for no window, no document, or
/// an address that is not http or https. Logs "Active-tab read failed: <reason>" (never the
/// address or the title).
[[nodiscard]] std::optional<CapturedPage> pageFromApplication(const AccessibleElementPtr &application);

/// @brief What the capture asks of the desktop.
struct Desktop {
    /// The window class of the application in front; none when unknown.
    std::function<std::optional<QString>()> frontmostClass;
    /// The window classes of the running applications.
    std::function<QStringList()> runningClasses;
    /// The page of one browser by its window class; none when it gave none.
    std::function<std::optional<CapturedPage>(const QString &windowClass)> pageOf;
};

/// The remembered browser first, then the one in front, then every running known browser in
/// table order; each browser is asked at most once.
[[nodiscard]] std::optional<CapturedPage> captureCurrentPage(
    const std::optional<QString> &lastBrowserClass, const Desktop &desktop);

/// The desktop of this session: X11 window classes and processes, AT-SPI reads.
[[nodiscard]] Desktop systemDesktop();

/// captureCurrentPage on a worker thread; the caller waits at most `budget` (then none, and the
/// worker's late answer is dropped).
[[nodiscard]] QCoro::Task<std::optional<CapturedPage>> captureInBackground(
    std::optional<QString> lastBrowserClass, Desktop desktop, std::chrono::milliseconds budget);

} // namespace ZuzLinkCapture
