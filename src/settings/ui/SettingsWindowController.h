// The one settings window: made on the first request, hidden on close, kept until sign-out.
#pragma once

#include "settings/ui/SettingsView.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class EventBus;
class QQmlApplicationEngine;
class Settings;

/// @brief Owns the settings window and its SettingsView.
///
/// show() makes the window on first use ("Quorvel Settings", at least 840 by 620, 1020 by 780
/// centred on the panel's target screen, then the saved frame "QuorvelSettingsWindow" when there is
/// one; dark, above other windows), moves it to the target screen when its centre lies on another
/// one, brings it to the front and runs the view's start-up work. Closing the window only hides it
/// (its frame is saved). The two settings requests of the event bus reach the view while the window
/// exists; one that arrives while it is being opened (an open request is handled a turn later) is
/// applied once the view is made, and dropped when no opening follows. close()
/// forgets the window and its view (sign-out): the next show() makes new ones.
class SettingsWindowController : public QObject {
    Q_OBJECT

public:
    SettingsWindowController(QQmlApplicationEngine &engine, SettingsView::Services services, EventBus *bus = nullptr,
        QObject *parent = nullptr);
    ~SettingsWindowController() override;

    void show();
    /// Destroys the window and its view (their state goes with them).
    void close();

    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] SettingsView *view() const { return m_view; }
    /// What the window's view is made with.
    [[nodiscard]] const SettingsView::Services &services() const { return m_services; }

    /// The frame of a window of `size` centred in `area`.
    [[nodiscard]] static QRect centred(QSize size, const QRect &area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Longest wait for a new window's first frame before its start-up step runs anyway.
    static constexpr int firstFrameWaitMs = 250;

    void build();
    /// Runs the view's start-up step once the new window has drawn its first frame.
    void appearAfterFirstFrame();
    void presentOnTargetScreen();
    void saveFrame();
    void request(bool card, const QVariant &object);

    QQmlApplicationEngine &m_engine;
    SettingsView::Services m_services;
    QPointer<QQuickWindow> m_window;
    QPointer<SettingsView> m_view;
    std::vector<std::pair<bool, QVariant>> m_pending;
    quint64 m_pendingGeneration = 0;
    std::vector<QMetaObject::Connection> m_observers;
    EventBus *m_bus = nullptr;
};
