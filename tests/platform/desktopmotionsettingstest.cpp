// test-unity: off
// The desktop's animation settings: KDE's kdeglobals factor (a table of file texts, then a file
// rewritten under a watch) and GNOME's "enable-animations" over GLib's in-memory settings backend.
#include "platform/appearance/DesktopMotionSettings.h"

#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#undef signals
#include <gio/gio.h>
// GIO's GDBusInterfaceInfo has a field called signals, which Qt's macro of that name would
// rewrite, so the macro is lifted for the include and put back here.
#define signals Q_SIGNALS

using namespace Qt::StringLiterals;

// The result has three states, so the test table needs the optional itself as a column type, and
// QTest stores its cells through the meta-type system.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// QSaveFile writes a temporary file and renames it over the path on commit, so the path ends up as
// a new file and not as changed content. A failed QVERIFY returns from this helper only; the
// calling test runs on with the failure recorded.
void writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());
}

// g_settings_new aborts the process on an unknown schema and writing an unknown key fails as hard,
// so both are looked up first. The lookup hands over a reference, released below; the default
// source is not ours to release.
bool gnomeSchemaInstalled()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    const bool has = schema && g_settings_schema_has_key(schema, "enable-animations");
    if (schema)
        g_settings_schema_unref(schema);
    return has;
}

} // namespace

class DesktopMotionSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Never the user's own settings database.
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    // A factor of zero means true and a positive one false. The optional stays empty when the
    // group, the key or a readable number is missing, so "no answer" differs from "animations
    // wanted".
    void kdeFactor_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<bool>>("reduces");
        QTest::newRow("zero") << QByteArray("[General]\nColorScheme=Breeze\n\n[KDE]\nAnimationDurationFactor=0\n")
                              << std::optional<bool>(true);
        QTest::newRow("slower") << QByteArray("[KDE]\nAnimationDurationFactor=2.5\n") << std::optional<bool>(false);
        QTest::newRow("flags suffix and spaces") << QByteArray("[KDE]\n AnimationDurationFactor[$i] = 0.0 \n")
                                                 << std::optional<bool>(true);
        QTest::newRow("another group") << QByteArray("[KDE Action Restrictions]\nAnimationDurationFactor=0\n")
                                       << std::optional<bool>();
        QTest::newRow("absent") << QByteArray("[KDE]\nSingleClick=false\n") << std::optional<bool>();
        QTest::newRow("not a number") << QByteArray("[KDE]\nAnimationDurationFactor=fast\n") << std::optional<bool>();
    }
    void kdeFactor()
    {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<bool>, reduces);
        QCOMPARE(DesktopMotion::kdeReducesMotion(content), reduces);
    }

    void kdeFileFollowed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"kdeglobals"_s);
        writeFile(path, "[KDE]\nAnimationDurationFactor=0\n");
        DesktopMotionSettings settings(path);
        QVERIFY(settings.reduceMotion());
        // The spy is attached after the first read, so the count of 1 below stands for the rewrite
        // alone.
        QSignalSpy changed(&settings, &DesktopMotionSettings::reduceMotionChanged);
        // Replaced, as the desktop's settings write it.
        writeFile(path, "[KDE]\nAnimationDurationFactor=1\n");
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!settings.reduceMotion());
        // Removing the file first leaves a moment with nothing at the path to watch. Only the end
        // state is checked, so the number of signals on the way stays open.
        QFile::remove(path);
        writeFile(path, "[KDE]\nAnimationDurationFactor=0\n");
        QTRY_VERIFY(settings.reduceMotion());
    }

    void gnomeSettingFollowed()
    {
        if (!gnomeSchemaInstalled())
            QSKIP("the GNOME interface schema is not installed");
        QTemporaryDir dir;
        // No kdeglobals exists in the fresh directory, so KDE gives no answer and the GNOME key
        // decides.
        DesktopMotionSettings settings(dir.filePath(u"kdeglobals"_s));
        QVERIFY(!settings.reduceMotion());
        QSignalSpy changed(&settings, &DesktopMotionSettings::reduceMotionChanged);
        GSettings *gnome = g_settings_new("org.gnome.desktop.interface");
        // The key has the opposite sense: animations FALSE must come out as reduceMotion() true.
        g_settings_set_boolean(gnome, "enable-animations", FALSE);
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(settings.reduceMotion());
        g_settings_set_boolean(gnome, "enable-animations", TRUE);
        QTRY_VERIFY(!settings.reduceMotion());
        g_object_unref(gnome);
    }
};

QTEST_GUILESS_MAIN(DesktopMotionSettingsTest)
#include "desktopmotionsettingstest.moc"
