// The screen read: which application to read, one background capture at a time, and a bounded wait
// for its result. Also the picker's list of displays and windows and its capture of one of them.
#pragma once

#include "context/screen/CapturedContext.h"
#include "context/screen/DocumentRead.h"
#include "context/screen/ScreenStructure.h"
#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class Clock;
class Settings;

/// @brief Owns the screen read. Bound to the main thread; its slow work runs on worker threads.
class ContextEngine : public QObject {
    Q_OBJECT

public:
    /// A display or window the screen picker offers.
    struct CapturableItem {
        /// "display-<id>" or "window-<id>".
        QString id;
        QString title;
        QString subtitle;
        QImage thumbnail;
        /// The owning application's icon; none for displays.
        std::optional<QImage> appIcon;
        CaptureFilter filter;
        /// In points; a display's origin is 0,0.
        QRectF frame;
    };

    /// An engine over the given desktop, clock and user defaults (all outlive it).
    ContextEngine(ScreenPlatform &platform, Clock &clock, Settings &settings, QObject *parent = nullptr);
    ~ContextEngine() override;

    /// The process's engine over this desktop, made on first use.
    static ContextEngine &shared();

    /// Starts a read of `application` (or of the application behind this one) in the background,
    /// replacing any earlier read; skips when screen context is off or nothing can be read.
    /// `imageOnly` asks for a screenshot alone, without reading any text.
    void beginCapture(const std::optional<RunningApplication> &application, bool imageOnly);
    /// Stops the running read, if any; a waiter already waiting gets none, a later wait finds no read.
    void cancelCapture();

    /// The latest read's result, waiting at most 8 seconds; none when there is no read, it yielded
    /// nothing, it took too long or `stop` was requested (the read itself runs on). Never throws.
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token stop = {});

    /// The application whose ordinary window lies frontmost behind this process's own windows.
    [[nodiscard]] std::optional<RunningApplication> appBehindSelf();

    /// The last application a read was aimed at.
    [[nodiscard]] std::optional<RunningApplication> lastTargetApp() const { return m_lastTargetApp; }
    /// Whether the platform lets the application take screenshots.
    [[nodiscard]] bool screenCaptureGranted() const { return m_platform.screenCaptureGranted(); }

    /// The form structure of the last target application's focused window (waiting for the page
    /// in a browser); none without a target or without fields.
    QCoro::Task<std::optional<ScreenStructure>> readScreenStructure();

    /// Whether the application gets a whole-page read.
    [[nodiscard]] static bool isBrowser(const RunningApplication &application);

    /// Whether the request is about what is on screen.
    [[nodiscard]] static bool questionRefersToScreen(const QString &text);

    /// Wakes a browser's accessibility tree when it becomes the active application.
    void handleActivation(const std::optional<RunningApplication> &application);

    /// Every display, then every ordinary window of other applications, each with a thumbnail.
    QCoro::Task<QList<CapturableItem>> listCapturableItems();

    /// The text of one picked item (no screenshot for vision); none when it cannot be read.
    QCoro::Task<std::optional<CapturedContext>> capture(CapturableItem item);

private:
    struct CaptureRun;
    struct CaptureInputs;
    static QCoro::Task<std::optional<CapturedContext>> runCapture(
        ScreenPlatform *platform, Clock *clock, CaptureInputs inputs, std::stop_token token);

    ScreenPlatform &m_platform;
    Clock &m_clock;
    Settings &m_settings;
    std::shared_ptr<CaptureRun> m_captureRun;
    std::optional<RunningApplication> m_lastTargetApp;
};
