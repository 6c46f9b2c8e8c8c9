// "Add Current Page to Zuz Links": captures the browser's page off the main thread and shows the
// add-Zuz-Link window for it, or says that no page was found.
#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;
class ZuzLinkStore;

/// @brief One capture at a time; a second request while one runs is ignored. Main thread.
class ZuzLinkCaptureFlow : public QObject {
    Q_OBJECT

public:
    /// Shows a sentence to the user (title, body) when no page was found.
    using Alert = std::function<void(const QString &title, const QString &body)>;

    ZuzLinkCaptureFlow(QQmlEngine &engine, ZuzLinkStore &store, Alert alert, QObject *parent = nullptr);
    ~ZuzLinkCaptureFlow() override;

    void start();
    /// The add-Zuz-Link window while it is open.
    [[nodiscard]] QQuickView *window() const { return m_window.get(); }

    static QString noPageTitle();
    static QString noPageAdvice();

private:
    QCoro::Task<void> run();
    void showSheet(const struct CapturedPage &page);

    QQmlEngine *m_engine;
    QPointer<ZuzLinkStore> m_store;
    Alert m_alert;
    bool m_running = false;
    std::unique_ptr<QQuickView> m_window;
};
