/*
 * Builds a window from QML, places it, shows it and drives its page through properties set by
 * name. The panel owns the window but holds it in a QPointer, so its methods still work if the
 * window goes first. A process-wide counter staggers each new panel.
 */
#include "panel/ui/WatchPanel.h"

#include "panel/rows/WatchPanelLayout.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/x11/PanelWindowHints.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWatchPanel, "tamsorvell.pravel.WatchPanel")

namespace {

int watchPanelOpenCount = 0;

} // namespace

int WatchPanel::openCount()
{
    return watchPanelOpenCount;
}

std::unique_ptr<WatchPanel> WatchPanel::open(QQmlEngine &engine, const QUrl &url)
{
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"WatchPanelWindow.qml"_s));
    auto *window = qobject_cast<QQuickWindow *>(component.createWithInitialProperties({}));
    if (!window) {
        qCWarning(lcWatchPanel, "The watch panel could not be built: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    // Keeps the QML engine from collecting the window; the destructor deletes it instead.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    std::unique_ptr<WatchPanel> panel(new WatchPanel(window, url));
    // Set before pageUrl, so the agent is in place when the first page is requested.
    window->setProperty("userAgent", WatchPanelLayout::userAgent(window->property("engineUserAgent").toString()));
    panel->place();
    PanelWindowHints::apply(window);
    window->show();
    window->setProperty("pageUrl", url);
    return panel;
}

WatchPanel::WatchPanel(QQuickWindow *window, const QUrl &url)
    : m_window(window)
    , m_url(url)
{
    // Connected by name because closeRequested is looked up on the QML object at run time.
    connect(window, SIGNAL(closeRequested()), this, SLOT(closePlayer()));
}

WatchPanel::~WatchPanel()
{
    delete m_window.data();
}

void WatchPanel::place()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Qt's frames grow downwards from the top of the virtual desktop; the layout's grow upwards.
    const QRect available = screen ? screen->availableGeometry() : WatchPanelLayout::fallbackFrame.toRect();
    const double desktopHeight = screen ? screen->virtualGeometry().bottom() + 1 : available.height();
    // With a desktop 1080 high and an available area from 0 to 1040, the flipped bottom edge is
    // 1080 - 1040 = 40.
    const QRectF frame(available.x(), desktopHeight - (available.y() + available.height()), available.width(),
        available.height());
    const QSizeF size = WatchPanelLayout::size(frame);
    // The first panel gets 0. Closing one does not lower the count.
    const QPointF origin = WatchPanelLayout::origin(frame, size, watchPanelOpenCount++);
    const QPointF topLeft = WatchPanelLayout::topLeft(origin, size, desktopHeight);
    m_window->setMinimumSize(WatchPanelLayout::minimumSize(size).toSize());
    m_window->setGeometry(QRect(topLeft.toPoint(), size.toSize()));
}

void WatchPanel::load(const QUrl &url)
{
    m_url = url;
    if (m_window)
        m_window->setProperty("pageUrl", url);
}

void WatchPanel::closePlayer()
{
    // A repeated close request ends here, so onClose runs at most once.
    if (m_closing)
        return;
    m_closing = true;
    if (m_window) {
        QMetaObject::invokeMethod(m_window, "loadPage", Q_ARG(QVariant, QVariant(QUrl(u"about:blank"_s))));
        m_window->close();
    }
    if (onClose)
        onClose();
}
