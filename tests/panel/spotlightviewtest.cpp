// The panel's root view state over a real view model: the composer key map, Return in the main
// field, suggestion picks, the content-height reports to the shell and the new-conversation
// request; and the root screen building offscreen, where typing and Return send.
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/answer/TasteFeedbackKind.h"
#include "panel/ui/AnswerActions.h"
#include "panel/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightView.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// A view model whose requests are recorded by an interceptor, so no turn reaches a model.
struct Fixture {
    ManualClock clock;
    EventBus bus;
    SpotlightViewModel model { environment() };
    SpotlightView view { bus, Settings::shared(), clock };
    QStringList sent;
    QList<std::pair<double, bool>> heights;

    Fixture()
    {
        model.setInterceptors({ [this](SpotlightViewModel &vm) {
            sent << vm.query();
            return true;
        } });
        view.setViewModel(&model);
        QObject::connect(&bus, &EventBus::posted, &bus,
            [this](const QString &name, const QVariant &object, const QVariantMap &info) {
                if (name == EventNames::contentHeightChanged)
                    heights.append({ object.toDouble(), EventBus::animatedFlag(info) });
            });
    }

    SpotlightViewModel::Environment environment()
    {
        auto env = SpotlightViewModel::Environment::standard();
        env.clock = &clock;
        return env;
    }
};

AnthropicClient::Message message(const QString &role, const QString &content)
{
    AnthropicClient::Message m;
    m.role = role;
    m.content = content;
    return m;
}

} // namespace

class SpotlightViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void keyMap_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("after");
        const int none = Qt::NoModifier;
        const int control = Qt::ControlModifier;
        QTest::newRow("Down without rows moves the caret") << u"hello"_s << int(Qt::Key_Down) << none << false
                                                           << u"hello"_s;
        QTest::newRow("Tab without a list keeps its meaning") << u"hello"_s << int(Qt::Key_Tab) << none << false
                                                              << u"hello"_s;
        QTest::newRow("Tab picks the highlighted command") << u"/re"_s << int(Qt::Key_Tab) << none << true
                                                           << u"/repos "_s;
        QTest::newRow("Tab on reasoning arms the levels") << u"/reas"_s << int(Qt::Key_Tab) << none << true
                                                          << u"/reasoning "_s;
        QTest::newRow("Tab on a source completes the mention") << u"summarize @sl"_s << int(Qt::Key_Tab) << none
                                                               << true << u"summarize @slack "_s;
        QTest::newRow("Escape cuts the trailing mention") << u"ask @sl"_s << int(Qt::Key_Escape) << none << true
                                                          << u"ask "_s;
        QTest::newRow("Escape empties an open palette") << u"/"_s << int(Qt::Key_Escape) << none << true << QString();
        QTest::newRow("Backspace removes an armed command") << u"/pr "_s << int(Qt::Key_Backspace) << none << true
                                                            << QString();
        QTest::newRow("Backspace in the body is the field's") << u"/pr fix"_s << int(Qt::Key_Backspace) << none
                                                              << false << u"/pr fix"_s;
        QTest::newRow("Control-V still pastes") << u"hi"_s << int(Qt::Key_V) << control << false << u"hi"_s;
        QTest::newRow("Control-Super-H is no shortcut") << u"hi"_s << int(Qt::Key_H) << (control | int(Qt::MetaModifier))
                                                        << false << u"hi"_s;
        QTest::newRow("a plain letter is the field's") << u"hi"_s << int(Qt::Key_S) << none << false << u"hi"_s;
    }
    void keyMap()
    {
        QFETCH(QString, query);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.model.setQuery(query);
        QTEST(f.view.handleKey(key, modifiers), "handled");
        QTEST(f.model.query(), "after");
        QVERIFY(f.sent.isEmpty());
    }

    void arrowsWrapAndReturnPicksTheHighlight()
    {
        Fixture f;
        f.model.setQuery(u"/pr"_s); // projects, then the pull-request command
        QCOMPARE(f.view.suggestions().size(), 2);
        QVERIFY(f.view.handleKey(Qt::Key_Up, Qt::NoModifier)); // from the first row to the last
        QCOMPARE(f.view.highlightedIndex(), 1);
        QVERIFY(f.view.handleKey(Qt::Key_Down, Qt::NoModifier));
        QCOMPARE(f.view.highlightedIndex(), 0);
        QVERIFY(f.view.handleKey(Qt::Key_Down, Qt::NoModifier));
        f.view.submitMainQuery();
        QCOMPARE(f.model.query(), u"/pr "_s); // armed, nothing sent
        QCOMPARE(f.view.placeholder(), u"Describe the change\u2026"_s);
        QCOMPARE(f.view.highlightedIndex(), 0);
        QCoreApplication::processEvents();
        QVERIFY(f.sent.isEmpty());

        // The body after the chip is what the field edits.
        f.view.setMessageBody(u"fix the login"_s);
        QCOMPARE(f.model.query(), u"/pr fix the login"_s);
        QCOMPARE(f.view.messageBody(), u"fix the login"_s);
    }

    void returnSendsOnTheNextTurn_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("a request") << u"what is on my calendar"_s;
        QTest::newRow("an empty field sends too") << QString();
    }
    void returnSendsOnTheNextTurn()
    {
        QFETCH(QString, query);
        Fixture f;
        f.model.setQuery(query);
        f.view.submitMainQuery();
        QVERIFY(f.sent.isEmpty()); // not inside the key event
        QTRY_COMPARE(f.sent, QStringList { query });
    }

    void refineAsksAgainWithTheKindsPrompt()
    {
        Fixture f;
        const std::unique_ptr<AnswerActions> actions(AnswerActions::create(nullptr, nullptr));
        actions->refineAnswer(&f.model, int(TasteFeedbackLogic::Kind::shorter));
        QTRY_COMPARE(f.sent.size(), 1);
        QVERIFY(f.sent.first().startsWith(u"Make that shorter."_s));
        // A kind the menu does not offer asks nothing.
        actions->refineAnswer(&f.model, int(TasteFeedbackLogic::Kind::moreTechnical));
        QCoreApplication::processEvents();
        QCOMPARE(f.sent.size(), 1);
    }

    void sendButtonNeedsSomethingToSend()
    {
        Fixture f;
        f.model.setQuery(u"  \n "_s);
        QCOMPARE(f.view.sendButton().value(u"enabled"_s).toBool(), false);
        QCOMPARE(f.view.sendButton().value(u"opacity"_s).toDouble(), 0.18);
        f.view.pressSendButton();
        QCoreApplication::processEvents();
        QVERIFY(f.sent.isEmpty());
        f.model.setQuery(u"hello"_s);
        QCOMPARE(f.view.sendButton().value(u"opacity"_s).toDouble(), 0.72);
        f.view.pressSendButton();
        QTRY_COMPARE(f.sent, QStringList { u"hello"_s });
    }

    void reportsTheContentHeight()
    {
        Fixture f;
        f.view.reportContentHeight();
        QCOMPARE(f.heights.size(), 1);
        QCOMPARE(f.heights.last(), std::pair(146.0, true)); // the bar alone

        // Opening the palette reports once, 32 ms later, with the panel's height.
        f.model.setQuery(u"/"_s);
        f.clock.advance(31ms);
        QCOMPARE(f.heights.size(), 1);
        f.clock.advance(1ms);
        QCOMPARE(f.heights.size(), 2);
        QCOMPARE(f.heights.last().first, 146.0 + 1 + f.view.suggestionPanelHeight());
        QCOMPARE(f.view.bodySection(), u"skills"_s);

        // A taller bar reports again; a change under a point does not.
        f.view.updateSearchBarHeight(50.5);
        f.clock.advance(1s);
        QCOMPARE(f.heights.size(), 2);
        f.view.updateSearchBarHeight(72);
        f.clock.advance(32ms);
        QCOMPARE(f.heights.size(), 3);
        QCOMPARE(f.heights.last().first, 72 + 96 + 1 + f.view.suggestionPanelHeight());

        // Nothing while the corner handle is dragged, and ending the drag posts nothing.
        f.view.setManuallyResizing(true);
        f.model.setQuery(QString());
        f.view.reportContentHeight();
        f.view.setManuallyResizing(false);
        f.clock.advance(1s);
        QCOMPARE(f.heights.size(), 3);
    }

    void newConversationRequestStartsOver()
    {
        Fixture f;
        f.model.restoreMessages({ message(u"user"_s, u"hello"_s), message(u"assistant"_s, u"Hi there"_s) });
        QCOMPARE(f.view.transcript().size(), 2);
        QCOMPARE(f.view.leadingGlyph(), u"QuorvelLogo"_s);
        QVERIFY(f.view.showsClearButton());
        f.view.setMeasuredResponseHeight(300);
        f.bus.post(EventNames::newConversationRequested);
        QCOMPARE(f.view.transcript().size(), 2); // on the next turn
        QTRY_COMPARE(f.view.transcript().size(), 0);
        QCOMPARE(f.view.measuredResponseHeight(), 0.0);
        QCOMPARE(f.view.leadingGlyph(), u"magnifyingglass"_s);
        QCOMPARE(f.view.headerTitle(), u"New conversation"_s);
    }

    void transcriptFollowsUntilTheUserScrollsAway()
    {
        Fixture f;
        QSignalSpy scrolls(&f.view, &SpotlightView::scrollToBottomRequested);
        QVERIFY(f.view.scrollGeometryChanged(1000, 400, 600, 0)); // the first content arrives while following
        QVERIFY(f.view.scrollGeometryChanged(1200, 400, 600, 0)); // the content grew while following

        // The user drags 300 points up: following stops, growth no longer scrolls.
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::interacting));
        QVERIFY(!f.view.scrollGeometryChanged(1200, 400, 500, 0));
        QVERIFY(!f.view.isFollowing());
        QVERIFY(!f.view.scrollGeometryChanged(1300, 400, 500, 0));
        // An answer loaded without a new user turn does not pull the view down.
        f.model.restoreMessages({ message(u"assistant"_s, u"Stored answer"_s) });
        QCoreApplication::processEvents();
        QCOMPARE(scrolls.count(), 0);

        // Back within 80 points of the bottom: following resumes and snaps down.
        QVERIFY(f.view.scrollGeometryChanged(1300, 400, 840, 0));
        QVERIFY(f.view.isFollowing());
        f.view.scrollPhaseChanged(int(ConversationScrollState::Phase::idle));
        f.model.restoreMessages({ message(u"assistant"_s, u"One"_s), message(u"assistant"_s, u"Two"_s) });
        QTRY_COMPARE(scrolls.count(), 1);
    }

    void rootScreenBuildsAndSends()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        Fixture f;
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SpotlightView.qml"_s));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"viewModel"_s, QVariant::fromValue(static_cast<QObject *>(&f.model)) } })));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(696, 400);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(696, 400));
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The screen's state follows the application's bus: the panel has come on screen.
        EventBus::shared().post(EventNames::panelDidShow);

        auto *field = root->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("placeholderText").toString(), u"Ask anything\u2026"_s);
        for (const char c : QByteArray("hello there"))
            QTest::keyClick(&window, c);
        QCOMPARE(f.model.query(), u"hello there"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(f.sent, QStringList { u"hello there"_s });
    }
};

QTEST_MAIN(SpotlightViewTest)
#include "spotlightviewtest.moc"
