// The Quorvel QML module loads offscreen; its theme and accessibility settings are reachable, and
// the integration button draws with the approval button.
#include "platform/ui/AccessibilitySettings.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test prepares a fresh QML engine, compiles a small probe document from a string and reads
// the outcome back through the probe's properties, so it needs no C++ type behind the theme or the
// button. The engine must be prepared before the probe is built, because the probe imports the
// Quorvel module, and it is declared first so that it outlives the probe.
// AccessibilitySettings::shared() outlives every engine here, so a test that changes it has to put
// the value back.
class QmlModuleTest : public QObject {
    Q_OBJECT

private:
    // The component dies on return while the object it created lives on, owned by the caller.
    std::unique_ptr<QObject> build(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        // The URL only names the source in messages and serves as the base for relative addresses;
        // the text itself comes from the byte array.
        component.setData(source, QUrl(u"qrc:/test/Probe.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        // A source that does not compile, or an import that is not found, gives null. The errors
        // are logged here and the caller's QVERIFY fails the test, as QVERIFY cannot return from a
        // function with a result.
        if (!object) {
            qWarning() << component.errors();
        }
        return object;
    }

private Q_SLOTS:
    void themeAndSettingsLoad()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        const auto probe = build(engine, R"(
            import QtQuick
            import Quorvel
            QtObject {
                property color primary: Theme.textPrimary
                property int appear: Theme.appearDuration
                property string family: Theme.fontFamily
                property bool reduceMotion: AccessibilitySettings.reduceMotion
                property bool reduceTransparency: AccessibilitySettings.reduceTransparency
            })");
        QVERIFY(probe);
        QCOMPARE(probe->property("primary").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.92f));
        QCOMPARE(probe->property("appear").toInt(), 320);
        QCOMPARE(probe->property("family").toString(), u"Inter"_s);
        QCOMPARE(probe->property("reduceMotion").toBool(), false);
        QCOMPARE(probe->property("reduceTransparency").toBool(), false);

        // The probe already exists, so it can show the new value only if its binding follows the
        // setting's change.
        AccessibilitySettings::shared().setReduceMotion(true);
        // A failing QCOMPARE returns early; the guard still restores the setting for the tests
        // after it.
        const auto reset = qScopeGuard([] { AccessibilitySettings::shared().setReduceMotion(false); });
        QCOMPARE(probe->property("reduceMotion").toBool(), true);
    }

    void integrationButtonDrawsTheApprovalButton_data()
    {
        QTest::addColumn<QString>("emphasis");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("fill");
        const QColor dimLabel = QColor::fromRgbF(1, 1, 1, 0.28f);
        const QColor dimFill = QColor::fromRgbF(1, 1, 1, 0.035f);
        QTest::newRow("primary") << u"primary"_s << true << QColor::fromRgbF(0, 0, 0, 0.86f)
                                 << QColor::fromRgbF(1, 1, 1, 0.88f);
        QTest::newRow("secondary") << u"secondary"_s << true << QColor::fromRgbF(1, 1, 1, 0.56f)
                                   << QColor::fromRgbF(1, 1, 1, 0.065f);
        // The float divisor matters: 69 / 255 in integers would be 0.
        QTest::newRow("destructive") << u"destructive"_s << true << QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, 0.84f)
                                     << QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, 0.09f);
        // Disabled rows expect the same dim pair whatever the emphasis.
        QTest::newRow("primary, disabled") << u"primary"_s << false << dimLabel << dimFill;
        QTest::newRow("destructive, disabled") << u"destructive"_s << false << dimLabel << dimFill;
    }
    void integrationButtonDrawsTheApprovalButton()
    {
        QFETCH(QString, emphasis);
        QFETCH(bool, enabled);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        // The aliases make both buttons reachable as properties of the probe. The first row yields
        // emphasis: "primary"; enabled: true.
        const auto probe = build(engine,
            "import QtQuick\nimport Quorvel\nItem {\n"
            "  property alias short_: short_\n  property alias long_: long_\n"
            "  IntegrationButton { id: short_; text: \"Connect\"; emphasis: \""
                + emphasis.toLatin1() + "\"; enabled: " + (enabled ? "true" : "false") + " }\n"
                + "  IntegrationButton { id: long_; text: \"Disconnect every account of this workspace\" }\n}");
        QVERIFY(probe);
        const auto *button = probe->property("short_").value<QObject *>();
        QVERIFY(button);
        QTEST(button->property("labelColor").value<QColor>(), "label");
        QTEST(button->property("fillColor").value<QColor>(), "fill");
        QCOMPARE(button->property("scale").toDouble(), 1.0);
        // The minimum width holds a short label; a long one widens the button; regular height.
        QCOMPARE(button->property("implicitWidth").toDouble(), 118.0);
        QCOMPARE(button->property("implicitHeight").toDouble(), 30.0);
        const auto *wide = probe->property("long_").value<QObject *>();
        QVERIFY(wide->property("implicitWidth").toDouble() > 118.0);
    }

    void fontFamiliesAreInstalled_data()
    {
        QTest::addColumn<QString>("property");
        QTest::newRow("system text") << u"fontFamily"_s;
        QTest::newRow("rounded") << u"roundedFontFamily"_s;
        QTest::newRow("monospaced") << u"monoFontFamily"_s;
    }
    void fontFamiliesAreInstalled()
    {
        QFETCH(QString, property);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        const auto probe = build(engine,
            "import QtQuick\nimport Quorvel\nQtObject { property string family: Theme." + property.toLatin1() + " }");
        QVERIFY(probe);
        const QString family = probe->property("family").toString();
        // QFontInfo names the font really matched, while QFont would only echo the request, so a
        // family that is not installed shows up as a different name.
        QCOMPARE(QFontInfo(QFont(family)).family(), family);
    }
};

QTEST_MAIN(QmlModuleTest)
#include "qmlmoduletest.moc"
