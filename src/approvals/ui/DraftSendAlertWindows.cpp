#include "approvals/ui/DraftSendAlertWindows.h"

#include "platform/ui/QmlEngineSetup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <QCoroSignal>

#include <memory>

Q_LOGGING_CATEGORY(lcDraftAlerts, "tamsorvell.pravel.DraftAlerts")

using namespace Qt::StringLiterals;

void DraftSendAlertAnswer::give(int index)
{
    if (m_given)
        return;
    m_given = true;
    Q_EMIT answered(index);
}

DraftSendAlertWindows::DraftSendAlertWindows(QQmlEngine &engine)
    : m_engine(engine)
{
}

QCoro::Task<int> DraftSendAlertWindows::ask(QString title, QString text, QStringList buttons)
{
    auto answer = std::make_unique<DraftSendAlertAnswer>();
    QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"DraftSendAlert.qml"_s));
    std::unique_ptr<QObject> made(component.createWithInitialProperties({ { u"heading"_s, title },
        { u"message"_s, text }, { u"buttons"_s, buttons },
        { u"answer"_s, QVariant::fromValue<QObject *>(answer.get()) } }));
    auto *window = qobject_cast<QQuickWindow *>(made.get());
    if (!window) {
        // No window, no consent: the draft is not sent.
        qCWarning(lcDraftAlerts) << "The send alert failed to build:" << component.errorString();
        co_return -1;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    m_current = window;
    window->show();
    window->requestActivate();
    int chosen = -1;
    if (!answer->isGiven()) {
        const auto result = co_await qCoro(answer.get(), &DraftSendAlertAnswer::answered);
        chosen = result;
    }
    if (m_current == window)
        m_current = nullptr;
    window->hide();
    // The answer may come from the window's own click: it goes once that event is over.
    made.release()->deleteLater();
    co_return chosen;
}

QCoro::Task<void> DraftSendAlertWindows::showReconnectAccount()
{
    const QStringList buttons(u"OK"_s);
    co_await ask(DraftAccounts::reconnectTitle, DraftAccounts::reconnectText, buttons);
}

QCoro::Task<bool> DraftSendAlertWindows::confirmRetryAfterUncertainOutcome(QString serviceName)
{
    QStringList buttons;
    buttons << DraftAccounts::goBackButton << DraftAccounts::checkedButton;
    const int chosen = co_await ask(DraftAccounts::uncertainTitle, DraftAccounts::uncertainText(serviceName), buttons);
    co_return chosen == 1;
}
