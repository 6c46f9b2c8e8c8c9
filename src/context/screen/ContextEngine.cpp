#include "context/screen/ContextEngine.h"

#include "account/PrivacyRedactor.h"
#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Completion.h"
#include "base/async/TaskHandle.h"
#include "base/async/WithTimeout.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/screen/ScreenQuestion.h"
#include "context/screen/WindowCapture.h"
#include "platform/x11/X11ActivationWatcher.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QCoreApplication>

#include <QCoroFuture>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto captureBudget = 8s;
constexpr double captureBudgetSeconds = 8;
constexpr double defaultScale = 2.0;

QString nameOf(const RunningApplication &application)
{
    return application.localizedName.isEmpty() ? QStringLiteral("Unknown") : application.localizedName;
}

} // namespace

/// One started capture: its result, once, for any number of waiters.
struct ContextEngine::CaptureRun {
    AsyncDetail::Completion<std::optional<CapturedContext>> result;
    TaskHandle task;
};

struct ContextEngine::CaptureInputs {
    qint32 pid = 0;
    QString appName;
    double scale = defaultScale;
    bool screenshotVision = false;
    bool browser = false;
    bool imageOnly = false;
};

ContextEngine::ContextEngine(ScreenPlatform &platform, Clock &clock, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_clock(clock)
    , m_settings(settings)
{
}

ContextEngine::~ContextEngine() = default;

ContextEngine &ContextEngine::shared()
{
    static auto *engine = [] {
        X11ScreenPlatform &platform = desktopScreenPlatform();
        auto *made = new ContextEngine(platform, systemClock(), Settings::shared(), qApp);
        // Browsers are primed as soon as they become active, for as long as the process runs.
        auto *watcher = new X11ActivationWatcher(made);
        QObject::connect(
            watcher, &X11ActivationWatcher::activeWindowChanged, made, [made, desktop = &platform](quint32 window) {
                if (window != 0)
                    made->handleActivation(desktop->applicationOfWindow(window));
            });
        return made;
    }();
    return *engine;
}

bool ContextEngine::isBrowser(const RunningApplication &application)
{
    return DocumentRead::isBrowser(application);
}

bool ContextEngine::questionRefersToScreen(const QString &text)
{
    return ::questionRefersToScreen(text);
}

void ContextEngine::beginCapture(const std::optional<RunningApplication> &application, bool imageOnly)
{
    if (m_captureRun)
        m_captureRun->task.cancel();

    std::optional<RunningApplication> target;
    if (application && application->pid != m_platform.ownPid() && application->isRegular)
        target = application;
    else
        target = appBehindSelf();
    if (target)
        m_lastTargetApp = target;

    if (!m_settings.value(SettingsKeys::screenContextEnabled)) {
        qCDebug(lcScreenContext, "Capture skipped: Screen Context is off in Settings.");
        m_captureRun.reset();
        EventBus::shared().post(EventNames::screenReadDecided, u"off"_s);
        return;
    }
    if (!target) {
        qCInfo(lcScreenContext, "Capture skipped: nothing behind Quorvel to read at toggle time.");
        m_captureRun.reset();
        EventBus::shared().post(EventNames::screenReadDecided, u"nothing"_s);
        return;
    }
    EventBus::shared().post(EventNames::screenReadDecided, u"read"_s);

    CaptureInputs inputs;
    inputs.pid = target->pid;
    inputs.appName = nameOf(*target);
    inputs.scale = m_platform.mainScreenScale().value_or(defaultScale);
    inputs.screenshotVision = m_settings.value(SettingsKeys::screenshotVisionEnabled);
    inputs.browser = isBrowser(*target);
    inputs.imageOnly = imageOnly;
    qCDebug(lcScreenContext, "Context read started for %s (pid %d), full document: %d.", qUtf8Printable(inputs.appName),
        inputs.pid, int(inputs.browser));

    auto run = std::make_shared<CaptureRun>();
    ScreenPlatform *platform = &m_platform;
    Clock *clock = &m_clock;
    std::weak_ptr<CaptureRun> weakRun = run;
    // The body holds the result only weakly through the run, so a replaced run that nobody waits
    // for is released once it ends; a waiter keeps its own reference.
    auto body = [platform, clock, inputs, resultHolder = run](std::stop_token token) -> QCoro::Task<void> {
        auto holder = resultHolder;
        std::optional<CapturedContext> value;
        try {
            value = co_await runCapture(platform, clock, inputs, token);
        } catch (...) {
            value = std::nullopt;
        }
        holder->result.setValue(std::move(value));
    };
    run->task = TaskHandle::start(std::move(body));
    m_captureRun = std::move(run);
}

void ContextEngine::cancelCapture()
{
    if (const std::shared_ptr<CaptureRun> run = std::exchange(m_captureRun, nullptr))
        run->task.cancel();
}

QCoro::Task<std::optional<CapturedContext>> ContextEngine::runCapture(
    ScreenPlatform *platform, Clock *clock, CaptureInputs inputs, std::stop_token token)
{
    const auto emptyRead = [&] { return CapturedContext::empty(inputs.appName); };
    // A failed window capture ends the read with nothing; a refused or failed one also tells the shell.
    const auto captureFailed = [&](std::exception_ptr error) -> std::optional<CapturedContext> {
        try {
            std::rethrow_exception(error);
        } catch (const CancelledError &) {
            qCInfo(lcScreenContext, "Capture for %s was cancelled before completing.", qUtf8Printable(inputs.appName));
        } catch (const std::exception &e) {
            qCCritical(lcScreenContext, "Context read failed: %s", e.what());
            WindowCapture::postPermissionDenied();
        } catch (...) {
            qCCritical(lcScreenContext, "Context read failed: %s", "unknown error");
            WindowCapture::postPermissionDenied();
        }
        return std::nullopt;
    };

    if (inputs.imageOnly) {
        if (inputs.screenshotVision && platform->screenCaptureGranted()) {
            std::exception_ptr error;
            try {
                co_return co_await WindowCapture::captureWindow(
                    platform, inputs.pid, inputs.appName, inputs.scale, true, false, token, clock);
            } catch (...) {
                error = std::current_exception();
            }
            co_return captureFailed(error);
        }
        qCInfo(lcScreenContext, "Image-only capture unavailable for %s.", qUtf8Printable(inputs.appName));
        co_return emptyRead();
    }

    if (inputs.browser) {
        auto page = co_await DocumentRead::readFullDocument(platform, inputs.pid, inputs.appName, token, clock);
        if (page) {
            const QString &text = page->first;
            CapturedContext context = emptyRead();
            context.source = CapturedContext::Source::accessibility;
            context.detectedSecrets = PrivacyRedactor::detectedSecrets(text);
            if (inputs.screenshotVision && platform->screenCaptureGranted()) {
                std::exception_ptr error;
                try {
                    const CapturedContext window = co_await WindowCapture::captureWindow(
                        platform, inputs.pid, inputs.appName, inputs.scale, true, true, token, clock);
                    if (context.detectedSecrets.isEmpty())
                        context.screenshot = window.screenshot;
                } catch (...) {
                    error = std::current_exception();
                }
                if (error)
                    co_return captureFailed(error);
            }
            context.ocrText = PrivacyRedactor::redact(text);
            auto hostFuture = QtConcurrent::run([platform, pid = inputs.pid]() -> std::optional<QString> {
                if (!platform->accessibilityTrusted())
                    return std::nullopt;
                const auto application = platform->applicationElement(pid, 1000);
                return application ? DocumentRead::sourceDomain(*application) : std::nullopt;
            });
            context.sourceDomain = co_await hostFuture;
            if (page->second)
                context.pageTitle = PrivacyRedactor::redact(*page->second);
            co_return context;
        }
    }

    // What the accessibility tree gives comes first; the text recognizer reads the pixels only when
    // it gives nothing.
    if (!inputs.browser) {
        if (const std::optional<QString> text
            = co_await DocumentRead::readWindowText(platform, inputs.pid, inputs.appName)) {
            throwIfCancelled(token);
            CapturedContext context = emptyRead();
            context.source = CapturedContext::Source::accessibility;
            context.detectedSecrets = PrivacyRedactor::detectedSecrets(*text);
            if (inputs.screenshotVision && context.detectedSecrets.isEmpty() && platform->screenCaptureGranted()) {
                std::exception_ptr error;
                try {
                    const CapturedContext window = co_await WindowCapture::captureWindow(
                        platform, inputs.pid, inputs.appName, inputs.scale, true, false, token, clock);
                    context.screenshot = window.screenshot;
                } catch (...) {
                    error = std::current_exception();
                }
                if (error)
                    co_return captureFailed(error);
            }
            context.ocrText = PrivacyRedactor::redact(*text);
            co_return context;
        }
    }

    if (platform->screenCaptureGranted()) {
        std::exception_ptr error;
        try {
            co_return co_await WindowCapture::captureWindow(
                platform, inputs.pid, inputs.appName, inputs.scale, inputs.screenshotVision, true, token, clock);
        } catch (...) {
            error = std::current_exception();
        }
        co_return captureFailed(error);
    }
    qCInfo(lcScreenContext, "No document text to read and no X display to capture for %s.",
        qUtf8Printable(inputs.appName));
    WindowCapture::postPermissionDenied();
    co_return emptyRead();
}

QCoro::Task<std::optional<CapturedContext>> ContextEngine::awaitCapture(std::stop_token stop)
{
    const std::shared_ptr<CaptureRun> run = m_captureRun;
    if (!run || stop.stop_requested())
        co_return std::nullopt;
    auto wait = [run](std::stop_token) -> QCoro::Task<std::optional<CapturedContext>> {
        auto holder = run;
        co_return co_await holder->result.wait();
    };
    try {
        auto race = withTimeout(captureBudget, std::move(wait), stop, m_clock);
        co_return co_await race;
    } catch (const CancelledError &) {
        // The waiter gave up; the read goes on for any other waiter.
    } catch (...) {
        qCCritical(lcScreenContext, "Screen capture exceeded its %.*fs budget; answering without screen context.", 0,
            captureBudgetSeconds);
    }
    co_return std::nullopt;
}

std::optional<RunningApplication> ContextEngine::appBehindSelf()
{
    const auto list = m_platform.windowList();
    if (!list)
        return std::nullopt;
    const qint32 self = m_platform.ownPid();
    for (const auto &window : *list) {
        if (window.layer != 0 || !window.ownerPid || *window.ownerPid == self
            || !WindowCapture::isLargeEnough(window.frame))
            continue;
        const auto application = m_platform.runningApplication(*window.ownerPid);
        if (!application || !application->isRegular)
            continue;
        qCDebug(lcScreenContext, "Quorvel was frontmost; falling back to %s behind it.",
            qUtf8Printable(nameOf(*application)));
        return application;
    }
    return std::nullopt;
}

void ContextEngine::handleActivation(const std::optional<RunningApplication> &application)
{
    if (!application || !isBrowser(*application))
        return;
    ScreenPlatform *platform = &m_platform;
    const qint32 pid = application->pid;
    (void)QtConcurrent::run([platform, pid] {
        if (!platform->accessibilityTrusted())
            return;
        if (const auto element = platform->applicationElement(pid, 1000))
            DocumentRead::prime(*element);
    });
}

QCoro::Task<QList<ContextEngine::CapturableItem>> ContextEngine::listCapturableItems()
{
    QList<CapturableItem> items;
    ScreenPlatform *platform = &m_platform;
    std::optional<QList<ScreenWindow>> windows;
    QList<ScreenDisplay> displays;
    try {
        auto list = [platform](std::stop_token) -> QCoro::Task<std::optional<QList<ScreenWindow>>> {
            auto future = QtConcurrent::run([platform] { return platform->windowList(); });
            co_return co_await future;
        };
        windows = co_await withTimeout(4s, std::move(list), {}, m_clock);
        if (!windows)
            throw ScreenCaptureError(QStringLiteral("The window list could not be read."));
        displays = m_platform.displays();
    } catch (const std::exception &e) {
        qCCritical(lcScreenContext, "listCapturableItems: reading the window list failed: %s.", e.what());
        co_return items;
    }

    for (qsizetype i = 0; i < displays.size(); ++i) {
        const auto &display = displays.at(i);
        const CaptureFilter filter { CaptureFilter::Kind::display, display.displayID };
        const QRectF frame(0, 0, display.width, display.height);
        auto thumb = WindowCapture::thumbnail(platform, filter, frame);
        if (!thumb)
            continue;
        CapturableItem item;
        item.id = QStringLiteral("display-") + QString::number(display.displayID);
        item.title = displays.size() == 1 ? QStringLiteral("Entire Screen")
                                          : QStringLiteral("Display ") + QString::number(i + 1);
        item.subtitle = QString::number(display.width) + QStringLiteral("×") + QString::number(display.height);
        item.thumbnail = std::move(*thumb);
        item.filter = filter;
        item.frame = frame;
        items.append(std::move(item));
    }

    const qint32 self = m_platform.ownPid();
    QList<ScreenWindow> kept;
    for (const auto &window : *windows) {
        if (window.ownerPid == self)
            continue;
        if (window.isOnScreen && window.layer == 0 && WindowCapture::isLargeEnough(window.frame))
            kept.append(window);
    }
    const auto largest = WindowCapture::largestWindowPerApplication(kept);
    for (const auto &window : kept) {
        const auto &main = largest.at(window.ownerPid);
        if (main.windowID != window.windowID && WindowCapture::isThinStrip(window, main))
            continue;
        const CaptureFilter filter { CaptureFilter::Kind::window, window.windowID };
        auto thumb = WindowCapture::thumbnail(platform, filter, window.frame);
        if (!thumb)
            continue;
        const QString appName = window.ownerPid && !window.ownerName.isEmpty() ? window.ownerName
            : window.ownerPid                                                  ? QStringLiteral("Unknown")
                                                                               : QStringLiteral("Window");
        CapturableItem item;
        item.id = QStringLiteral("window-") + QString::number(window.windowID);
        item.title = window.title.isEmpty() ? appName : window.title;
        item.subtitle = appName;
        item.thumbnail = std::move(*thumb);
        item.appIcon = m_platform.applicationIcon(window);
        item.filter = filter;
        item.frame = window.frame;
        items.append(std::move(item));
    }
    co_return items;
}

QCoro::Task<std::optional<CapturedContext>> ContextEngine::capture(CapturableItem item)
{
    const double scale = m_platform.mainScreenScale().value_or(defaultScale);
    const QSize size = WindowCapture::capturePixelSize(item.frame, scale);
    std::exception_ptr error;
    try {
        co_return co_await WindowCapture::captureContent(
            &m_platform, item.filter, item.title, size.width(), size.height(), false, true, {});
    } catch (...) {
        error = std::current_exception();
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCCritical(lcScreenContext, "Manual picker capture failed for %s: %s", qUtf8Printable(item.title), e.what());
    } catch (...) {
        qCCritical(lcScreenContext, "Manual picker capture failed for %s: %s", qUtf8Printable(item.title), "unknown");
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ScreenStructure>> ContextEngine::readScreenStructure()
{
    const std::optional<RunningApplication> target = m_lastTargetApp;
    if (!target)
        co_return std::nullopt;
    const QString name = target->localizedName.isEmpty() ? QStringLiteral("app") : target->localizedName;
    auto reading = ScreenStructureReader::read(&m_platform, target->pid, name, isBrowser(*target), &m_clock);
    co_return co_await reading;
}
