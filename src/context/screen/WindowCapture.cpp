/*
 * Turns one window of an application into recognised text, credential labels and, when allowed, an
 * image. captureWindow lists the windows on a worker under a time limit, picks one and computes a
 * bounded pixel size; captureContent then takes the screenshot and has its text recognised on a
 * worker. finishCapture decides what may leave: text goes out masked, and one credential label is
 * enough to hold back the image. Cancellation is checked between these steps and leaves as an
 * exception, while an unusable window list ends in an empty context.
 */
#include "context/screen/WindowCapture.h"

#include "account/PrivacyRedactor.h"
#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/WithTimeout.h"
#include "base/text/Graphemes.h"
#include "context/screen/DocumentRead.h"
#include "models/InlineImage.h"

#include <QtConcurrent/QtConcurrent>

#include <QCoroFuture>

#include <cmath>
#include <variant>

using namespace std::chrono_literals;

namespace {

constexpr double jpegCompression = 0.85;

double area(const QRectF &frame)
{
    return frame.width() * frame.height();
}

} // namespace

namespace WindowCapture {

void postPermissionDenied()
{
    EventBus::shared().post(EventNames::screenCapturePermissionDenied);
}

// Both limits are strict: a window of exactly 200 × 100 is refused.
bool isLargeEnough(const QRectF &frame)
{
    return frame.width() > 200 && frame.height() > 100;
}

std::optional<quint32> frontWindowNumber(const std::optional<QList<ScreenWindow>> &list, qint32 pid)
{
    if (!list)
        return std::nullopt;
    for (const auto &window : *list) {
        // The list runs front to back, so the first match is the frontmost one. The size test
        // passes over small windows lying in front of the real one.
        if (window.ownerPid == pid && window.layer == 0 && isLargeEnough(window.frame))
            return window.windowID;
    }
    return std::nullopt;
}

// Beside a main window of 1600 × 900, a 1600 × 120 window is a strip: it is at least 1520 wide and
// less than 450 high.
bool isThinStrip(const ScreenWindow &candidate, const ScreenWindow &main)
{
    return candidate.windowID != main.windowID && candidate.frame.width() >= 0.95 * main.frame.width()
        && candidate.frame.height() < 0.5 * main.frame.height();
}

QSize capturePixelSize(const QRectF &frame, double scale)
{
    // The factor only ever shrinks and is the same for both sides, which keeps the proportions. A
    // 4096 × 1000 frame at scale 1 gets the factor 2048 / 4096 = 0.5 and becomes 2048 × 500.
    const double longer = scale * std::max(frame.width(), frame.height());
    const double factor = longer > maxCaptureSide ? maxCaptureSide / longer : 1.0;
    const auto side = [&](double points) {
        const auto pixels = static_cast<qint64>(std::trunc(scale * points * factor));
        // Truncation can reach zero on a very flat frame: 4096 × 1 would give a height of 0.5, cut
        // to 0 and raised to 1 here.
        return static_cast<int>(std::max<qint64>(pixels, 1));
    };
    return QSize(side(frame.width()), side(frame.height()));
}

std::map<std::optional<qint32>, ScreenWindow> largestWindowPerApplication(const QList<ScreenWindow> &windows)
{
    std::map<std::optional<qint32>, ScreenWindow> largest;
    for (const auto &window : windows) {
        // An absent owner is a key like any other, so windows without one compete in a single
        // group. The strict comparison below keeps the earlier window when two areas are equal.
        auto found = largest.find(window.ownerPid);
        if (found == largest.end())
            largest.emplace(window.ownerPid, window);
        else if (area(window.frame) > area(found->second.frame))
            found->second = window;
    }
    return largest;
}

// Prefers the front window, unless it is only a strip beside the application's largest window;
// then the largest is read, since that is where the content is. Only windows of this process that
// pass isLargeEnough are considered at all.
std::optional<ScreenWindow> chooseWindow(
    const QList<ScreenWindow> &listed, qint32 pid, std::optional<quint32> frontNumber, const QString &appName)
{
    QList<ScreenWindow> candidates;
    for (const auto &window : listed) {
        if (window.ownerPid == pid && isLargeEnough(window.frame))
            candidates.append(window);
    }
    // The first() below needs a list that is not empty.
    if (candidates.isEmpty())
        return std::nullopt;
    ScreenWindow largest = candidates.first();
    for (const auto &window : candidates) {
        if (area(window.frame) > area(largest.frame))
            largest = window;
    }
    if (frontNumber) {
        for (const auto &window : candidates) {
            if (window.windowID != *frontNumber)
                continue;
            // When the front window is itself the largest, isThinStrip is false because the
            // numbers are equal, and it is returned here.
            if (!isThinStrip(window, largest))
                return window;
            qCDebug(lcScreenContext,
                "Frontmost window for %s is a %d×%d chrome strip; capturing the %d×%d window behind it instead.",
                qUtf8Printable(appName), int(window.frame.width()), int(window.frame.height()),
                int(largest.frame.width()), int(largest.frame.height()));
            return largest;
        }
    }
    // Reached without a front number, or when that number is not among the candidates. In
    // captureWindow only the first can happen, as both come from the same list and the same size
    // test; it means the process has no large window on layer 0.
    return largest;
}

CapturedContext finishCapture(const QString &appName, const QImage &screenshot, const QString &recognized,
    bool includeScreenshot, bool recognizeText)
{
    CapturedContext context = CapturedContext::empty(appName);
    // Detection runs on the raw text, before any masking, and regardless of recognizeText. Several
    // patterns may share a label; once it is listed, further patterns with that label are not
    // tried.
    if (!recognized.isEmpty()) {
        for (const auto &pattern : PrivacyRedactor::patterns()) {
            if (pattern.isCredential && !context.detectedSecrets.contains(pattern.label)
                && pattern.matchesIn(recognized))
                context.detectedSecrets.append(pattern.label);
        }
    }
    // The order of the branches is the rule: the image is encoded only when no label was found, so
    // new code that sets the screenshot must stay behind this test.
    if (!context.detectedSecrets.isEmpty()) {
        qCInfo(lcScreenContext, "Detected possible on-screen secrets: %s.",
            qUtf8Printable(context.detectedSecrets.join(QStringLiteral(", "))));
        if (includeScreenshot)
            qCInfo(lcScreenContext, "Screenshot withheld from vision payload because on-screen secrets were detected.");
    } else if (includeScreenshot) {
        context.screenshot = jpegInlineImage(screenshot, maxCaptureSide, jpegCompression);
        if (context.screenshot)
            qCDebug(lcScreenContext, "Encoded screenshot for vision: %lld base64 chars.",
                static_cast<long long>(context.screenshot->base64.size()));
    }
    // Only the masked form is stored. Without recognizeText the raw text ends here, having served
    // for the labels alone.
    if (recognizeText)
        context.ocrText = PrivacyRedactor::redact(recognized);
    return context;
}

QCoro::Task<QString> recognizeText(ScreenPlatform *platform, QImage image, std::stop_token token)
{
    // A request that is already stopped never starts a worker.
    throwIfCancelled(token);
    // The worker hands its exception back as it is (a future would wrap it).
    auto future = QtConcurrent::run([platform, image, token]() -> std::variant<QString, std::exception_ptr> {
        try {
            // Runs on the worker with a bare pointer, so the platform object must outlive this
            // call, even if the awaiting side is no longer interested.
            const QList<RecognizedLine> lines = platform->recognizeText(image, RecognitionLevel::fast, token);
            QStringList texts;
            texts.reserve(lines.size());
            for (const auto &line : lines)
                texts.append(line.text);
            return texts.join(u'\n');
        } catch (...) {
            return std::current_exception();
        }
    });
    auto result = co_await future;
    if (auto *error = std::get_if<std::exception_ptr>(&result))
        std::rethrow_exception(*error);
    // A stop that arrives during recognition discards the finished text. An error from the worker
    // is thrown first.
    throwIfCancelled(token);
    co_return std::get<QString>(std::move(result));
}

QCoro::Task<CapturedContext> captureContent(ScreenPlatform *platform, CaptureFilter filter, QString appName, int width,
    int height, bool includeScreenshot, bool recognizeText, std::stop_token token)
{
    // The screenshot is taken on the calling thread; only recognition moves to a worker. The lower
    // bound of 1 serves direct callers, as capturePixelSize already guarantees it.
    const QImage image = platform->screenshot(filter, std::max(width, 1), std::max(height, 1));
    throwIfCancelled(token);
    QString text;
    if (!recognizeText) {
        qCDebug(lcScreenContext, "Image-only capture skipped OCR for %s.", qUtf8Printable(appName));
        // A picture alone still must not carry credentials: read it for secret detection only.
        if (includeScreenshot)
            text = co_await WindowCapture::recognizeText(platform, image, token);
    } else {
        // The namespace is spelled out because the bool parameter of the same name hides the
        // function.
        text = co_await WindowCapture::recognizeText(platform, image, token);
        qCDebug(lcScreenContext, "OCR captured %lld chars / %lld lines from %s.",
            static_cast<long long>(Graphemes::count(text)),
            static_cast<long long>(text.split(u'\n', Qt::SkipEmptyParts).size()), qUtf8Printable(appName));
    }
    co_return finishCapture(appName, image, text, includeScreenshot, recognizeText);
}

QCoro::Task<CapturedContext> captureWindow(ScreenPlatform *platform, qint32 pid, QString appName, double scale,
    bool includeScreenshot, bool recognizeText, std::stop_token token, Clock *clock)
{
    qCDebug(lcScreenContext, "Requesting the window list…");
    std::optional<QList<ScreenWindow>> listed;
    try {
        // The callable ignores the stop token it receives, so a windowList call that has started
        // runs to its end whatever the time limit does, and the platform must live that long. The
        // caller's own token is not passed in either; it is first checked once the list has
        // arrived.
        auto list = [platform](std::stop_token) -> QCoro::Task<std::optional<QList<ScreenWindow>>> {
            auto future = QtConcurrent::run([platform] { return platform->windowList(); });
            co_return co_await future;
        };
        listed = co_await withTimeout(4s, std::move(list), {}, *clock);
    } catch (const TimeoutError &) {
        qCCritical(lcScreenContext,
            "The window list timed out after 4s — the X server is not answering. Screen capture needs no "
            "permission under X11, only a reachable X display: check DISPLAY and the X session, then relaunch "
            "Quorvel.");
        postPermissionDenied();
        co_return CapturedContext::empty(appName);
    }
    // An absent list is treated like an empty one from here on.
    const QList<ScreenWindow> windows = listed.value_or(QList<ScreenWindow> {});
    qCDebug(
        lcScreenContext, "The window list returned %lld on-screen windows.", static_cast<long long>(windows.size()));
    // Checked before the empty test, so a cancelled capture throws and does not raise the
    // permission event.
    throwIfCancelled(token);
    if (windows.isEmpty()) {
        qCCritical(lcScreenContext,
            "The window list returned 0 windows — this display shows no X11 windows (under Wayland only apps "
            "running through XWayland can be read). Relaunch Quorvel in an X11 session.");
        postPermissionDenied();
        co_return CapturedContext::empty(appName);
    }
    const auto chosen = chooseWindow(windows, pid, frontWindowNumber(listed, pid), appName);
    // No permission event here: the display did list windows, just none of this process that is
    // large enough.
    if (!chosen) {
        qCInfo(lcScreenContext, "No capturable window for %s (pid %d) among %lld on-screen windows.",
            qUtf8Printable(appName), pid, static_cast<long long>(windows.size()));
        co_return CapturedContext::empty(appName);
    }
    const QSize size = capturePixelSize(chosen->frame, scale);
    co_return co_await captureContent(platform, CaptureFilter { CaptureFilter::Kind::window, chosen->windowID },
        appName, size.width(), size.height(), includeScreenshot, recognizeText, token);
}

std::optional<QImage> thumbnail(ScreenPlatform *platform, const CaptureFilter &filter, const QRectF &frame)
{
    // Besides refusing empty frames, this keeps the division below from meeting a zero.
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    // Capped at 1.0 so that small windows are not enlarged. A 960 × 480 frame gets 240 / 960 =
    // 0.25 and becomes 240 × 120.
    const double factor = std::min(maxThumbnailSide / std::max(frame.width(), frame.height()), 1.0);
    const int width = std::max(1, static_cast<int>(frame.width() * factor));
    const int height = std::max(1, static_cast<int>(frame.height() * factor));
    try {
        QImage image = platform->screenshot(filter, width, height);
        if (image.isNull())
            return std::nullopt;
        return image;
    } catch (const std::exception &) {
        // A failed picture costs only its thumbnail. Exceptions not derived from std::exception
        // still pass through.
        return std::nullopt;
    }
}

} // namespace WindowCapture
