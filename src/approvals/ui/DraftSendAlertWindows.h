// The pre-send check's two questions as small dark windows of the approval kit, answered without
// a nested event loop: the check's coroutine waits for the button the user picks.
#pragma once

#include "conversation/ledger/DraftAccounts.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickWindow;

/// @brief What one alert window reports back: the index of the button chosen, or -1 when the
/// window was closed otherwise.
class DraftSendAlertAnswer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the alerts")

public:
    using QObject::QObject;
    Q_INVOKABLE void give(int index);
    [[nodiscard]] bool isGiven() const { return m_given; }

Q_SIGNALS:
    void answered(int index);

private:
    bool m_given = false;
};

/// @brief Shows each question in a window of its own (DraftSendAlert.qml) above the panels.
class DraftSendAlertWindows : public DraftSendAlerts {
public:
    explicit DraftSendAlertWindows(QQmlEngine &engine);

    QCoro::Task<void> showReconnectAccount() override;
    QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString serviceName) override;

    /// The alert window shown now, if any (tests).
    [[nodiscard]] QQuickWindow *currentWindow() const { return m_current; }

private:
    /// Shows the alert and resolves with the chosen button's index (-1: closed without one).
    QCoro::Task<int> ask(QString title, QString text, QStringList buttons);

    QQmlEngine &m_engine;
    QQuickWindow *m_current = nullptr;
};
