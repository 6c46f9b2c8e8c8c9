/*
 * Answers whether Qt's media layer lists an audio input, and hands that check to the permission
 * probes.
 */
#include "onboarding/AudioInputProbe.h"

#include "platform/permissions/PermissionProbes.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace AudioInputProbe {

bool hasAudioInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

void install()
{
    PermissionProbes::installAudioInputProbe(&hasAudioInput);
}

} // namespace AudioInputProbe
