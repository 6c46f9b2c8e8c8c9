/*
 * Decides from a plain State value which alert, if any, an event calls for, and supplies its
 * wording. The flags that stop an alert from coming back are only read here, so whoever fills the
 * State must set them once a prompt was shown or the settings were opened.
 */
#include "onboarding/ScreenPermissionAlerts.h"

using namespace Qt::StringLiterals;

namespace ScreenPermissionAlerts {

Alert forEnableRequest(const State &state)
{
    if (!state.screenContextEnabled || !state.hasCompletedOnboarding)
        return Alert::none;
    // Tested before the vision conditions, so missing accessibility wins even when capture is
    // missing too, and no per-launch flag holds it back.
    if (!state.accessibility)
        return Alert::accessibility;
    if (!state.screenshotVisionEnabled || state.screenCapture || state.didOpenScreenCaptureSettingsThisLaunch)
        return Alert::none;
    return Alert::screenshotVision;
}

Alert forCaptureDenied(const State &state)
{
    if (state.didPromptScreenCaptureDenied || !state.screenContextEnabled || state.screenCapture
        || state.didOpenScreenCaptureSettingsThisLaunch)
        return Alert::none;
    return Alert::captureDenied;
}

Texts texts(Alert alert)
{
    switch (alert) {
    case Alert::accessibility:
        return { u"Read complete pages and documents"_s,
            u"Quorvel uses the desktop's accessibility bus to read the active document, including text outside the "
            "visible scroll area. Content stays on your computer until you send a request."_s,
            { u"Open Settings"_s, u"Not Now"_s } };
    case Alert::screenshotVision:
        return { u"Enable screenshot vision"_s,
            u"Full-page text is already available through the accessibility bus. Screen capture is needed only to "
            "send charts, images, and page layout to vision-capable models. Window capture works only in an X11 "
            "session."_s,
            { u"OK"_s } };
    case Alert::captureDenied:
        return { u"Screen Context needs screen capture"_s,
            u"This page didn't expose readable text through the accessibility bus, so Quorvel needs screen capture "
            "to read its visible text. Window capture works only in an X11 session."_s,
            { u"OK"_s } };
    // Has no wording of its own: it leaves the switch and gets an empty Texts without buttons.
    case Alert::none:
        break;
    }
    return {};
}

} // namespace ScreenPermissionAlerts
