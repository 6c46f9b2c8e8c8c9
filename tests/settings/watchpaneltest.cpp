// Where a requested web page goes among the watch panels, and which addresses are never shown.
#include "app/AppDelegate.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Checks which panel a requested page gets, given the pages already open, and which addresses are
// turned away. Each row of the table feeds chooseWatchPanel(), which returns a kind and an index
// into the open list, so no window is needed.
class WatchPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        using Kind = AppDelegate::WatchPanelChoice::Kind;
        const QStringList three { u"https://a.example/"_s, u"https://b.example/"_s, u"https://c.example/"_s };
        // The index is -1 whenever no existing panel is chosen, both for a new panel and for a
        // refusal.
        QTest::newRow("first page") << QStringList {} << u"https://a.example/"_s << int(Kind::openNew) << -1;
        QTest::newRow("shown page is raised") << three << u"https://b.example/"_s << int(Kind::raise) << 1;
        // Three open panels are the limit, and the list runs from oldest to newest, so index 0 is
        // reused.
        QTest::newRow("fourth page reuses the oldest") << three << u"http://d.example/x"_s << int(Kind::reuseOldest) << 0;
        QTest::newRow("file refused") << QStringList {} << u"file:///etc/passwd"_s << int(Kind::refuse) << -1;
        QTest::newRow("script refused") << QStringList {} << u"javascript:alert(1)"_s << int(Kind::refuse) << -1;
        QTest::newRow("custom scheme refused") << QStringList {} << u"quorvel://open"_s << int(Kind::refuse) << -1;
        // The scheme alone isn't enough: this address is https but has an empty host.
        QTest::newRow("no host refused") << QStringList {} << u"https:///path"_s << int(Kind::refuse) << -1;
    }
    void choice()
    {
        QFETCH(QStringList, open);
        QFETCH(QString, url);
        QFETCH(int, kind);
        QFETCH(int, index);
        QList<QUrl> urls;
        for (const QString &u : open)
            urls.append(QUrl(u));
        const AppDelegate::WatchPanelChoice choice = AppDelegate::chooseWatchPanel(urls, QUrl(url));
        QCOMPARE(int(choice.kind), kind);
        QCOMPARE(choice.index, index);
    }
};

QTEST_GUILESS_MAIN(WatchPanelTest)
#include "watchpaneltest.moc"
