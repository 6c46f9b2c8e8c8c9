#include "platform/x11/X11ScreenPlatform.h"

#include "platform/accessibility/AtspiElement.h"
#include "platform/ocr/TesseractRecognizer.h"
#include "platform/permissions/PermissionProbes.h"
#include "platform/x11/ApplicationIcon.h"
#include "platform/x11/X11WindowList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace {

QString processName(qint32 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

qint32 X11ScreenPlatform::ownPid() const
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

std::optional<QList<ScreenWindow>> X11ScreenPlatform::windowList()
{
    const auto clients = X11WindowList::clients();
    if (!clients)
        return std::nullopt;
    QList<ScreenWindow> windows;
    windows.reserve(clients->size());
    for (const auto &client : *clients)
        windows.append(client.window);
    return windows;
}

std::optional<RunningApplication> X11ScreenPlatform::runningApplication(qint32 pid)
{
    if (pid <= 0 || !QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
        return std::nullopt;
    RunningApplication application;
    application.pid = pid;
    if (const auto clients = X11WindowList::clients()) {
        for (const auto &client : *clients) {
            if (client.window.ownerPid != pid)
                continue;
            if (application.identifier.isEmpty()) {
                application.identifier = client.className.toLower();
                application.localizedName = client.className;
            }
            application.isRegular = application.isRegular || client.isNormal;
        }
    }
    if (application.localizedName.isEmpty())
        application.localizedName = processName(pid);
    return application;
}

std::optional<RunningApplication> X11ScreenPlatform::activeApplication()
{
    const auto active = X11WindowList::activeWindow();
    const auto clients = X11WindowList::clients();
    if (!active || !clients)
        return std::nullopt;
    for (const auto &client : *clients) {
        if (client.window.windowID == *active && client.window.ownerPid)
            return runningApplication(*client.window.ownerPid);
    }
    return std::nullopt;
}

std::optional<RunningApplication> X11ScreenPlatform::applicationOfWindow(quint32 window)
{
    const auto client = X11WindowList::client(window);
    if (!client || !client->window.ownerPid)
        return std::nullopt;
    RunningApplication application;
    application.pid = *client->window.ownerPid;
    application.identifier = client->className.toLower();
    application.localizedName = client->className.isEmpty() ? processName(application.pid) : client->className;
    application.isRegular = client->isNormal;
    return application;
}

std::optional<QImage> X11ScreenPlatform::applicationIcon(const ScreenWindow &window)
{
    if (!window.ownerPid)
        return std::nullopt;
    if (auto own
        = ApplicationIcon::fromNetWmIcon(X11WindowList::netWmIcon(window.windowID), ApplicationIcon::preferredSize))
        return own;
    const auto client = X11WindowList::client(window.windowID);
    if (!client)
        return std::nullopt;
    // Finding an entry may read every desktop file; each class is looked up once.
    static QHash<QString, std::optional<QString>> iconNames;
    const QString key = client->className + u'\n' + client->instanceName;
    auto found = iconNames.find(key);
    if (found == iconNames.end())
        found = iconNames.insert(key,
            ApplicationIcon::desktopEntryIcon(
                client->className, client->instanceName, ApplicationIcon::applicationDirectories()));
    if (!*found)
        return std::nullopt;
    return ApplicationIcon::iconImage(**found, ApplicationIcon::preferredSize);
}

std::optional<double> X11ScreenPlatform::mainScreenScale()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->devicePixelRatio();
}

bool X11ScreenPlatform::screenCaptureGranted()
{
    // Any X11 client may read the screen's pixels, but under Wayland other windows capture black.
    return PermissionProbes::forThisProcess().screenCapture();
}

bool X11ScreenPlatform::accessibilityTrusted()
{
    // A reachable bus is not enough: with the desktop's accessibility switched off, applications
    // expose nothing on it.
    return PermissionProbes::forThisProcess().accessibility();
}

AccessibleElementPtr X11ScreenPlatform::applicationElement(qint32 pid, int timeoutMs)
{
    return Atspi::application(pid, timeoutMs);
}

QList<ScreenDisplay> X11ScreenPlatform::displays()
{
    const auto size = X11WindowList::rootSize();
    if (!size)
        throw ScreenCaptureError(QStringLiteral("The display cannot be reached."));
    return { ScreenDisplay { 0, size->width(), size->height() } };
}

QImage X11ScreenPlatform::screenshot(const CaptureFilter &filter, int width, int height)
{
    std::optional<QRect> area;
    if (filter.kind == CaptureFilter::Kind::display) {
        if (const auto size = X11WindowList::rootSize())
            area = QRect(QPoint(0, 0), *size);
    } else {
        area = X11WindowList::frameOf(filter.id);
    }
    if (!area)
        throw ScreenCaptureError(QStringLiteral("The window to capture is gone."));
    const QImage pixels = X11WindowList::grabRoot(*area);
    if (pixels.isNull())
        throw ScreenCaptureError(QStringLiteral("The screenshot could not be taken."));
    // No size asked: the pixels as they are.
    if ((pixels.width() == width && pixels.height() == height) || width <= 0 || height <= 0)
        return pixels;
    return pixels.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QList<RecognizedLine> X11ScreenPlatform::recognizeText(
    const QImage &image, RecognitionLevel level, std::stop_token token)
{
    return TesseractRecognizer::recognize(image, level, std::move(token));
}

X11ScreenPlatform &desktopScreenPlatform()
{
    static X11ScreenPlatform platform;
    return platform;
}
