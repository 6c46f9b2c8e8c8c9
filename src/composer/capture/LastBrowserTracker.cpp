#include "composer/capture/LastBrowserTracker.h"

#include "composer/capture/ZuzLinkCapture.h"
#include "platform/x11/X11ActivationWatcher.h"
#include "platform/x11/X11WindowList.h"

LastBrowserTracker::LastBrowserTracker() = default;
LastBrowserTracker::~LastBrowserTracker() = default;

LastBrowserTracker &LastBrowserTracker::shared()
{
    static LastBrowserTracker tracker;
    return tracker;
}

void LastBrowserTracker::start()
{
    if (m_watcher)
        return;
    const auto noteWindow = [this](quint32 window) {
        if (const std::optional<X11ClientWindow> client = X11WindowList::client(window))
            noteActivated(client->className.toLower());
    };
    if (const std::optional<quint32> active = X11WindowList::activeWindow())
        noteWindow(*active);
    m_watcher = std::make_unique<X11ActivationWatcher>();
    connect(m_watcher.get(), &X11ActivationWatcher::activeWindowChanged, this, noteWindow);
}

void LastBrowserTracker::noteActivated(const QString &windowClass)
{
    if (ZuzLinkCapture::isKnownBrowser(windowClass))
        m_last = windowClass;
}
