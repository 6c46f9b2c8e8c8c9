// Field insertion's desktop on X11: AT-SPI2 fields, activation through _NET_ACTIVE_WINDOW, and the
// paste shortcut through XTest, sent only while the target holds the keyboard focus.
#pragma once

#include "platform/insert/InsertPlatform.h"

class X11InsertPlatform : public InsertPlatform {
public:
    [[nodiscard]] qint32 ownPid() const override;
    [[nodiscard]] bool accessibilityTrusted() override;
    [[nodiscard]] std::optional<RunningApplication> runningApplication(qint32 pid) override;
    [[nodiscard]] FieldElementPtr applicationElement(qint32 pid, int timeoutMs) override;
    void activate(qint32 pid) override;
    bool postPasteKeystroke(qint32 pid) override;

    /// Whether the X keyboard focus lies in a top-level window of the process.
    [[nodiscard]] static bool processHasKeyboardFocus(qint32 pid);
};

/// The process's desktop.
[[nodiscard]] InsertPlatform &desktopInsertPlatform();
