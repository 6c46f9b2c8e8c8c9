// The screen read's desktop on X11: EWMH window list, AT-SPI2, root-window screenshots, Tesseract.
#pragma once

#include "platform/capture/ScreenPlatform.h"

class X11ScreenPlatform : public ScreenPlatform {
public:
    [[nodiscard]] qint32 ownPid() const override;
    [[nodiscard]] std::optional<QList<ScreenWindow>> windowList() override;
    [[nodiscard]] std::optional<RunningApplication> runningApplication(qint32 pid) override;
    [[nodiscard]] std::optional<double> mainScreenScale() override;
    [[nodiscard]] bool screenCaptureGranted() override;
    [[nodiscard]] bool accessibilityTrusted() override;
    [[nodiscard]] AccessibleElementPtr applicationElement(qint32 pid, int timeoutMs) override;
    [[nodiscard]] QList<ScreenDisplay> displays() override;
    [[nodiscard]] QImage screenshot(const CaptureFilter &filter, int width, int height) override;
    [[nodiscard]] QList<RecognizedLine> recognizeText(
        const QImage &image, RecognitionLevel level, std::stop_token token) override;

    /// The window's own _NET_WM_ICON, else the icon of its class's desktop entry.
    [[nodiscard]] std::optional<QImage> applicationIcon(const ScreenWindow &window) override;

    /// The application owning the window _NET_ACTIVE_WINDOW names.
    [[nodiscard]] std::optional<RunningApplication> activeApplication();

    /// The application owning one window, from that window alone (its process and class); none
    /// when the window is gone or names no process.
    [[nodiscard]] std::optional<RunningApplication> applicationOfWindow(quint32 window);
};

/// The process's desktop.
[[nodiscard]] X11ScreenPlatform &desktopScreenPlatform();
