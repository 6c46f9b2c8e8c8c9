// Hosts one first-run screen (the onboarding, the permission window or a permission alert) in its
// own QML window, and reports when the window is closed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>

class QQmlEngine;

/// @brief One window made from a QML file of the Quorvel module with its initial properties.
///
/// closing() is emitted whenever the window closes, by its close button or by close(); the owner
/// tells the two apart by whether it still holds this window. Destroying it destroys the window at
/// once, so it must not be destroyed inside one of the window's own handlers (its closing() among
/// them): deleteLater() it there.
class FirstRunWindow : public QObject {
    Q_OBJECT

public:
    FirstRunWindow(QQmlEngine &engine, const QString &qmlFile, const QVariantMap &properties, QObject *parent = nullptr);
    ~FirstRunWindow() override;

    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    /// Shows it centred on the primary screen (the first time), raises and activates it.
    void show();
    void close();

Q_SIGNALS:
    void closing();
    /// Relayed from a window that has an answered(bool) signal (the alerts).
    void answered(bool accepted);

private:
    QPointer<QQuickWindow> m_window;
    bool m_placed = false;
};
