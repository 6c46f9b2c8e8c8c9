// The windows the shell opens for other parts that this build has no views for yet: the floating
// watch panels that show a web page, and the picker of screens and windows to attach. The shell
// keeps their bookkeeping; the views come in through these interfaces.
#pragma once

#include <QUrl>

#include <functional>

/// @brief One floating web page over the user's work.
class WatchPanelWindow {
public:
    virtual ~WatchPanelWindow() = default;
    [[nodiscard]] virtual QUrl currentURL() const = 0;
    /// Shows another page in the same panel.
    virtual void load(const QUrl &url) = 0;
    virtual void orderFrontAndMakeKey() = 0;
    /// Kept out of screen captures where the desktop can.
    virtual void setHiddenFromCapture(bool hidden) = 0;
    virtual void close() = 0;
    /// Set by the shell: the user closed the panel.
    std::function<void()> onClose;
};

/// @brief The picker of screens and windows attached to the next message.
class ScreenPickerWindow {
public:
    virtual ~ScreenPickerWindow() = default;
    virtual void orderFrontAndMakeKey() = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    virtual void close() = 0;
    /// Set by the shell: the window went away (by its buttons or by the user).
    std::function<void()> onClose;
};
