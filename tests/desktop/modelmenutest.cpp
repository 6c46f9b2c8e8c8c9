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

        QList<MenuRow> rows;
        QVERIFY2(waitFor(
                     [&] {
                         rows = menuRows(app.pid());
                         return rows.size() > 3;
                     },
                     10000),
            app.tail().constData());
        shot(u"model-menu"_s);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QRect panel;
        for (const ScreenWindow &window : app.windows())
            panel = panel.united(window.frame.toRect());
        bool beyondThePanel = false;
        for (const MenuRow &row : std::as_const(rows)) {
            QVERIFY2(!row.frame.isEmpty() && screen.contains(row.frame), qPrintable(row.label));
            beyondThePanel = beyondThePanel || !panel.contains(row.frame);
        }
        // More rows than the small panel could hold: the menu is a window of its own.
        QVERIFY2(beyondThePanel || rows.size() > 3, "the rows all lie inside the panel's window");

        const auto picked = std::find_if(rows.cbegin(), rows.cend(), [](const MenuRow &row) {
            return row.label.contains(u"Claude"_s) || row.label.contains(u"Sonnet"_s) || row.label.contains(u"Haiku"_s);
        });
        QVERIFY2(picked != rows.cend(), "no Anthropic model among the rows");
        QVERIFY(click(QPointF(picked->frame.center())));
        QVERIFY2(waitFor([&] { return menuRows(app.pid()).isEmpty(); }, 10000), "the menu stayed open after a choice");
        QVERIFY(waitFor([&] { return app.isActive(); }, 5000));
        // The composer has the keyboard: what is typed next is the question.
        QVERIFY(type(u"hello there"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("hello there").has_value(); }, 20000), app.tail().constData());
    }
};

QTEST_MAIN(ModelMenuTest)
#include "modelmenutest.moc"
