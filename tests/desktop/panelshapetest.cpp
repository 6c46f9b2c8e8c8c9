// test-env: display
// test-timeout: 300
// test-lock: mousepad
// The panel on a display without a compositor (the test display has none) over a window of one
// colour: only what it draws covers that window. Beside the no-microphone alert, which stands
// taller than the bar, and past the card's corners the window behind shows, not black. Over another
// program's window (the editor's text area) the margin shows that window as it did before.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// The pixel the screen shows at `point`.
QRgb pixelAt(QPoint point)
{
    const QImage image = screenArea(QRect(point, QSize(1, 1)));
    return image.isNull() ? 0 : image.pixel(0, 0);
}

QByteArray rgbText(QRgb pixel)
{
    return QByteArray::number(qRed(pixel)) + ',' + QByteArray::number(qGreen(pixel)) + ','
        + QByteArray::number(qBlue(pixel));
}

} // namespace

class PanelShapeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void onlyWhatThePanelDrawsCoversTheWindowBehind()
    {
        KeychainStore::deleteAll();
        Backdrop backdrop(QColor(40, 160, 90));
        QVERIFY(backdrop.showBehind());
        App app;
        QVERIFY2(app.startWithPanelOpen(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Dictate"_s), qPrintable(app.failure()));
        // The alert's card, read out with its message.
        std::optional<Element> card;
        QVERIFY2(waitFor(
                     [&] {
                         const QList<Element> found = elements(app.pid(), [](const Element &e) {
                             return e.role == u"AXGroup"_s && e.text.startsWith(u"Dictation\n"_s) && !e.frame.isEmpty();
                         });
                         card = found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
                         return card.has_value();
                     },
                     15000),
            qPrintable(QString::fromUtf8(describe(app.pid()) + '\n' + app.tail())));
        QTest::qWait(600); // the alert's entrance
        std::optional<QRect> frame = app.panelFrame();
        QVERIFY2(frame, describe(app.pid()).constData());
        shot(u"panel-shape-alert"_s);
        const QRect alert = card->frame.toRect();
        // The alert's card draws; beside its lower half, under the bar, the panel draws nothing.
        QVERIFY2(!backdrop.shows(pixelAt(alert.center())), rgbText(pixelAt(alert.center())).constData());
        const QPoint beside(alert.left() - 12, alert.bottom() - 12);
        QVERIFY2(frame->contains(beside), "the alert is no taller than the bar");
        QVERIFY2(backdrop.shows(pixelAt(beside)),
            QByteArray("beside the alert: " + rgbText(pixelAt(beside)) + " where the window behind shows 40,160,90").constData());
        // Its corners are round: just inside the card's box at a corner, the window behind shows.
        const QPoint corner(alert.right() - 1, alert.bottom() - 1);
        QVERIFY2(backdrop.shows(pixelAt(corner)), QByteArray("at the alert's corner: " + rgbText(pixelAt(corner))).constData());
        QVERIFY(key(u"Escape"_s));
        QVERIFY(key(u"Escape"_s));
    }

    void theMarginShowsAnotherProgramsWindow()
    {
        if (QStandardPaths::findExecutable(u"mousepad"_s).isEmpty())
            QSKIP("needs mousepad (scripts/install-deps)");
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        // The editor over the middle of the screen, where the panel opens.
        QVERIFY(xdotool({ u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"mousepad"_s, u"windowmove"_s,
            u"300"_s, u"150"_s, u"windowsize"_s, u"1300"_s, u"800"_s }));
        QTest::qWait(800);
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QTest::qWait(600);
        const std::optional<QRect> frame = app.panelFrame();
        QVERIFY2(frame, describe(app.pid()).constData());
        const std::optional<Element> area = editor.textArea();
        QVERIFY(area);
        const QPoint margin = frame->topLeft() + QPoint(8, 8);
        QVERIFY2(area->frame.toRect().contains(margin) && area->frame.toRect().contains(frame->center()),
            "the editor's text area lies under the panel");
        shot(u"panel-shape-editor"_s);
        // The text area's own colour, read beside the panel, is what its margin shows.
        const QRgb text = pixelAt(QPoint(margin.x(), frame->top() - 6));
        QVERIFY2(pixelAt(margin) == text,
            QByteArray("in the margin: " + rgbText(pixelAt(margin)) + " where the editor shows " + rgbText(text)).constData());
        QVERIFY(pixelAt(frame->center()) != text);
        QVERIFY(key(u"Escape"_s));
    }
};

QTEST_MAIN(PanelShapeTest)
#include "panelshapetest.moc"
