// The Quorvel QML module loads offscreen; its theme and accessibility settings are reachable.
#include "panel/ui/AccessibilitySettings.h"
#include "panel/ui/QmlEngineSetup.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace Qt::StringLiterals;

class QmlModuleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QObject> build(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl(u"qrc:/test/Probe.qml"_s));
        std::unique_ptr<QObject> object(component.create());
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

        AccessibilitySettings::shared().setReduceMotion(true);
        const auto reset = qScopeGuard([] { AccessibilitySettings::shared().setReduceMotion(false); });
        QCOMPARE(probe->property("reduceMotion").toBool(), true);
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
        QCOMPARE(QFontInfo(QFont(family)).family(), family);
    }
};

QTEST_MAIN(QmlModuleTest)
#include "qmlmoduletest.moc"
