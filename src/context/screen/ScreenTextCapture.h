// Copy Text from Screen: one frozen, dimmed overlay per screen, a dragged rectangle read by text
// recognition off the main thread, the text put on the clipboard and a short message next to the
// rectangle. Nothing is kept and nothing leaves the computer.
#pragma once

#include "context/screen/ScreenTextLogic.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QRasterWindow>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

class Clock;
class QScreen;

/// @brief The overlay of one screen: the screen as it was when the mode opened, dimmed, with the
/// selection undimmed. Frameless and override-redirect; it grabs the keyboard and the pointer.
class ScreenTextOverlay : public QRasterWindow {
    Q_OBJECT
public:
    ScreenTextOverlay(QScreen *screen, QImage frame);

    /// The chosen rectangle, in the overlay's coordinates (y down).
    std::function<void(QRect)> onSelect;
    std::function<void()> onCancel;

    [[nodiscard]] bool isReading() const { return m_reading; }
    /// The drag's rectangle; empty before a drag.
    [[nodiscard]] QRect selection() const;
    [[nodiscard]] const QImage &frame() const { return m_frame; }
    [[nodiscard]] QString hint() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] QPoint clamped(QPointF point) const;
    [[nodiscard]] bool hasSelection() const;

    QImage m_frame;
    std::optional<QPoint> m_start;
    std::optional<QPoint> m_current;
    bool m_reading = false;
};

/// @brief The message next to the selection: shown for 1.8 s, then faded over 0.2 s on the clock.
/// A tool window that takes neither focus nor input.
class ScreenTextHUD : public QObject {
    Q_OBJECT
public:
    explicit ScreenTextHUD(Clock &clock);
    ~ScreenTextHUD() override;

    void show(const QString &title, const std::optional<QString> &detail, QScreen *screen, const QRect &globalSelection);
    void dismiss();
    /// The window now showing; none when hidden.
    [[nodiscard]] QWindow *window() const;
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] std::optional<QString> detail() const { return m_detail; }

private:
    QCoro::Task<void> dismissLater(std::stop_token stop);

    Clock &m_clock;
    std::unique_ptr<QRasterWindow> m_window;
    QString m_title;
    std::optional<QString> m_detail;
    std::unique_ptr<std::stop_source> m_dismissal;
};

/// @brief The controller: starts and cancels the mode, reads the chosen region and delivers its
/// text. Main thread.
class ScreenTextCapture : public QObject {
    Q_OBJECT
public:
    struct Ports {
        /// The screen as it shows now, at its device pixels.
        std::function<QImage(QScreen *)> grab;
        /// The recognised lines of an image; runs on a worker thread; throws on failure.
        std::function<QList<ScreenTextLogic::Line>(const QImage &)> recognize;
        /// Screen capture is allowed.
        std::function<bool()> captureAllowed;
        /// Plays the "copied" sound; failures are ignored.
        std::function<void()> playSound;
        /// Whether the sound is on (missing or not a bool: on).
        std::function<bool()> soundEnabled;
        /// Told when capture is not allowed.
        std::function<void()> captureDenied;
        Clock *clock = nullptr;
    };

    explicit ScreenTextCapture(Ports ports, QObject *parent = nullptr);
    ~ScreenTextCapture() override;

    /// Over the desktop's screens, the text recogniser and the system clock.
    [[nodiscard]] static ScreenTextCapture &shared();

    /// Opens the mode, or closes it when it is showing.
    void toggle();
    void closeOverlays();
    [[nodiscard]] QList<ScreenTextOverlay *> overlays() const;
    [[nodiscard]] ScreenTextHUD &hud() { return m_hud; }

    /// The region's text in reading order (possibly empty): `frame` cropped to `selection` (in
    /// points of a screen whose frame is `frame`), scaled to the capture size, recognised off the
    /// main thread. Throws when recognition fails.
    QCoro::Task<QString> readText(QImage frame, QRect selection, QSize screenSize, double scale);

    /// One recognition of a blank 64 by 32 image 10 seconds after launch, on the thread captures
    /// recognise on, so the first capture finds the recogniser loaded. `recognize` defaults to
    /// the text recogniser; failures are ignored. Stopping `stop` during the wait (the app quits)
    /// ends it without warming up.
    static QCoro::Task<void> warmUpRecognizer(
        Clock &clock, std::function<void(const QImage &)> recognize = nullptr, std::stop_token stop = {});

Q_SIGNALS:
    /// A capture ended: its text (empty when nothing was found or reading failed).
    void captureEnded(const QString &text);

private:
    void captureRegion(QPointer<QScreen> screen, QImage frame, QRect selection);
    QCoro::Task<void> complete(QPointer<QScreen> screen, QImage frame, QRect selection);
    void deliver(const QString &text, QScreen *screen, const QRect &globalSelection);
    void announce();

    Ports m_ports;
    ScreenTextHUD m_hud;
    QList<ScreenTextOverlay *> m_overlays;
};

namespace ScreenTextSound {
/// The freedesktop "complete" event through the desktop's sound theme; failure is silent.
void playComplete();
} // namespace ScreenTextSound
