// The three desktop permissions screen context and dictation need, read from this computer: the
// accessibility bus switched on, an X11 session for window capture, an audio input for dictation.
#pragma once

#include <QtCore/QProcessEnvironment>

#include <functional>

/// Which permissions are granted at one moment. A plain value; read it again to see changes.
struct PermissionSnapshot {
    bool accessibility = false;
    bool screenRecording = false;
    bool microphone = false;

    /// A snapshot read from this process's desktop now.
    [[nodiscard]] static PermissionSnapshot current();

    [[nodiscard]] bool allGranted() const { return accessibility && screenRecording && microphone; }
    /// Accessibility and capture, which screen context needs; the microphone is ignored.
    [[nodiscard]] bool screenAccessReady() const { return accessibility && screenRecording; }
    [[nodiscard]] int grantedCount() const { return int(accessibility) + int(screenRecording) + int(microphone); }
    [[nodiscard]] int screenAccessGrantedCount() const { return int(accessibility) + int(screenRecording); }

    friend bool operator==(const PermissionSnapshot &, const PermissionSnapshot &) = default;
};

/// Reads each permission from the desktop named by an environment (session type, displays) and from
/// this process's session bus. Every bus call is bounded by `callTimeoutMs`; an unanswered call
/// counts as "not granted".
class PermissionProbes {
public:
    /// Whether an audio input exists; the media layer installs the real one (see `installAudioInputProbe`).
    using AudioInputProbe = std::function<bool()>;

    static constexpr int callTimeoutMs = 300;
    /// The switch is stored in the desktop's settings, which may first have to start: a longer bound.
    static constexpr int setTimeoutMs = 2000;

    /// `audioInputs` overrides the installed audio probe (tests); empty uses the installed one.
    explicit PermissionProbes(QProcessEnvironment environment, AudioInputProbe audioInputs = {});

    /// Probes for this process's own environment.
    [[nodiscard]] static PermissionProbes forThisProcess();

    /// Sets the process-wide audio-input probe. Until one is installed the microphone reads false.
    static void installAudioInputProbe(AudioInputProbe probe);

    /// The accessibility bus answers and its status reports "IsEnabled".
    [[nodiscard]] bool accessibility() const;
    /// An X11 session (not Wayland, where other windows capture black) whose X server answers. The
    /// connection that asked stays open for the next reads, which see it close when the server goes.
    [[nodiscard]] bool screenCapture() const;
    /// An audio input is listed.
    [[nodiscard]] bool microphone() const;
    /// Something on the session bus shows desktop notifications.
    [[nodiscard]] bool notifications() const;

    [[nodiscard]] PermissionSnapshot snapshot() const;

    /// Switches the desktop's accessibility status on (or off); applications started earlier may
    /// need a restart to expose their windows. False when the bus refused or did not answer.
    bool setAccessibilityEnabled(bool enabled) const;

    /// Whether the environment describes a Wayland session.
    [[nodiscard]] static bool isWaylandSession(const QProcessEnvironment &environment);

private:
    QProcessEnvironment m_environment;
    AudioInputProbe m_audioInputs;
};
