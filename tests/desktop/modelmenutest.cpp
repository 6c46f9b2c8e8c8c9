// test-env: display
// test-timeout: 240
// The model menu over a small panel: a window of its own with every row on the screen, closed by a
// choice, and the composer has the keyboard again.
#include "desktop/DesktopRoad.h"

#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class ModelMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void everyRowIsOnScreenAndAChoiceClosesIt()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"Fine."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));

        std::optional<Element> button;
        QVERIFY2(waitFor(
                     [&] {
                         const QList<Element> found = elements(app.pid(), [](const Element &e) {
                             return e.text.startsWith(u"Auto \u2014 picks"_s) || e.text == u"Model"_s;
                         });
                         button = found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
                         return button.has_value() && !button->frame.isEmpty();
                     },
                     15000),
            app.tail().constData());
        QVERIFY(click(button->frame.center()));
        QTest::qWait(1000);
        shot(u"model-menu-open"_s);

        // The menu is a window of its own, on the screen, taller than the small panel it came from.
        QList<QRect> popups;
        QVERIFY2(waitFor(
                     [&] {
                         popups = popupWindows(app.pid());
                         return std::any_of(popups.cbegin(), popups.cend(), [](const QRect &r) { return r.height() > 200; });
                     },
                     10000),
            "no menu window opened");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRect panel;
        for (const ScreenWindow &window : app.windows())
            panel = panel.united(window.frame.toRect());
        const QRect menu = *std::max_element(
            popups.cbegin(), popups.cend(), [](const QRect &a, const QRect &b) { return a.height() < b.height(); });
        QVERIFY2(screen.contains(menu), "the menu leaves the screen");
        QVERIFY2(!panel.contains(menu), "the menu is drawn inside the panel's window");
        QVERIFY(menuRows(app.pid()).isEmpty() || menuRows(app.pid()).size() > 3);

        // A choice by the keyboard closes it: the row under Auto is the first Anthropic model.
        QVERIFY(key(u"Down"_s));
        QVERIFY(key(u"Down"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return popupWindows(app.pid()).isEmpty(); }, 10000), "the menu stayed open after a choice");
        QVERIFY(waitFor([&] { return app.isActive(); }, 5000));
        // The composer has the keyboard: what is typed next is the question.
        QVERIFY(type(u"hello there"_s));
        shot(u"model-menu-typed"_s);
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("hello there").has_value(); }, 20000), app.tail().constData());
    }
};

QTEST_MAIN(ModelMenuTest)
#include "modelmenutest.moc"
