// test-env: display
// test-timeout: 240
// The @ list as a person types it: the list opens at the first "@", with its rows on screen, and
// the panel's window grows to hold them.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class MentionListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theListOpensAtTheFirstAt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a lone @") << u"@"_s;
        QTest::newRow("@ and a letter") << u"@t"_s;
        QTest::newRow("after words") << u"ask @"_s;
    }
    void theListOpensAtTheFirstAt()
    {
        QFETCH(QString, typed);
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !app.windows().isEmpty(); }, 5000), app.tail().constData());
        QTest::qWait(500);
        const double compactHeight = app.windows().constFirst().frame.height();

        QVERIFY(type(typed));
        // The to-do row, whole inside the panel's window.
        const QString row = u"Jot something down, with a time if it has one"_s;
        std::optional<Element> shown;
        const bool listed = waitFor(
            [&] {
                const QList<Element> rows = containing(app.pid(), row);
                shown = rows.isEmpty() ? std::nullopt : std::optional(rows.constFirst());
                return shown && !shown->frame.isEmpty() && shown->text.startsWith(u"@todos"_s);
            },
            5000);
        shot(u"mention-list-"_s + QString::number(typed.size()));
        QVERIFY2(listed, describe(app.pid()).constData());
        QVERIFY2(waitFor(
                     [&] {
                         const QList<ScreenWindow> own = app.windows();
                         return !own.isEmpty() && own.constFirst().frame.height() > compactHeight
                             && own.constFirst().frame.contains(shown->frame);
                     },
                     5000),
            qPrintable(u"the window did not grow to hold the list: %1 high, the row at %2,%3 %4x%5"_s
                    .arg(app.windows().isEmpty() ? 0 : app.windows().constFirst().frame.height())
                    .arg(shown->frame.x())
                    .arg(shown->frame.y())
                    .arg(shown->frame.width())
                    .arg(shown->frame.height())));
    }
};

QTEST_MAIN(MentionListTest)
#include "mentionlisttest.moc"
