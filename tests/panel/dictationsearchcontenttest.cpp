// The dictation overlay of the search bar: its texts follow the recording state and the stored
// hold key, and only recording offers a stop button.
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "panel/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class DictationSearchContentTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void showsTheStateOfTheRecording()
    {
        Settings::shared().setValue(SettingsKeys::dictationHotkey, u"rightOption"_s);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import Quorvel\nDictationSearchContent { isRecording: true; isAskSession: true; levels: [0, 0.5, 1] }",
            QUrl(u"qrc:/test/Probe.qml"_s));
        std::unique_ptr<QObject> content(component.create());
        QVERIFY2(content, qPrintable(component.errorString()));

        const auto texts = [&] { return content->property("texts").toMap(); };
        QCOMPARE(texts().value(u"title"_s).toString(), u"Listening"_s);
        QCOMPARE(texts().value(u"hint"_s).toString(), u"Release right ⌥ to ask"_s);
        auto *stop = content->findChild<QQuickItem *>(u"stopButton"_s);
        QVERIFY(stop);
        QVERIFY(stop->isVisible());
        QVERIFY(content->findChild<QQuickItem *>(u"levelMeter"_s)->isVisible());

        content->setProperty("isRecording", false);
        QCOMPARE(texts().value(u"title"_s).toString(), u"Transcribing"_s);
        QCOMPARE(texts().value(u"hint"_s).toString(), u"Preparing your question"_s);
        QVERIFY(!stop->isVisible());
        QVERIFY(content->findChild<QQuickItem *>(u"transcribingSpinner"_s)->isVisible());
        QVERIFY(!content->findChild<QQuickItem *>(u"levelMeter"_s)->isVisible());
    }
};

QTEST_MAIN(DictationSearchContentTest)
#include "dictationsearchcontenttest.moc"
