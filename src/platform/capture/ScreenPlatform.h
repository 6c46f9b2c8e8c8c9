// What the screen read needs of the desktop: running applications, the window list, the
// accessibility tree, screenshots and text recognition. The X11 implementation lives in
// src/platform; tests may substitute parts of it.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <exception>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

/// A running application, identified by its process.
struct RunningApplication {
    qint32 pid = 0;
    /// The name shown to the user; empty when it has none.
    QString localizedName;
    /// What identifies the application across launches: its desktop-file id or window class, in
    /// lower case (for example "google-chrome", "firefox"). Empty when unknown.
    QString identifier;
    /// An ordinary application with its own top-level windows (not a panel, dock or daemon).
    bool isRegular = false;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

/// One top-level window as the window list reports it.
struct ScreenWindow {
    quint32 windowID = 0;
    /// The owning process; absent when the window names none.
    std::optional<qint32> ownerPid;
    /// 0 for an ordinary window; higher for panels, docks, menus and notifications.
    int layer = 0;
    /// Frame in points, in screen coordinates.
    QRectF frame;
    QString title;
    /// The owning application's name; empty when unknown.
    QString ownerName;
    bool isOnScreen = true;
};

/// One display.
struct ScreenDisplay {
    quint32 displayID = 0;
    /// Size in points.
    int width = 0;
    int height = 0;
};

/// What a screenshot shows: one display with no window left out, or one window alone.
struct CaptureFilter {
    enum class Kind { display, window };
    Kind kind = Kind::window;
    quint32 id = 0;
};

/// One accessibility element of another application. Every read that fails reads as absent.
/// Implementations are used from one thread at a time.
class AccessibleElement {
public:
    virtual ~AccessibleElement();
    /// Role in the vocabulary the page read uses: "AXWebArea", "AXStaticText", "AXHeading", "AXButton"...
    [[nodiscard]] virtual std::optional<QString> role() = 0;
    /// "AXLandmarkMain", "AXLandmarkNavigation", ..., "AXSecureTextField"; absent for most elements.
    [[nodiscard]] virtual std::optional<QString> subrole() = 0;
    [[nodiscard]] virtual std::optional<QString> value() = 0;
    [[nodiscard]] virtual std::optional<QString> title() = 0;
    [[nodiscard]] virtual std::optional<QString> description() = 0;
    /// The address of a web area, as text.
    [[nodiscard]] virtual std::optional<QString> url() = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<AccessibleElement>> children() = 0;
    /// Application elements: the focused window and all windows.
    [[nodiscard]] virtual std::shared_ptr<AccessibleElement> focusedWindow() = 0;
    [[nodiscard]] virtual std::vector<std::shared_ptr<AccessibleElement>> windows() = 0;
    /// The same element always gives the same value within one walk.
    [[nodiscard]] virtual quint64 identity() = 0;
    /// Whether the element is on screen now (a background tab's document is not). A read that
    /// fails, or a platform that cannot tell, counts as showing.
    [[nodiscard]] virtual bool isShowing() { return true; }
    /// Form reads: "AXDOMIdentifier", "AXPlaceholderValue", "AXRequired" and "AXEnabled" (the last
    /// two "1" or "0"); absent when the element does not carry the attribute.
    [[nodiscard]] virtual std::optional<QString> formAttribute(const QString &) { return std::nullopt; }
    /// Position and size on the screen in pixels; empty when they cannot be read.
    [[nodiscard]] virtual QRectF frame() { return {}; }
    /// The element that labels this one; null when none does.
    [[nodiscard]] virtual std::shared_ptr<AccessibleElement> titleElement() { return nullptr; }
};

using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;

/// One recognised word, its box in normalised coordinates (0 to 1, origin bottom-left, y up).
struct RecognizedWord {
    QString text;
    QRectF box;
    float confidence = 0;

    friend bool operator==(const RecognizedWord &, const RecognizedWord &) = default;
};

/// One recognised line of text, its box in normalised coordinates (0 to 1, origin bottom-left).
struct RecognizedLine {
    QString text;
    QRectF box;
    float confidence = 0;
    /// The line's words, left to right, with their own boxes; empty when the recogniser gave none.
    QList<RecognizedWord> words;
};

/// How hard text recognition tries.
enum class RecognitionLevel { fast, accurate };

class ScreenPlatform {
public:
    virtual ~ScreenPlatform();

    [[nodiscard]] virtual qint32 ownPid() const = 0;
    /// On-screen windows without desktop elements, front to back; absent when the list cannot be read.
    [[nodiscard]] virtual std::optional<QList<ScreenWindow>> windowList() = 0;
    [[nodiscard]] virtual std::optional<RunningApplication> runningApplication(qint32 pid) = 0;
    /// The backing scale of the main screen; absent without a screen.
    [[nodiscard]] virtual std::optional<double> mainScreenScale() = 0;
    /// Whether screenshots of other windows can be taken in this session. Asks nothing of the user.
    [[nodiscard]] virtual bool screenCaptureGranted() = 0;
    /// Whether the accessibility bus is enabled and reachable.
    [[nodiscard]] virtual bool accessibilityTrusted() = 0;
    /// The application element of a process, with a per-call time-out; null when unreachable.
    /// Callable from a worker thread.
    [[nodiscard]] virtual AccessibleElementPtr applicationElement(qint32 pid, int timeoutMs) = 0;
    /// Displays and windows that can be captured. Throws when the system refuses.
    [[nodiscard]] virtual QList<ScreenDisplay> displays() = 0;
    /// A screenshot scaled to the given pixel size (a size of 0 or less: as captured), without the
    /// cursor. Throws ScreenCaptureError.
    /// Main thread.
    [[nodiscard]] virtual QImage screenshot(const CaptureFilter &filter, int width, int height) = 0;
    /// The recognised lines of an image, top to bottom. Throws CancelledError when `token` is
    /// stopped and ScreenCaptureError when recognition fails. Callable from a worker thread.
    [[nodiscard]] virtual QList<RecognizedLine> recognizeText(
        const QImage &image, RecognitionLevel level, std::stop_token token)
        = 0;
    /// The icon of the application owning a window; none when it has none. Main thread.
    [[nodiscard]] virtual std::optional<QImage> applicationIcon(const ScreenWindow &window);
};

/// A failed screenshot or text recognition; what() is the sentence to log.
class ScreenCaptureError : public std::exception {
public:
    explicit ScreenCaptureError(QString message);
    [[nodiscard]] const char *what() const noexcept override;
    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};
