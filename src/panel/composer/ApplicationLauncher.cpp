/*
 * Opens an application by first looking for a window of its class and launching its desktop entry
 * when none is found. The desktop calls sit behind three replaceable functions, so the decision in
 * open() does not depend on X11. An empty window function skips the lookup, and an empty launch
 * function counts as a failure.
 */
#include "panel/composer/ApplicationLauncher.h"

#include "panel/composer/DesktopEntries.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowList.h"

#include <QFileInfo>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcAppLauncher, "tamsorvell.pravel.Applications")
}

namespace ApplicationLauncher {

Platform Platform::desktop()
{
    Platform platform;
    platform.windowOf = [](const QString &wmClass) -> std::optional<quint32> {
        // An empty class is refused here, since it would otherwise equal the class of a window
        // that reports none.
        const auto clients = X11WindowList::clients();
        if (!clients || wmClass.isEmpty())
            return std::nullopt;
        for (const X11ClientWindow &client : *clients) {
            if (!client.isNormal)
                continue;
            // Either half of WM_CLASS may match, so "firefox" finds a window with instance
            // "Navigator" and class "Firefox". The first normal window in list order wins.
            if (client.className.compare(wmClass, Qt::CaseInsensitive) == 0
                || client.instanceName.compare(wmClass, Qt::CaseInsensitive) == 0)
                return client.window.windowID;
        }
        return std::nullopt;
    };
    platform.activate = [](quint32 window) {
        X11Connection *c = X11Connection::shared();
        if (!c || !c->ewmhReady)
            return;
        const xcb_window_t current = X11WindowList::activeWindow().value_or(XCB_NONE);
        // The connection is shared, so the lock is held across both the request and its flush.
        const QMutexLocker lock(&c->mutex);
        // A request made on the user's behalf, which window managers honour.
        xcb_ewmh_request_change_active_window(
            &c->ewmh, c->screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, current);
        // XCB buffers requests; without the flush this one could wait until something else is
        // sent.
        xcb_flush(c->connection);
    };
    platform.launch = [](const QString &path) { return DesktopEntries::launch(path); };
    return platform;
}

QString windowClass(const InstalledApplicationIndex::Application &application)
{
    if (!application.startupWMClass.isEmpty())
        return application.startupWMClass;
    // With no identifier, the path "/usr/share/applications/org.gnome.Maps.desktop" gives the file
    // name, and chopping the 8 characters of ".desktop" leaves "org.gnome.Maps".
    QString id = application.bundleIdentifier.value_or(QFileInfo(application.path()).fileName());
    if (id.endsWith(u".desktop"_s))
        id.chop(8);
    return id;
}

bool open(const InstalledApplicationIndex::Application &application, const Platform &platform)
{
    if (platform.windowOf && platform.activate) {
        if (const auto window = platform.windowOf(windowClass(application))) {
            platform.activate(*window);
            return true;
        }
    }
    // The optional carries the error, so an empty one means success.
    const std::optional<QString> error = platform.launch ? platform.launch(application.path())
                                                         : std::optional<QString>(u"No launcher."_s);
    if (!error)
        return true;
    qCWarning(lcAppLauncher, "Could not open %s: %s", qUtf8Printable(application.name), qUtf8Printable(*error));
    return false;
}

} // namespace ApplicationLauncher
