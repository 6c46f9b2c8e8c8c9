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

    /// The application owning the window _NET_ACTIVE_WINDOW names.
    [[nodiscard]] std::optional<RunningApplication> activeApplication();
};

/// The process's desktop.
[[nodiscard]] ScreenPlatform &desktopScreenPlatform();
