#include "app/AppDelegate.h"

using namespace Qt::StringLiterals;

AppDelegate::WatchPanelChoice AppDelegate::chooseWatchPanel(const QList<QUrl> &open, const QUrl &url)
{
    // A watch panel is a web view: other schemes (file, javascript, custom handlers) never load.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http"_L1 && scheme != "https"_L1))
        return { WatchPanelChoice::Kind::refuse, -1 };
    const qsizetype shown = open.indexOf(url);
    if (shown >= 0)
        return { WatchPanelChoice::Kind::raise, int(shown) };
    if (open.size() >= maxWatchPanels)
        return { WatchPanelChoice::Kind::reuseOldest, 0 };
    return { WatchPanelChoice::Kind::openNew, -1 };
}
