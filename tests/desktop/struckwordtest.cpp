// test-env: display
// test-timeout: 240
// A struck word of an answer is drawn struck on the screen: a line runs through it from end to end,
// which the same word unstruck above it does not draw (its letters leave gaps in every row).
#include "desktop/DesktopRoad.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

// The longest run of light pixels (the answer's text on the dark panel) in the rows [top, bottom).
int longestLightRun(const QImage &image, int top, int bottom)
{
    int longest = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) > 150 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

} // namespace

class StruckWordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void aStruckWordIsDrawnStruck()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"strikethrough\n\n~~strikethrough~~"_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"show me a word"_s));
        QVERIFY(key(u"Return"_s));
        // The answer's prose: one text holding the word twice, the markers gone.
        std::optional<Element> prose;
        QVERIFY2(waitFor(
                     [&] {
                         for (const Element &e : containing(app.pid(), u"strikethrough"_s)) {
                             if (e.text.count(u"strikethrough"_s) >= 2 && !e.text.contains(u'~'))
                                 prose = e;
                         }
                         return prose.has_value();
                     },
                     20000),
            QByteArray(describe(app.pid()) + app.tail().right(1500)).constData());
        QTest::qWait(800); // the text's fade-in
        shot(u"struck-word"_s);
        const QImage image = screenArea(prose->frame.toAlignedRect());
        QVERIFY(!image.isNull());
        const int middle = image.height() / 2;
        const int plain = longestLightRun(image, 0, middle);
        const int struck = longestLightRun(image, middle, image.height());
        QVERIFY2(plain > 0, "the plain word is not on the screen");
        QVERIFY2(struck > 3 * plain && struck > 50,
            qPrintable(
                u"longest light run: %1 px through the struck word, %2 px in the plain one"_s.arg(struck).arg(plain)));
    }
};

QTEST_MAIN(StruckWordTest)
#include "struckwordtest.moc"
