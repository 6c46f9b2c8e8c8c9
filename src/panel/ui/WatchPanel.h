// A floating web panel showing one page beside the user's work (a video player, say): above other
// windows, on every desktop, placed in the lower right of the screen and staggered from the last.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;

/// @brief One watch panel (main thread). Built and shown by `open`; `closePlayer` stops the page and
/// hides it, then tells the opener through `onClose`.
class WatchPanel : public QObject {
    Q_OBJECT

public:
    /// Builds the panel in `engine` and starts loading `url`; null when the window cannot be built.
    [[nodiscard]] static std::unique_ptr<WatchPanel> open(QQmlEngine &engine, const QUrl &url);
    ~WatchPanel() override;

    /// Called once the panel closed by its button (after the page was blanked).
    std::function<void()> onClose;
    [[nodiscard]] QUrl currentUrl() const { return m_url; }
    /// Shows another page in the same panel (its size and place stay).
    void load(const QUrl &url);
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    /// The panels placed so far in this process; the next one is staggered by it.
    [[nodiscard]] static int openCount();

public Q_SLOTS:
    /// The close button: loads "about:blank", which stops any sound or video, closes the window,
    /// then calls `onClose`.
    void closePlayer();

private:
    WatchPanel(QQuickWindow *window, const QUrl &url);
    void place();

    QPointer<QQuickWindow> m_window;
    QUrl m_url;
    bool m_closing = false;
};
