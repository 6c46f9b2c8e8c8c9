// The history screen renders offscreen over its list model: rows, the empty state and the clear button.
#include "conversation/ui/HistoryViewModel.h"

#include "ConversationTestSupport.h"
#include "base/async/ManualClock.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ConversationTestSupport;

// Drives a real HistoryViewModel through the QML screen bound to it, with coroutine lambdas in
// place of storage. The lambdas share one local list, so a removal made through the model also
// changes what a later load would return. The checks find QML items by object name and read their
// properties, first with two sessions, then with none, then with a search text set. Each stage
// starts from the state the previous one left, so their order matters.
class HistoryViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsRowsThenTheEmptyState()
    {
        ManualClock clock;
        // The lambdas below capture this list by reference. It is declared before the model and so
        // outlives it.
        QList<ChatSession> stored { session(u"a"_s, u"Trip plans"_s, 2), session(u"b"_s, u"Budget"_s, 1) };
        HistoryViewModel model(HistoryViewModel::Sources {
            [&stored](int limit) -> QCoro::Task<QList<ChatSession>> { co_return stored.mid(0, limit); },
            [](QString, int) -> QCoro::Task<QList<ChatSession>> { co_return {}; },
            [&stored](QString id) -> QCoro::Task<void> {
                stored.removeIf([&](const ChatSession &s) { return s.id == id; });
                co_return;
            },
            &clock,
        });

        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"HistoryView.qml"_s));
        // Declared after the engine and the model, the view is destroyed before both, also when a
        // failed check returns early.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(view.get());
        QCOMPARE(item->implicitHeight(), 360.0);
        QTRY_VERIFY(!model.isLoading());

        auto *list = view->findChild<QObject *>(u"sessionList"_s);
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QVERIFY(list->property("visible").toBool());
        auto *clear = view->findChild<QObject *>(u"clearButton"_s);
        QVERIFY(!clear->property("visible").toBool());

        // Row 0 is removed twice: once the first session has gone, the second has moved up to
        // index 0.
        model.remove(0);
        model.remove(0);
        QTRY_VERIFY(model.isEmpty());
        auto *empty = view->findChild<QObject *>(u"emptyText"_s);
        QCOMPARE(empty->property("text").toString(), u"No past conversations yet"_s);
        QVERIFY(!list->property("visible").toBool());

        model.setSearchText(u"x"_s);
        QVERIFY(clear->property("visible").toBool());
        QCOMPARE(empty->property("text").toString(), u"No results for \"x\""_s);
    }
};

QTEST_MAIN(HistoryViewTest)
#include "historyviewtest.moc"
