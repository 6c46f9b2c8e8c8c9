// test-env: display
// test-timeout: 240
// A tip on the @ list as a person meets it: the pointer rests on a source's row and the row's tip
// shows in the panel's dark look, within the panel's width and clear of the next row.
#include "desktop/DesktopRoad.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class MentionTipTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void aRowsTipIsDarkAndLeavesTheNextRowFree()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !app.windows().isEmpty(); }, 5000), app.tail().constData());
        QTest::qWait(500);
        QVERIFY(type(u"ask @"_s));

        // The list's source rows, top to bottom; the to-do row (its tip says what choosing it does) and
        // the row under it.
        QList<Element> rows;
        qsizetype todo = 0;
        QVERIFY2(waitFor(
                     [&] {
                         rows = elements(app.pid(), [](const Element &e) {
                             return e.text.startsWith(u'@') && e.frame.height() >= 40 && e.frame.height() <= 90;
                         });
                         std::sort(rows.begin(), rows.end(),
                             [](const Element &a, const Element &b) { return a.frame.top() < b.frame.top(); });
                         todo = std::find_if(rows.cbegin(), rows.cend(),
                                    [](const Element &e) { return e.text.startsWith(u"@todos"_s); })
                             - rows.cbegin();
                         return todo + 1 < rows.size();
                     },
                     5000),
            describe(app.pid()).constData());
        const Element todos = rows.at(todo);
        const Element next = rows.at(todo + 1);
        const QRect panel = app.windows().constFirst().frame.toAlignedRect();

        QVERIFY(xdotool({ u"mousemove"_s, QString::number(qRound(todos.frame.center().x())),
            QString::number(qRound(todos.frame.center().y())) }));
        QList<QRect> tips;
        const bool shown = waitFor(
            [&] {
                tips = popupWindows(app.pid());
                tips.removeIf([&](const QRect &r) { return r.height() > 60 || r == panel; });
                return !tips.isEmpty();
            },
            5000);
        shot(u"mention-tip"_s);
        QVERIFY2(shown, "no tip showed over the to-do row");
        const QRect tip = tips.constFirst();
        const QString at = u"tip at %1,%2 %3x%4; panel at %5,%6 %7x%8; next row at %9,%10"_s.arg(tip.x())
                               .arg(tip.y()).arg(tip.width()).arg(tip.height()).arg(panel.x()).arg(panel.y())
                               .arg(panel.width()).arg(panel.height()).arg(next.frame.x()).arg(next.frame.y());
        QTest::qWait(200);
        const QImage drawn = screenArea(tip);
        QVERIFY(!drawn.isNull());
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                dark += drawn.pixelColor(x, y).lightness() < 110 ? 1 : 0;
        }
        QVERIFY2(dark * 2 > drawn.width() * drawn.height(),
            qPrintable(u"%1 of %2 pixels dark; "_s.arg(dark).arg(drawn.width() * drawn.height()) + at));
        QVERIFY2(!tip.intersects(next.frame.toAlignedRect()), qPrintable(at));
        QVERIFY2(tip.left() >= panel.left() && tip.right() <= panel.right(), qPrintable(at));
        QVERIFY(key(u"Escape"_s));
    }
};

QTEST_MAIN(MentionTipTest)
#include "mentiontiptest.moc"
