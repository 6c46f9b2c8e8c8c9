// test-env: display
// test-timeout: 240
// A quote of an answer that wraps over several lines is drawn with its bar beside every line, not only
// beside the first.
#include "desktop/DesktopRoad.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class QuoteBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void aWrappedQuoteHasItsBarBesideEveryLine()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        const QString quote = u"Keep backups of the database: a nightly copy of the file to another disk is usually "
                              "enough for a single user, and a weekly one kept off this computer covers the rest of "
                              "what can go wrong with it over the years"_s;
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"> "_s + quote));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"how do I keep it safe"_s));
        QVERIFY(key(u"Return"_s));
        std::optional<Element> prose;
        QVERIFY2(waitFor(
                     [&] {
                         for (const Element &e : containing(app.pid(), u"over the years"_s)) {
                             if (e.text.contains(u"Keep backups"_s))
                                 prose = e;
                         }
                         return prose.has_value();
                     },
                     20000),
            QByteArray(describe(app.pid()) + app.tail().right(1500)).constData());
        QTest::qWait(800); // the text's fade-in
        shot(u"quote-bar"_s);
        const QImage image = screenArea(prose->frame.toAlignedRect());
        QVERIFY(!image.isNull());
        // The bar stands at the text's left edge, two pixels wide; the room after it, up to the quote's
        // text, is the panel's own dark.
        auto brightest = [&](int y, int from, int to) {
            int most = 0;
            for (int x = from; x < to; ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
            return most;
        };
        int rowsWithBar = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (brightest(y, 0, 4) >= brightest(y, 5, 10) + 12)
                ++rowsWithBar;
        }
        QVERIFY2(image.height() >= 60, qPrintable(u"the quote is %1 px tall: it does not wrap"_s.arg(image.height())));
        QVERIFY2(rowsWithBar >= image.height() * 3 / 4,
            qPrintable(u"a bar beside %1 of the quote's %2 rows"_s.arg(rowsWithBar).arg(image.height())));
    }
};

QTEST_MAIN(QuoteBarTest)
#include "quotebartest.moc"
