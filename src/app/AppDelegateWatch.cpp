#include "app/AppDelegate.h"

#include "panel/ui/WatchPanel.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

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

void AppDelegate::openWatchPanel(const QUrl &url)
{
    QList<QUrl> shown;
    for (const auto &panel : m_watchPanels)
        shown.append(panel->currentUrl());
    const WatchPanelChoice choice = chooseWatchPanel(shown, url);
    switch (choice.kind) {
    case WatchPanelChoice::Kind::refuse: return;
    case WatchPanelChoice::Kind::raise:
        if (QQuickWindow *window = m_watchPanels.at(size_t(choice.index))->window()) {
            window->raise();
            window->requestActivate();
        }
        return;
    case WatchPanelChoice::Kind::reuseOldest: {
        // The oldest panel shows the page and becomes the newest.
        std::unique_ptr<WatchPanel> panel = std::move(m_watchPanels.front());
        m_watchPanels.erase(m_watchPanels.begin());
        panel->load(url);
        m_watchPanels.push_back(std::move(panel));
        return;
    }
    case WatchPanelChoice::Kind::openNew: break;
    }
    std::unique_ptr<WatchPanel> panel = WatchPanel::open(m_engine, url);
    if (!panel)
        return;
    WatchPanel *opened = panel.get();
    panel->onClose = [this, opened] {
        // Dropped on the next turn: the close is still running inside the panel.
        QMetaObject::invokeMethod(this, [this, opened] {
            std::erase_if(m_watchPanels, [opened](const auto &held) { return held.get() == opened; });
        }, Qt::QueuedConnection);
    };
    m_watchPanels.push_back(std::move(panel));
}
