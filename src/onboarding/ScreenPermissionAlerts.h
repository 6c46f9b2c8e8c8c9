// Which alert answers a request to switch screen context on, or a capture that lacked access, and
// the alerts' texts.
#pragma once

#include <QString>
#include <QStringList>

namespace ScreenPermissionAlerts {

enum class Alert { none, accessibility, screenshotVision, captureDenied };

/// @brief The preferences, the per-launch flags and the two permissions at the moment of an event.
struct State {
    bool screenContextEnabled = false;
    bool screenshotVisionEnabled = false;
    bool hasCompletedOnboarding = false;
    bool accessibility = false;
    bool screenCapture = false;
    bool didPromptScreenCaptureDenied = false;
    bool didOpenScreenCaptureSettingsThisLaunch = false;
};

/// Nothing before onboarding or with screen context off; without accessibility its alert (every
/// time); with it, the screenshot-vision alert only while vision is on, capture is missing and its
/// settings were not opened in this launch.
[[nodiscard]] Alert forEnableRequest(const State &state);
/// The denied alert once per launch, only while screen context is on and capture is missing.
[[nodiscard]] Alert forCaptureDenied(const State &state);

struct Texts {
    QString message;
    QString informative;
    /// The first accepts.
    QStringList buttons;
};
[[nodiscard]] Texts texts(Alert alert);

} // namespace ScreenPermissionAlerts
