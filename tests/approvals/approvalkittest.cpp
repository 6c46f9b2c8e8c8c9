// The approval kit's controls and status card: their looks by state as rules, and the QML drawn
// offscreen (rows that come and go with their fields, the footnote's indent, the keys the card's
// actions and the header's close button answer, the title field's growth, the chips' cut titles).
#include "approvals/ApprovalButtonLook.h"
#include "approvals/ApprovalKitLook.h"
#include "approvals/ui/ApprovalMarkImages.h"

#include "platform/ui/QmlEngineSetup.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQml/QJSEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ApprovalKitLook;

namespace {

// Tests the kit at two depths: the look functions are called directly and compared with exact
// colours and sizes, while the QML controls are loaded into shown windows and asked for geometry,
// visibility, signals and pixels. Most control tests go through KitScene, whose create() has to
// return true before item() or root may be used. Key presses and pointer moves enter through the
// window, and the outcome is read from the items, a signal spy or ActionLog. Layout can settle
// after creation, so many checks poll instead of comparing at once.
QColor kitTestWhite(float a)
{
    return QColor::fromRgbF(1, 1, 1, a);
}

/// One control of the module in a window of its own.
struct KitScene {
    // Members are destroyed in reverse order, so the item goes before the window that shows it and
    // the engine that runs its bindings.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;

    KitScene() { QmlEngineSetup::prepare(engine); }

    // Builds `file` as the root item of a window of this size. False means that the component did
    // not build, that its root is no QQuickItem, or that the window was not exposed in time;
    // `error` explains only trouble with the component.
    bool create(const QString &file, const QVariantMap &properties, QSize size = QSize(460, 320))
    {
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(file));
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        error = component.errorString();
        if (!root)
            return false;
        window.resize(size);
        root->setParentItem(window.contentItem());
        // Only the width is imposed. The height stays the control's own, so tests can check
        // heights such as 54 or 26.
        root->setWidth(size.width());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Searches all descendants by objectName and gives null when none matches; root has to be set.
    QQuickItem *item(const QString &name) const { return root->findChild<QQuickItem *>(name); }
};

// Three actions, one per key, that report to `actionLog`.
const char16_t *const statusActionsScript = uR"([
    { label: "Try again", role: "primary", key: "confirm", action: function() { actionLog.hit("retry") } },
    { label: "Give up", role: "quiet", key: "cancel", action: function() { actionLog.hit("give up") } },
    { label: "Edit", role: "secondary", key: "none", action: function() { actionLog.hit("edit") } }
])";

// The same mark drawn from its file (left) and from the engine's served copy (right).
const char16_t *const servedMarksScene = uR"(import QtQuick
            Item {
                width: 80; height: 40
                property string fromFile
                property string served
                property real content
                component Mark: Image {
                    y: 4; width: content; height: content
                    sourceSize: Qt.size(content * 2, content * 2)
                    fillMode: Image.PreserveAspectFit; smooth: true; mipmap: true
                }
                Mark { x: 4; source: fromFile }
                Mark { x: 44; source: served }
            })";

} // namespace

/// Records which of the status card's actions ran.
class ActionLog : public QObject {
    Q_OBJECT
public:
    // Kept in call order, so comparing the list checks order and repeats as well as names.
    QStringList hits;
    Q_INVOKABLE void hit(const QString &name) { hits.append(name); }
};

class ApprovalKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // For a 26 tile the contents are shares of its side: 0.66 gives 17.16, 0.58 gives 15.08 and
    // 0.5 gives 13. The symbol row reuses the Gmail name to show that the largest share goes with
    // the asset kind.
    void marksFitTheirSquare_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("content");
        QTest::newRow("Gmail logo") << int(MarkSource::Kind::asset) << u"GmailLogo"_s << 17.16;
        QTest::newRow("other logo") << int(MarkSource::Kind::asset) << u"LinearLogo"_s << 15.08;
        QTest::newRow("symbol") << int(MarkSource::Kind::symbol) << u"GmailLogo"_s << 13.0;
    }
    void marksFitTheirSquare()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(double, content);
        const MarkGeometry geometry = markGeometry({ MarkSource::Kind(kind), name }, 26);
        QCOMPARE(geometry.content, content);
        // The radius is 26 × 0.32 = 8.32 in all three rows, so it follows the tile and not the
        // mark.
        QCOMPARE(geometry.tileRadius, 8.32);
    }

    // The marks served once per engine draw exactly what reading each asset's file drew, at the
    // sizes the cards give them (Gmail's is not square, so it is read taller than its box).
    void servedMarksDrawAsTheirFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("content");
        QTest::newRow("GitHub, header") << u"GitHubLogo"_s << 15.08;
        QTest::newRow("Gmail, header") << u"GmailLogo"_s << 17.16;
        QTest::newRow("Linear, header") << u"LinearLogo"_s << 15.08;
        QTest::newRow("Slack, deck") << u"SlackLogo"_s << 7.54;
        QTest::newRow("Gmail, deck") << u"GmailLogo"_s << 8.58;
    }
    // Draws both versions in one scene and compares the two halves of a single grab. Each mark
    // starts 4 points into its own 40 point half (x 4 and x 44), so both meet the pixel grid alike
    // and antialiasing cannot tell them apart.
    void servedMarksDrawAsTheirFiles()
    {
        QFETCH(QString, name);
        QFETCH(double, content);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(QString::fromUtf16(servedMarksScene).toUtf8(), QUrl(u"marks.qml"_s));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties(QVariantMap {
                { u"fromFile"_s, QString(u"qrc:/qt/qml/Quorvel/approvals/qml/assets/"_s + name + u".svg"_s) },
                { u"served"_s, QString(u"image://approvalmark/"_s + name) }, { u"content"_s, content } })));
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.setColor(QColor(28, 29, 34));
        window.resize(80, 40);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
        const QImage fromFile = drawn.copy(0, 0, 40, 40);
        const QImage served = drawn.copy(40, 0, 40, 40);
        // Two blank halves would be equal too, so the final comparison means something only once
        // one half differs from plain background.
        QImage background(fromFile.size(), fromFile.format());
        background.fill(QColor(28, 29, 34));
        QVERIFY(fromFile != background); // the mark was drawn at all
        QCOMPARE(served, fromFile);
    }

    // Only a plain asset name reaches the assets folder.
    void markNamesStayInTheAssets_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent folder") << u"../qml/assets/GitHubLogo"_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s;
        QTest::newRow("missing") << u"NoSuchLogo"_s;
        QTest::newRow("empty") << QString();
    }
    void markNamesStayInTheAssets()
    {
        QFETCH(QString, id);
        ApprovalMarkImageProvider provider;
        // Starts invalid, so the size checked at the end must have been written by the provider.
        QSize size(-1, -1);
        QVERIFY(provider.requestImage(id, &size, QSize(30, 30)).isNull());
        QVERIFY(!provider.requestImage(u"GitHubLogo"_s, &size, QSize(30, 30)).isNull());
        // By the image provider's contract this is the image's original size, here 32 by 32, not
        // the 30 by 30 requested.
        QCOMPARE(size, QSize(32, 32));
    }

    // All four pairs of the two flags. Disabled outranks hovering: the last row expects the same
    // colours as the one before it.
    void iconButtonByState_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("fill");
        // No fill is white with alpha 0. Qt::transparent is black with alpha 0 and would not
        // compare equal.
        QTest::newRow("rest") << true << false << kitTestWhite(0.4f) << kitTestWhite(0);
        QTest::newRow("hovered") << true << true << kitTestWhite(0.78f) << kitTestWhite(0.085f);
        QTest::newRow("disabled") << false << false << kitTestWhite(0.2f) << kitTestWhite(0);
        QTest::newRow("disabled, hovered: no fill") << false << true << kitTestWhite(0.2f) << kitTestWhite(0);
    }
    void iconButtonByState()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, hovering);
        const IconButtonLook look = iconButton(enabled, hovering);
        QTEST(look.label, "label");
        QTEST(look.fill, "fill");
    }

    // The second flag cancels the shrinking: (true, false) gives 0.92, but with both set the scale
    // is 1.0, as without a press.
    void pressingShrinksOnlyWithMotion()
    {
        QCOMPARE(iconButtonScale(true, false), 0.92);
        QCOMPARE(iconButtonScale(true, true), 1.0);
        QCOMPARE(iconButtonScale(false, false), 1.0);
    }

    void surfacesAndChips()
    {
        // A disabled chip keeps its resting fill under the pointer.
        QCOMPARE(chipSurface(true, true).fill, ApprovalPalette::chipHoverFill());
        QCOMPARE(chipSurface(true, false).fill, ApprovalPalette::fieldFill());
        QCOMPARE(chipSurface(false, true).fill, ApprovalPalette::fieldFill());
        QCOMPARE(chipSurface(true, true).border, ApprovalPalette::fieldStroke());
        QCOMPARE(chipOpacity(Chip::menu, false), 0.6);
        QCOMPARE(chipOpacity(Chip::action, false), 0.5);
        QCOMPARE(chipOpacity(Chip::action, true), 1.0);

        const SurfaceLook invalid = fieldSurface(true);
        QCOMPARE(invalid.fill, QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, 0.055f));
        QCOMPARE(invalid.border, QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, 0.46f));
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(fieldSurface(false), (SurfaceLook { ApprovalPalette::fieldFill(), ApprovalPalette::fieldStroke() }));
        QCOMPARE(titleFieldColor(true), ApprovalPalette::dangerTint());
        QCOMPARE(titleFieldColor(false), ApprovalPalette::textPrimary());
        // A default QColor is invalid and stands for no tint, which gives the dim white; a valid
        // colour comes back unchanged.
        QCOMPARE(labelColor(QColor()), kitTestWhite(0.38f));
        QCOMPARE(labelColor(ApprovalPalette::warningTint()), ApprovalPalette::warningTint());
    }

    void glyphTiles_data()
    {
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("fill");
        const QColor green = QColor::fromRgbF(48 / 255.f, 209 / 255.f, 88 / 255.f, 0.13f);
        const QColor orange = QColor::fromRgbF(1, 159 / 255.f, 10 / 255.f, 0.12f);
        QTest::newRow("working") << int(Glyph::working) << QString() << 0.0 << false << ApprovalPalette::tileFill();
        QTest::newRow("success") << int(Glyph::success) << u"checkmark"_s << 15.0 << true << green;
        QTest::newRow("failure") << int(Glyph::failure) << u"exclamationmark.triangle.fill"_s << 14.0 << false
                                 << orange;
        // glyph() is given the kind alone, so for this kind it can settle size and fill but not
        // which symbol is shown.
        QTest::newRow("symbol") << int(Glyph::symbol) << QString() << 15.0 << false << ApprovalPalette::tileFill();
    }
    void glyphTiles()
    {
        QFETCH(int, glyph);
        // Qualified because the fetched local `glyph` hides the function of that name.
        const GlyphLook look = ApprovalKitLook::glyph(Glyph(glyph));
        QTEST(look.symbol, "symbol");
        QTEST(look.fontSize, "fontSize");
        QTEST(look.bold, "bold");
        QTEST(look.fill, "fill");
    }

    // A bare card leaves no empty rows; the footnote starts under the text only beside a tile.
    void statusCardRowsComeWithTheirFields()
    {
        KitScene bare;
        QVERIFY2(bare.create(u"ApprovalStatusView.qml"_s,
                     { { u"glyph"_s, u"success"_s }, { u"title"_s, u"Sent"_s }, { u"detail"_s, u"To Ana"_s } }),
            qPrintable(bare.error));
        auto *head = bare.item(u"statusHead"_s);
        // Layouts can get their sizes on a later pass, so nothing is measured until the head has a
        // height.
        QTRY_VERIFY(head->height() > 0);
        for (const QString &row : { u"footnoteRow"_s, u"linkRow"_s, u"actionRow"_s })
            QVERIFY2(!bare.item(row)->isVisible(), qPrintable(row));
        // Hidden rows may add neither height nor spacing: a head of 40 has to give a card of
        // exactly 92.
        QCOMPARE(bare.root->implicitHeight(), head->height() + 52);

        // The transient layout moves the footnote 48 to the right, the standing one leaves it at
        // 0.
        for (const auto &[layout, indent] : { std::pair { u"transient"_s, 48.0 }, std::pair { u"standing"_s, 0.0 } }) {
            KitScene scene;
            QVERIFY2(scene.create(u"ApprovalStatusView.qml"_s,
                         { { u"glyph"_s, u"failure"_s }, { u"layout"_s, layout }, { u"title"_s, u"Not sent"_s },
                             { u"footnote"_s, u"Nothing left this computer."_s },
                             { u"link"_s, QUrl(u"https://example.com/a/very/long/address"_s) } }),
                qPrintable(scene.error));
            auto *footnote = scene.item(u"footnoteRow"_s);
            QTRY_VERIFY(footnote->isVisible());
            QTRY_COMPARE(footnote->x(), indent);
            QVERIFY(scene.item(u"linkRow"_s)->isVisible());
            QCOMPARE(scene.item(u"linkRow"_s)->height(), 32.0);
        }
    }

    // The path runs from C++ into script and back: the actions go in as a property, a key press
    // makes the card call the matching function, and that function calls hit() on the log.
    void statusCardKeysRunTheirActions()
    {
        KitScene scene;
        ActionLog log;
        scene.engine.globalObject().setProperty(u"actionLog"_s, scene.engine.newQObject(&log));
        // The log lives on the stack and has no parent; without this the script engine would count
        // it as its own and could delete it during garbage collection.
        QQmlEngine::setObjectOwnership(&log, QQmlEngine::CppOwnership);
        const QJSValue actions = scene.engine.evaluate(QString::fromUtf16(statusActionsScript));
        QVERIFY(!actions.isError());
        QVERIFY2(scene.create(u"ApprovalStatusView.qml"_s,
                     { { u"glyph"_s, u"failure"_s }, { u"title"_s, u"Not sent"_s },
                         { u"actions"_s, QVariant::fromValue(actions) } }),
            qPrintable(scene.error));
        // Key presses are meant for the active window, and being exposed does not make it active.
        scene.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.window));
        QTRY_VERIFY(scene.item(u"actionRow"_s)->isVisible());
        QTest::keyClick(&scene.window, Qt::Key_Return);
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        // Return and Escape each run one action, in that order; the action whose key is "none"
        // must leave no trace.
        QCOMPARE(log.hits, (QStringList { u"retry"_s, u"give up"_s }));
    }

    void headerCloseAnswersEscapeUnlessDisabled()
    {
        for (const bool disabled : { false, true }) {
            KitScene scene;
            QVERIFY2(scene.create(u"ApprovalCardHeader.qml"_s,
                         { { u"markKind"_s, u"asset"_s }, { u"markName"_s, u"GmailLogo"_s },
                             { u"title"_s, u"Email draft"_s }, { u"subtitle"_s, QString() },
                             { u"closeDisabled"_s, disabled } }),
                qPrintable(scene.error));
            // The signal is declared in QML, so it has no C++ member pointer and is named by its
            // signature.
            QSignalSpy closed(scene.root.get(), SIGNAL(close()));
            scene.window.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&scene.window));
            QTest::keyClick(&scene.window, Qt::Key_Escape);
            QCOMPARE(closed.count(), disabled ? 0 : 1);
            auto *close = scene.item(u"closeButton"_s);
            QCOMPARE(close->property("labelColor").value<QColor>(), kitTestWhite(disabled ? 0.2f : 0.4f));
            QCOMPARE(scene.root->height(), 54.0);
            QVERIFY(scene.item(u"headerSubtitle"_s)->isVisible());
        }
    }

    // The close button's fill is made only while it shows: none at rest, the hover fill while the
    // pointer is over the button, none again once it has left.
    void closeButtonFillShowsOnlyUnderThePointer()
    {
        KitScene scene;
        QVERIFY2(scene.create(u"ApprovalCardHeader.qml"_s,
                     { { u"markKind"_s, u"asset"_s }, { u"markName"_s, u"GmailLogo"_s },
                         { u"title"_s, u"Email draft"_s } }),
            qPrintable(scene.error));
        QQuickItem *close = scene.item(u"closeButton"_s);
        auto *fill = close->property("background").value<QQuickItem *>();
        QVERIFY(fill);
        // Asks again at each call, because the item is made and destroyed as the pointer comes and
        // goes and a kept pointer would dangle.
        const auto shape = [fill] { return fill->property("item").value<QQuickItem *>(); };
        QVERIFY(!shape());
        QTest::mouseMove(&scene.window, close->mapToScene(QPointF(14, 14)).toPoint());
        QTRY_VERIFY(shape());
        QTRY_COMPARE(shape()->property("color").value<QColor>(), kitTestWhite(0.085f));
        // Still inside the window but off the button, so hovering ends through an ordinary move.
        QTest::mouseMove(&scene.window, QPoint(4, 50));
        QTRY_VERIFY(!shape());
    }

    // Measures one line first and judges later heights as multiples of it, so no font size is
    // written into the test.
    void wrappingTitleGrowsToThreeLines()
    {
        KitScene scene;
        QVERIFY2(scene.create(u"ApprovalTitleField.qml"_s,
                     { { u"placeholder"_s, u"Issue title"_s }, { u"wraps"_s, true }, { u"text"_s, u"Short"_s } },
                     QSize(200, 200)),
            qPrintable(scene.error));
        const double oneLine = scene.root->implicitHeight();
        QVERIFY(oneLine > 0);
        scene.root->setProperty("text", u"A title long enough to need more lines than one"_s);
        QTRY_VERIFY(scene.root->implicitHeight() > oneLine * 1.5);
        scene.root->setProperty("text", QString(u"many words "_s).repeated(30));
        QTRY_COMPARE(scene.root->property("visibleLines").toInt(), 3);
        const double threeLines = scene.root->implicitHeight();
        // The margins leave room for padding that does not grow with the text: for a line of 20
        // the height may lie between 50 and 70.
        QVERIFY(threeLines > oneLine * 2.5 && threeLines < oneLine * 3.5);
        scene.root->setProperty("text", QString(u"many words "_s).repeated(60));
        // Going from 330 to 660 characters must change nothing. A polling check would pass at once
        // on the old height, so the wait gives unwanted growth time to show.
        QTest::qWait(20);
        QCOMPARE(scene.root->implicitHeight(), threeLines);

        KitScene single;
        QVERIFY(single.create(u"ApprovalTitleField.qml"_s,
            { { u"wraps"_s, false }, { u"text"_s, QString(u"many words "_s).repeated(30) } }, QSize(200, 200)));
        QCOMPARE(single.root->implicitHeight(), oneLine);
    }

    void chipTitlesAreCutAtTheirWidths_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("maxWidth");
        QTest::newRow("menu chip") << u"ApprovalMenuChip.qml"_s << 150.0;
        QTest::newRow("action chip") << u"ApprovalActionChip.qml"_s << 190.0;
    }
    void chipTitlesAreCutAtTheirWidths()
    {
        QFETCH(QString, file);
        QFETCH(double, maxWidth);
        KitScene scene;
        // Six repeats make 126 characters, too wide for either limit, so the width has to stop
        // exactly there.
        QVERIFY2(scene.create(file, { { u"title"_s, QString(u"Engineering platform "_s).repeated(6) } }),
            qPrintable(scene.error));
        auto *title = scene.item(u"chipTitle"_s);
        QTRY_COMPARE(title->width(), maxWidth);
        // Text sets `truncated` when it elides, which a title merely clipped by its parent would
        // not.
        QVERIFY(title->property("truncated").toBool());
        QCOMPARE(scene.root->height(), 26.0);
    }
};

QTEST_MAIN(ApprovalKitTest)
#include "approvalkittest.moc"
