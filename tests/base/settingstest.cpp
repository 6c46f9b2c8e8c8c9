#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class SettingsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    [[nodiscard]] QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(path(u"nested/shared.json"_s));
    }

    void typedKeysReadTheirDefaultWhileAbsent()
    {
        Settings settings(path(u"defaults.json"_s));
        QCOMPARE(settings.value(SettingsKeys::webSearchAlwaysOn), true);
        QCOMPARE(settings.value(SettingsKeys::windowOpacity), 1.0);
        QCOMPARE(settings.value(SettingsKeys::searchBarSize), u"standard"_s);
        QCOMPARE(settings.value(SettingsKeys::memoryLimitMB), 128.0);
        QCOMPARE(settings.value(SettingsKeys::edgeDockAccent), u"amber"_s);
        QCOMPARE(settings.value(SettingsKeys::resumeHotkeyModifiers), 6144);
        QVERIFY(!settings.contains(SettingsKeys::webSearchAlwaysOn));
        QCOMPARE(settings.valueOrDefault(u"obsidianNoteDestination"_s), QVariant(u"auto"_s));
        QVERIFY(!settings.valueOrDefault(SettingsKeys::obsidianVaultPath).isValid());
    }

    void defaultsTableHoldsEveryTypedDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("webSearchAlwaysOn") << u"webSearchAlwaysOn"_s << QVariant(true);
        QTest::newRow("customInstructions") << u"customInstructions"_s << QVariant(QString());
        QTest::newRow("screenContextEnabled") << u"screenContextEnabled"_s << QVariant(false);
        QTest::newRow("intentDetectionEnabled") << u"intentDetectionEnabled"_s << QVariant(true);
        QTest::newRow("quorvelBubbleEnabled") << u"quorvelBubbleEnabled"_s << QVariant(true);
        QTest::newRow("windowOpacity") << u"windowOpacity"_s << QVariant(1.0);
        QTest::newRow("edgeDockFinishedCollapsed") << u"edgeDockFinishedCollapsed"_s << QVariant(false);
        QTest::newRow("dictationHotkey") << u"dictationHotkey"_s << QVariant(u"fn"_s);
        QTest::newRow("localLLMTier") << u"localLLMTier"_s << QVariant(QString());
        QTest::newRow("obsidianRecallEnabled") << u"obsidianRecallEnabled"_s << QVariant(true);
        QTest::newRow("hotkeyPreset") << u"hotkeyPreset"_s << QVariant(u"ctrl-space"_s);
    }
    void defaultsTableHoldsEveryTypedDefault()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QCOMPARE(Settings::defaults().value(name), value);
    }

    void valuesKeepTheirTypesOnDisk()
    {
        const QString file = path(u"types.json"_s);
        {
            Settings settings(file);
            settings.setValue(SettingsKeys::webSearchAlwaysOn, false);
            settings.setValue(SettingsKeys::windowOpacity, 0.75);
            settings.setValue(SettingsKeys::searchBarSize, u"huge"_s);
            settings.setStoredValue(SettingsKeys::customHotkeyCode, 49);
            settings.setStoredValue(SettingsKeys::githubExtraScanRoots.name, QStringList{u"~/src"_s});
            settings.setStoredValue(SettingsKeys::userSkills, QByteArray("[{\"id\":1}]\x00\xFF", 13));
            settings.setStoredValue(SettingsKeys::prLastUsedRepoByApp, QVariantMap{{u"_global"_s, u"/repo"_s}});
            settings.setStoredValue(SettingsKeys::linearUserName, u"true"_s);
        }
        Settings reread(file);
        QCOMPARE(reread.value(SettingsKeys::webSearchAlwaysOn), false);
        QCOMPARE(reread.value(SettingsKeys::windowOpacity), 0.75);
        QCOMPARE(reread.value(SettingsKeys::searchBarSize), u"huge"_s);
        QVERIFY(Settings::convert<qint64>(reread.storedValue(SettingsKeys::customHotkeyCode)));
        QCOMPARE(Settings::convert<int>(reread.storedValue(SettingsKeys::customHotkeyCode)), 49);
        QCOMPARE(Settings::convert<QStringList>(reread.storedValue(SettingsKeys::githubExtraScanRoots.name)),
                 QStringList{u"~/src"_s});
        QCOMPARE(reread.storedValue(SettingsKeys::userSkills).toByteArray(), QByteArray("[{\"id\":1}]\x00\xFF", 13));
        QCOMPARE(reread.storedValue(SettingsKeys::prLastUsedRepoByApp).toMap().value(u"_global"_s), QVariant(u"/repo"_s));
        // A text stays a text even when it reads like a Boolean.
        QCOMPARE(reread.storedValue(SettingsKeys::linearUserName).typeId(), int(QMetaType::QString));
    }

    void wrongTypesReadTheDefault_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<double>("opacity");
        QTest::newRow("text") << QVariant(u"maybe"_s) << true << 1.0;
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << true << 1.0;
        QTest::newRow("number") << QVariant(0) << false << 0.0;
        QTest::newRow("bool text") << QVariant(u"false"_s) << false << 1.0;
    }
    void wrongTypesReadTheDefault()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, webSearch);
        QFETCH(double, opacity);
        Settings settings(path(u"wrong.json"_s));
        settings.setStoredValue(SettingsKeys::webSearchAlwaysOn.name, stored);
        settings.setStoredValue(SettingsKeys::windowOpacity.name, stored);
        QCOMPARE(settings.value(SettingsKeys::webSearchAlwaysOn), webSearch);
        QCOMPARE(settings.value(SettingsKeys::windowOpacity), opacity);
    }

    void namesWithSlashesAreKeptWhole()
    {
        Settings settings(path(u"slashes.json"_s));
        const QString a = Settings::suffixedKey(SettingsKeys::obsidianParserVersion, u"/home/u/vault/"_s);
        const QString b = Settings::suffixedKey(SettingsKeys::obsidianParserVersion, u"/home/u/vault"_s);
        const QString c = Settings::suffixedKey(SettingsKeys::obsidianParserVersion, u"\\home%2Fu"_s);
        settings.setStoredValue(a, 1);
        settings.setStoredValue(b, 2);
        settings.setStoredValue(c, 3);
        settings.sync();
        Settings reread(path(u"slashes.json"_s));
        QCOMPARE(reread.storedValue(a).toInt(), 1);
        QCOMPARE(reread.storedValue(b).toInt(), 2);
        QCOMPARE(reread.storedValue(c).toInt(), 3);
        QStringList names = reread.names();
        names.sort();
        QStringList expected{a, b, c};
        expected.sort();
        QCOMPARE(names, expected);
    }

    void perAccountKeys()
    {
        QCOMPARE(Settings::perAccountKey(SettingsKeys::quorvelTodoNotes, u"user-42"_s), u"quorvelTodoNotes:user-42"_s);
        Settings settings(path(u"accounts.json"_s));
        settings.setStoredValue(Settings::perAccountKey(SettingsKeys::quorvelTodoNotes, u"a"_s), u"A"_s);
        QVERIFY(!settings.contains(Settings::perAccountKey(SettingsKeys::quorvelTodoNotes, u"b"_s)));
    }

    void removalAndSignals()
    {
        Settings settings(path(u"signals.json"_s));
        QSignalSpy spy(&settings, &Settings::valueChanged);
        settings.setValue(SettingsKeys::hideFromScreenShare, true);
        QVERIFY(settings.value(SettingsKeys::hideFromScreenShare));
        settings.remove(SettingsKeys::hideFromScreenShare);
        QCOMPARE(settings.value(SettingsKeys::hideFromScreenShare), false);
        settings.setStoredValue(SettingsKeys::activeProjectID, QVariant());
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), u"hideFromScreenShare"_s);
        settings.setStoredValue(SettingsKeys::githubLogin.name, u"octo"_s);
        settings.clear();
        QVERIFY(settings.names().isEmpty());
    }

    void sharedInstanceIsIsolated()
    {
        QCOMPARE(Settings::shared().fileName(), path(u"nested/shared.json"_s));
        Settings::shared().setValue(SettingsKeys::agentHooksRemoved, true);
        Settings::shared().sync();
        QVERIFY(QFile::exists(path(u"nested/shared.json"_s)));
        Settings::shared().clear();
    }

    void unreadableFileIsSetAside()
    {
        const QString file = path(u"broken.json"_s);
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("{ this is not json");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"not a JSON object; a copy was kept"_s));
        {
            Settings settings(file);
            QCOMPARE(settings.value(SettingsKeys::webSearchAlwaysOn), true);
            settings.setValue(SettingsKeys::webSearchAlwaysOn, false);
            settings.sync();
        }
        const QStringList copies = QDir(m_dir.path()).entryList({u"broken.json.unreadable-*"_s});
        QCOMPARE(copies.size(), 1);
        QFile kept(m_dir.filePath(copies.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{ this is not json"));
        QCOMPARE(Settings(file).value(SettingsKeys::webSearchAlwaysOn), false);
    }

    void concurrentUseIsSafe()
    {
        Settings settings(path(u"threads.json"_s));
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads.append(QThread::create([&settings, t] {
                for (int i = 0; i < 200; ++i) {
                    settings.setStoredValue(u"counter%1"_s.arg(t), i);
                    (void)settings.value(SettingsKeys::windowOpacity);
                }
            }));
            threads.last()->start();
        }
        for (QThread *thread : std::as_const(threads)) {
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        QCOMPARE(settings.storedValue(u"counter3"_s).toInt(), 199);
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "settingstest.moc"
