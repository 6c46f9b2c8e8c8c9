// The pre-send questions as real windows: the reconnect notice resolves once dismissed, and a
// retry after an uncertain outcome goes ahead only for "I Checked — It Did Not Complete" (Return
// picks "Go Back"; Escape answers nothing).
#include "approvals/ui/DraftSendAlertWindows.h"

#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtCore/QPointer>
#include <QtTest/QTest>

#include <QCoroTask>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

/// Runs `task` and keeps its result once it is done.
template <typename T> std::shared_ptr<std::optional<T>> runAlert(QCoro::Task<T> task)
{
    // Shared by the caller and the callback, so an answer that comes after the test has returned
    // still has somewhere to go. Empty means not answered yet.
    auto result = std::make_shared<std::optional<T>>();
    QCoro::connect(std::move(task), qApp, [result](T value) { *result = std::move(value); });
    return result;
}

// Goes depth-first through the visual children, so a button nested in layouts is found too. The
// first one with that exact text wins, and null means there is none. The button class is private
// to Qt Quick, hence the match by class name.
QQuickItem *buttonBelow(QQuickItem *item, const QString &label)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickAbstractButton") && child->property("text").toString() == label)
            return child;
        if (QQuickItem *found = buttonBelow(child, label))
            return found;
    }
    return nullptr;
}

QQuickItem *buttonLabelled(QQuickWindow *window, const QString &label)
{
    return buttonBelow(window->contentItem(), label);
}

} // namespace

// Each case has its own engine and alerts. It starts a question, finds the open window through
// currentWindow(), answers, and polls until the result is in.
class DraftSendAlertTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void retryGoesAheadOnlyWhenTheUserChecked_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Return: Go Back") << u"Return"_s << false;
        QTest::newRow("Escape") << u"Escape"_s << false;
        QTest::newRow("I checked") << u"checked"_s << true;
    }
    void retryGoesAheadOnlyWhenTheUserChecked()
    {
        QFETCH(QString, answer);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        DraftSendAlertWindows alerts(engine);
        auto result = runAlert(alerts.confirmRetryAfterUncertainOutcome(u"Gmail"_s));
        // The window already exists, though the task is unfinished. It is to be gone after the
        // answer, and a QPointer turns null then where a plain pointer would dangle.
        QPointer<QQuickWindow> window = alerts.currentWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), DraftAccounts::uncertainTitle);
        QVERIFY(buttonLabelled(window, DraftAccounts::goBackButton));
        QQuickItem *checked = buttonLabelled(window, DraftAccounts::checkedButton);
        QVERIFY(checked);
        QVERIFY(!result->has_value());
        if (answer == u"checked"_s) {
            // Emits the button's signal by name, which needs neither focus nor a pointer position;
            // the keys below need the window active first.
            QMetaObject::invokeMethod(checked, "clicked");
        } else {
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, answer == u"Return"_s ? Qt::Key_Return : Qt::Key_Escape);
        }
        QTRY_VERIFY(result->has_value());
        // One star is for the shared pointer and one for the optional, which may be read only once
        // has_value() is true.
        QTEST(**result, "sends");
        QTRY_VERIFY(!window);
        QCOMPARE(alerts.currentWindow(), nullptr);
    }

    void theReconnectNoticeResolvesOnceDismissed()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        DraftSendAlertWindows alerts(engine);
        bool done = false;
        QCoro::connect(alerts.showReconnectAccount(), qApp, [&done] { done = true; });
        QQuickWindow *window = alerts.currentWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<QQuickItem *> cards = QuickTesting::itemsNamed(window->contentItem(), u"alertCard"_s);
        QCOMPARE(cards.size(), 1);
        QQuickItem *card = cards.first();
        QCOMPARE(card->property("detail").toString(), DraftAccounts::reconnectText);
        // Gives a notice that resolves by itself the chance to do so before `done` is checked.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QQuickItem *ok = buttonLabelled(window, u"OK"_s);
        QVERIFY(ok);
        QMetaObject::invokeMethod(ok, "clicked");
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(DraftSendAlertTest)
#include "draftsendalerttest.moc"
