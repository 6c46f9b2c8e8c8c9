/*
 * Turns a rectangle dragged over a frozen picture of the screen into text on the clipboard.
 * toggle() grabs every screen, lays an overlay on each and gives one of them the keyboard and
 * pointer. A finished drag goes through onSelect to captureRegion(), then complete(), which awaits
 * readText() and passes the result to deliver() for the clipboard, the sound and the HUD.
 * Recognition runs on one worker thread, while windows and signals stay with the caller's side of
 * the await. Running tasks sit in a process-wide set rather than in the objects that start them,
 * so complete() and the HUD's timer check a QPointer after suspending.
 */
#include "context/screen/ScreenTextCapture.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/async/RunningTasks.h"
#include "base/async/TaskHandle.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/Graphemes.h"
#include "platform/capture/ScreenPlatform.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThreadPool>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>

#include <QCoroFuture>

#include <chrono>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcScreenText, "tamsorvell.pravel.ScreenText")

namespace {

constexpr auto hudShown = std::chrono::milliseconds(1800);
constexpr auto hudFade = std::chrono::milliseconds(200);
// The fade takes 200 / 4 = 50 ms a step, with opacities 0.75, 0.5, 0.25 and 0.
constexpr int hudFadeSteps = 4;
constexpr int hudMaxWidth = 340;

QFont hintFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

/// The HUD's window: a rounded plate with the title and the detail on one line each.
class HudWindow final : public QRasterWindow {
public:
    HudWindow(QString title, std::optional<QString> detail)
        : m_title(std::move(title))
        , m_detail(std::move(detail))
    {
        // The title is what assistive technology reads out with the alert.
        setTitle(m_title);
        // The message must not take focus or clicks from the application the user is working in,
        // and bypassing the window manager leaves its position to show().
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
        QFont titleFont = QGuiApplication::font();
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::DemiBold);
        m_titleFont = titleFont;
        m_detailFont = QGuiApplication::font();
        m_detailFont.setPixelSize(12);
        const int textWidth = std::max(QFontMetrics(m_titleFont).horizontalAdvance(m_title),
            m_detail ? QFontMetrics(m_detailFont).horizontalAdvance(*m_detail) : 0);
        // The 20 is 10 above and 10 below the text, and the 2 separates the two lines;
        // paintEvent() repeats these offsets, so change them together. With a 16 high title and a
        // 15 high detail the plate is 20 + 16 + 2 + 15 = 53.
        const int height = 20 + QFontMetrics(m_titleFont).height()
            + (m_detail ? 2 + QFontMetrics(m_detailFont).height() : 0);
        // The 28 is a 14 margin on each side. Text 400 wide would need 428, is held to 340, and is
        // then elided to 312 when painted.
        resize(std::min(hudMaxWidth, textWidth + 28), height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(40, 40, 44));
        QPainterPath plate;
        plate.addRoundedRect(QRectF(QPoint(0, 0), QSizeF(size())), 12, 12);
        painter.fillPath(plate, QColor(40, 40, 44));
        painter.setPen(Qt::white);
        painter.setFont(m_titleFont);
        const QFontMetrics titleMetrics(m_titleFont);
        const int textWidth = width() - 28;
        painter.drawText(QPoint(14, 10 + titleMetrics.ascent()), titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
        if (m_detail) {
            painter.setFont(m_detailFont);
            painter.setPen(QColor(200, 200, 205));
            const QFontMetrics detailMetrics(m_detailFont);
            QString line = *m_detail;
            // The detail is the start of the copied text and may span several rows; it is drawn as
            // one line, so row breaks become spaces.
            line.replace(u'\n', u' ');
            painter.drawText(QPoint(14, 12 + titleMetrics.height() + detailMetrics.ascent()),
                detailMetrics.elidedText(line, Qt::ElideRight, textWidth));
        }
    }

private:
    QString m_title;
    std::optional<QString> m_detail;
    QFont m_titleFont;
    QFont m_detailFont;
};

/// The rectangle flipped into y-up coordinates against the line y = 0, and back.
QRectF flipped(const QRectF &rect)
{
    // The y-down rectangle's lower edge becomes the y-up origin: y 100 with height 50 gives y
    // -150, and flipping again gives -(-150 + 50) = 100. Because the function is its own inverse,
    // show() uses it both to enter and to leave the coordinates of ScreenTextLogic.
    return QRectF(rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height());
}

// Shared by the HUD's timers and the region reads. A task tracked here can still be running after
// the object that started it is gone.
RunningTasks &captureTasks()
{
    static RunningTasks tasks;
    return tasks;
}

} // namespace

// The overlay.

ScreenTextOverlay::ScreenTextOverlay(QScreen *screen, QImage frame)
    : m_frame(std::move(frame))
{
    setScreen(screen);
    // Without a window manager in between, nothing shifts or decorates the overlay, so it can
    // cover the whole screen geometry set below.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setGeometry(screen->geometry());
    setCursor(Qt::CrossCursor);
}

// Taking minimum and absolute difference makes the drag's direction irrelevant: a press at (300,
// 200) and a release at (100, 120) give origin (100, 120) and size 200 by 80.
QRect ScreenTextOverlay::selection() const
{
    if (!m_start || !m_current)
        return {};
    return QRect(QPoint(std::min(m_start->x(), m_current->x()), std::min(m_start->y(), m_current->y())),
        QSize(std::abs(m_start->x() - m_current->x()), std::abs(m_start->y() - m_current->y())));
}

// Both sides must reach the minimum, so a flat drag of 200 by 3 does not count and its release
// cancels the mode.
bool ScreenTextOverlay::hasSelection() const
{
    const QRect chosen = selection();
    return m_start && m_current && chosen.width() >= ScreenTextLogic::minimumSelection
        && chosen.height() >= ScreenTextLogic::minimumSelection;
}

// Once the rectangle is large enough the hint goes away, so that it does not cover the text being
// chosen. It returns with the reading message after the release.
QString ScreenTextOverlay::hint() const
{
    if (hasSelection())
        return m_reading ? u"Reading text…"_s : QString();
    return u"Drag over text to copy it  ·  Esc to cancel"_s;
}

// The upper bounds are width() and height() themselves, not one less, because selection() takes
// differences: only then can a drag reach the full width. On a 1920 wide overlay, x -5.2 becomes 0
// and x 1925 becomes 1920.
QPoint ScreenTextOverlay::clamped(QPointF point) const
{
    return QPoint(std::clamp(int(std::lround(point.x())), 0, width()),
        std::clamp(int(std::lround(point.y())), 0, height()));
}

void ScreenTextOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The frame is in device pixels and is scaled to the window's logical size. When the grab
    // failed it is null and only the dimming is drawn.
    if (!m_frame.isNull())
        painter.drawImage(QRect(QPoint(0, 0), size()), m_frame);
    const QRect chosen = selection();
    const bool shown = hasSelection();
    QPainterPath dimmed;
    dimmed.addRect(QRectF(QPoint(0, 0), QSizeF(size())));
    if (shown) {
        QPainterPath hole;
        hole.addRect(QRectF(chosen));
        dimmed = dimmed.subtracted(hole);
    }
    painter.fillPath(dimmed, QColor(0, 0, 0, 64));
    if (shown) {
        painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
        // Moving the outline half a unit outwards keeps the 1 wide pen off the selected area.
        painter.drawRect(QRectF(chosen).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    const QString text = hint();
    if (text.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(hintFont());
    const QFontMetrics metrics(hintFont());
    const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
    // The pill's lower edge 96 points below the top of the screen.
    const QRectF pill((width() - textSize.width()) / 2.0 - 14, 96 - (textSize.height() + 14), textSize.width() + 28,
        textSize.height() + 14);
    QPainterPath rounded;
    rounded.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(rounded, QColor(0, 0, 0, 153));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(pill.x() + 14, pill.y() + 7 + metrics.ascent()), text);
}

void ScreenTextOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (onCancel)
            onCancel();
        return;
    }
    // After a selection has been handed over, the rectangle is fixed: press, move and release are
    // ignored while reading, so onSelect runs once per overlay.
    if (m_reading || event->button() != Qt::LeftButton)
        return;
    requestActivate();
    m_start = m_current = clamped(event->position());
    update();
}

void ScreenTextOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (m_reading || !m_start)
        return;
    m_current = clamped(event->position());
    update();
}

void ScreenTextOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_reading || event->button() != Qt::LeftButton || !m_start || !m_current)
        return;
    // The release position counts too, since the last move event may lie short of it.
    m_current = clamped(event->position());
    if (hasSelection()) {
        // Set before onSelect is called, so the state is already locked when the controller takes
        // over.
        m_reading = true;
        update();
        if (onSelect)
            onSelect(selection());
    } else if (onCancel) {
        // A plain click, or a drag below the minimum, leaves the mode.
        onCancel();
    }
}

void ScreenTextOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    QRasterWindow::keyPressEvent(event);
}

// The HUD.

ScreenTextHUD::ScreenTextHUD(Clock &clock)
    : m_clock(clock)
{
}

// The timer's task is not owned by the HUD, so its wait is asked to end here; the QPointer in
// dismissLater() covers a task that resumes afterwards.
ScreenTextHUD::~ScreenTextHUD()
{
    if (m_dismissal)
        m_dismissal->request_stop();
}

QWindow *ScreenTextHUD::window() const
{
    return m_window && m_window->isVisible() ? m_window.get() : nullptr;
}

void ScreenTextHUD::show(const QString &title, const std::optional<QString> &detail, QScreen *screen,
    const QRect &globalSelection)
{
    // Ends the previous message's timer and drops its window first, so one message and one timer
    // exist at a time.
    dismiss();
    m_title = title;
    m_detail = detail;
    m_window = std::make_unique<HudWindow>(title, detail);
    // With no screen, for instance one unplugged during the reading, the message is still shown
    // but not placed next to the selection.
    if (screen) {
        m_window->setScreen(screen);
        const QPointF origin = ScreenTextLogic::hudOrigin(
            flipped(globalSelection), QSizeF(m_window->size()), flipped(screen->availableGeometry()));
        const QRectF placed = flipped(QRectF(origin, QSizeF(m_window->size())));
        m_window->setPosition(placed.topLeft().toPoint());
    }
    m_window->setOpacity(1);
    m_window->show();
    m_dismissal = std::make_unique<std::stop_source>();
    // The lambda only calls the coroutine and is not one itself, so the stop token travels as a
    // parameter into the coroutine's own frame instead of staying in the closure.
    captureTasks().track(TaskHandle::start(
        [this, stop = m_dismissal->get_token()](std::stop_token) { return dismissLater(stop); }));
}

QCoro::Task<void> ScreenTextHUD::dismissLater(std::stop_token stop)
{
    QPointer<ScreenTextHUD> self(this);
    // Taken before the first wait, because m_clock could not be read through a destroyed HUD
    // afterwards.
    Clock &clock = m_clock;
    QWindow *shown = m_window.get();
    try {
        auto waiting = clock.sleep(hudShown, stop);
        co_await waiting;
        for (int step = 1; step <= hudFadeSteps; ++step) {
            auto fading = clock.sleep(hudFade / hudFadeSteps, stop);
            co_await fading;
            // Either the HUD is gone or a later show() or dismiss() has replaced the window; the
            // raw pointer is used only while it still matches the owned one.
            if (!self || self->m_window.get() != shown)
                co_return;
            shown->setOpacity(1.0 - double(step) / hudFadeSteps);
        }
    } catch (...) {
        // An interrupted wait leaves the window alone, as whoever stopped it has taken charge of
        // the window.
        co_return;
    }
    if (self && self->m_window.get() == shown)
        self->m_window.reset();
}

// Clears the window and the timer but keeps m_title and m_detail, so title() and detail() still
// report the last message.
void ScreenTextHUD::dismiss()
{
    if (m_dismissal)
        m_dismissal->request_stop();
    m_dismissal.reset();
    m_window.reset();
}

// The controller.

ScreenTextCapture::ScreenTextCapture(Ports ports, QObject *parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_hud(m_ports.clock ? *m_ports.clock : systemClock())
{
}

ScreenTextCapture::~ScreenTextCapture()
{
    closeOverlays();
}

ScreenTextCapture &ScreenTextCapture::shared()
{
    // Held by a pointer that is not deleted, so the controller lasts until the process ends and
    // its destructor does not run during static destruction.
    static ScreenTextCapture *capture = [] {
        Ports ports;
        ports.grab = [](QScreen *screen) -> QImage {
            // The whole root window, cut to the screen, before any overlay maps.
            X11ScreenPlatform &platform = desktopScreenPlatform();
            QImage root;
            try {
                root = platform.screenshot({ CaptureFilter::Kind::display, 0 }, 0, 0);
            } catch (const std::exception &) {
                // A null image does not stop the mode from opening. The failure surfaces in
                // readText(), which throws on a null frame, and complete() then reports it.
                return {};
            }
            const double dpr = screen->devicePixelRatio();
            const QRect geometry = screen->geometry();
            // Logical geometry becomes root pixels: a screen at (1440, 0) of 1440 by 900 with
            // ratio 2 is cut out at (2880, 0) as 2880 by 1800.
            return root.copy(QRect(geometry.topLeft() * dpr, geometry.size() * dpr));
        };
        ports.recognize = [](const QImage &image) {
            QList<ScreenTextLogic::Line> lines;
            for (const RecognizedLine &line : TesseractRecognizer::recognize(image, RecognitionLevel::accurate, {}))
                lines.append({ line.text, line.box });
            return lines;
        };
        ports.captureAllowed = [] { return desktopScreenPlatform().screenCaptureGranted(); };
        ports.playSound = &ScreenTextSound::playComplete;
        ports.soundEnabled = [] {
            const QVariant stored = Settings::shared().storedValue(SettingsKeys::screenTextSoundEnabled.name);
            // Only a stored bool of false turns the sound off.
            return stored.typeId() != QMetaType::Bool || stored.toBool();
        };
        ports.captureDenied = [] { EventBus::shared().post(EventNames::screenCapturePermissionDenied); };
        ports.clock = &systemClock();
        return new ScreenTextCapture(std::move(ports));
    }();
    return *capture;
}

QList<ScreenTextOverlay *> ScreenTextCapture::overlays() const
{
    return m_overlays;
}

void ScreenTextCapture::toggle()
{
    if (!m_overlays.isEmpty()) {
        closeOverlays();
        return;
    }
    // A port left empty counts as permission granted.
    if (m_ports.captureAllowed && !m_ports.captureAllowed()) {
        if (m_ports.captureDenied)
            m_ports.captureDenied();
        return;
    }
    // The old message has to go before the grab, or it could be part of the frozen picture.
    m_hud.dismiss();
    // Every screen is grabbed before any overlay maps, so overlays never reach the image.
    QList<std::pair<QScreen *, QImage>> frames;
    for (QScreen *screen : QGuiApplication::screens())
        frames.append({ screen, m_ports.grab ? m_ports.grab(screen) : QImage() });
    QPointer<ScreenTextCapture> self(this);
    for (const auto &[screen, frame] : frames) {
        auto *overlay = new ScreenTextOverlay(screen, frame);
        QPointer<QScreen> held(screen);
        // The screen is held weakly because it can be unplugged while the overlay is up. The frame
        // is a QImage, whose copies share their pixels, so capturing it costs little.
        overlay->onSelect = [self, held, frame](QRect selection) {
            if (self && held)
                self->captureRegion(held, frame, selection);
        };
        overlay->onCancel = [self] {
            if (self)
                self->closeOverlays();
        };
        m_overlays.append(overlay);
    }
    for (ScreenTextOverlay *overlay : std::as_const(m_overlays))
        overlay->show();
    // Keyboard and pointer can be grabbed by one window only: the overlay under the pointer, or
    // the first one if none contains it. The grabs are needed because the window manager gives no
    // focus to windows that bypass it.
    ScreenTextOverlay *key = m_overlays.isEmpty() ? nullptr : m_overlays.first();
    for (ScreenTextOverlay *overlay : std::as_const(m_overlays)) {
        if (overlay->geometry().contains(QCursor::pos())) {
            key = overlay;
            break;
        }
    }
    if (key) {
        key->requestActivate();
        key->setKeyboardGrabEnabled(true);
        key->setMouseGrabEnabled(true);
    }
}

void ScreenTextCapture::closeOverlays()
{
    // The list is emptied before the windows are touched, so a nested call finds nothing to close.
    // Deletion is deferred since this often runs inside an overlay's own event handler, through
    // onCancel.
    const QList<ScreenTextOverlay *> closing = std::exchange(m_overlays, {});
    for (ScreenTextOverlay *overlay : closing) {
        overlay->setKeyboardGrabEnabled(false);
        overlay->setMouseGrabEnabled(false);
        overlay->hide();
        // The frozen frame goes with the window.
        overlay->deleteLater();
    }
}

void ScreenTextCapture::captureRegion(QPointer<QScreen> screen, QImage frame, QRect selection)
{
    QPointer<ScreenTextCapture> self(this);
    captureTasks().track(TaskHandle::start([self, screen, frame, selection](std::stop_token) -> QCoro::Task<void> {
        // The controller may be gone by the time the task starts; an empty coroutine then
        // satisfies the return type.
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->complete(screen, frame, selection);
    }));
}

namespace {

// One long-lived thread for every recognition, so the recogniser it loads once stays loaded.
QThreadPool &recognitionThread()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        // One thread also makes recognitions queue: a capture begun during the warm-up waits for
        // it to finish.
        made->setMaxThreadCount(1);
        // A negative timeout keeps the idle thread alive; otherwise the pool would end it after a
        // while.
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

} // namespace

QCoro::Task<void> ScreenTextCapture::warmUpRecognizer(
    Clock &clock, std::function<void(const QImage &)> recognize, std::stop_token stop)
{
    try {
        co_await clock.sleep(std::chrono::seconds(10), stop);
    } catch (...) {
        // A wait cut short by its clock warms up all the same; one the app stopped does not.
        if (stop.stop_requested())
            co_return;
    }
    if (!recognize)
        recognize = [](const QImage &image) { (void)TesseractRecognizer::recognize(image, RecognitionLevel::accurate, {}); };
    auto work = QtConcurrent::run(&recognitionThread(), [recognize] {
        QImage blank(64, 32, QImage::Format_Grayscale8);
        if (blank.isNull())
            return;
        blank.fill(Qt::white);
        QElapsedTimer timer;
        timer.start();
        try {
            recognize(blank);
        } catch (...) {
            // Only the warm-up is lost.
        }
        qCInfo(lcScreenText, "Screen text recognizer ready in %lld ms.", static_cast<long long>(timer.elapsed()));
    });
    co_await work;
}

QCoro::Task<QString> ScreenTextCapture::readText(QImage frame, QRect selection, QSize screenSize, double scale)
{
    const QSize pixels = ScreenTextLogic::captureSize(QSizeF(selection.size()), scale);
    // Copied here so that the worker does not reach into the controller, which may be destroyed
    // meanwhile.
    auto recognize = m_ports.recognize;
    auto work = QtConcurrent::run(&recognitionThread(), [frame, selection, screenSize, pixels, recognize]() -> QString {
        if (frame.isNull() || screenSize.isEmpty())
            throw std::runtime_error("The screen could not be captured.");
        // The factors come from the frame itself, not from the scale. A 2880 by 1800 frame of a
        // 1440 by 900 screen gives 2, so a selection at (100, 50) of 200 by 40 is cut at (200,
        // 100) as 400 by 80. With factor 1 and scale 1 the cut is 200 by 40 and is then enlarged
        // to 400 by 80.
        const double fx = double(frame.width()) / screenSize.width();
        const double fy = double(frame.height()) / screenSize.height();
        const QRect source(QPoint(int(std::lround(selection.x() * fx)), int(std::lround(selection.y() * fy))),
            QSize(std::max(1, int(std::lround(selection.width() * fx))),
                std::max(1, int(std::lround(selection.height() * fy)))));
        const QImage region
            = frame.copy(source).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return ScreenTextLogic::orderedText(recognize ? recognize(region) : QList<ScreenTextLogic::Line> {});
    });
    co_return co_await work;
}

QCoro::Task<void> ScreenTextCapture::complete(QPointer<QScreen> screen, QImage frame, QRect selection)
{
    QPointer<ScreenTextCapture> self(this);
    // Everything needed from the screen is read before the await, as the screen may disappear
    // during the reading.
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    // Overlay coordinates start at the screen's corner: (100, 50) on a screen at (1920, 0) is
    // (2020, 50) on the desktop.
    const QRect global = screen ? selection.translated(screen->geometry().topLeft()) : selection;
    QString text;
    bool failed = false;
    try {
        auto reading = readText(frame, selection, screenSize, scale);
        text = co_await reading;
    } catch (const std::exception &error) {
        failed = true;
        qCWarning(lcScreenText, "Screen text capture failed: %s", error.what());
    }
    if (!self)
        co_return;
    self->closeOverlays();
    if (failed) {
        // A failure is shown as a reading error only while capture is still allowed; if permission
        // has been withdrawn, the denied port is told instead. Either way captureEnded reports an
        // empty text.
        if (!self->m_ports.captureAllowed || self->m_ports.captureAllowed())
            self->m_hud.show(u"Couldn't read the screen"_s, std::nullopt, screen, global);
        else if (self->m_ports.captureDenied)
            self->m_ports.captureDenied();
        Q_EMIT self->captureEnded(QString());
        co_return;
    }
    self->deliver(text, screen, global);
}

void ScreenTextCapture::deliver(const QString &text, QScreen *screen, const QRect &globalSelection)
{
    // Returns before the clipboard is touched, so an empty result leaves the user's earlier
    // contents in place.
    if (text.isEmpty()) {
        m_hud.show(u"No text found"_s, u"Try a larger area."_s, screen, globalSelection);
        announce();
        Q_EMIT captureEnded(text);
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    if (m_ports.playSound && (!m_ports.soundEnabled || m_ports.soundEnabled()))
        m_ports.playSound();
    const QString title = u"Copied "_s + ScreenTextLogic::summary(text);
    // first() counts UTF-16 units while the limit is in characters, so the offset is worked out by
    // Graphemes rather than passing 80 directly.
    m_hud.show(title, text.first(Graphemes::offsetAfter(text, ScreenTextLogic::detailCharacters)), screen, globalSelection);
    announce();
    // The count only: the copied text never reaches the log.
    qCInfo(lcScreenText, "Screen text copied: %ld characters.", long(Graphemes::count(text)));
    Q_EMIT captureEnded(text);
}

void ScreenTextCapture::announce()
{
    QWindow *target = m_hud.window();
    // Nothing is announced unless the message window is visible.
    if (!target)
        return;
    // The HUD window's title is what is read out.
    QAccessibleEvent alert(target, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
