// Shows the sign-in window and closes it once the user is signed in.
#pragma once

#include <QObject>
#include <QPointer>

class AuthManager;
class QQmlApplicationEngine;
#include <QQuickWindow>

/// @brief Owns the one sign-in window.
///
/// show() creates the window on first use (an AuthView over the manager: empty texts, sign-in
/// mode, password hidden, no focus; 860 by 600, centred, dark, blurred behind where the compositor
/// can) or reuses the existing one with its typed state, then raises and activates it. When the
/// manager reports a signed-in user the window is closed and forgotten and signedIn() is emitted
/// once, so the shell can go on with its first-run check.
class SignInWindowController : public QObject {
    Q_OBJECT

public:
    SignInWindowController(QQmlApplicationEngine &engine, AuthManager &manager, QObject *parent = nullptr);
    ~SignInWindowController() override;

    void show();
    /// The open window; null when none is open.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

Q_SIGNALS:
    void signedIn();

private:
    void onAuthenticationChanged();
    void forgetWindow();

    QQmlApplicationEngine &m_engine;
    AuthManager &m_manager;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_authConnection;
};
