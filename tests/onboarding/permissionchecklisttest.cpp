// The permission checklist's refreshes and requests, the permission window's texts, and the
// settings pages and links they open (real settings tools: recording programs on a temporary PATH).
#include "onboarding/PermissionChecklist.h"
#include "onboarding/PermissionSetupView.h"
#include "platform/permissions/DesktopSettingsLinks.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

/// Writes an executable that appends its arguments, one per line, to `record`.
void writeRecordingTool(const QString &path, const QString &record)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(record) + "'; done\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

} // namespace

class PermissionChecklistTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ManualClock m_clock;
    PermissionSnapshot m_state;
    int m_reads = 0;
    QStringList m_actions;

    PermissionEnvironment environment()
    {
        PermissionEnvironment environment;
        environment.read = [this] {
            ++m_reads;
            return m_state;
        };
        environment.enableAccessibility = [this] {
            m_actions << u"enable"_s;
            return true;
        };
        environment.openPane = [this](DesktopSettingsLinks::Pane pane) {
            m_actions << (pane == DesktopSettingsLinks::Pane::sound ? u"sound"_s : u"accessibility"_s);
        };
        environment.clock = &m_clock;
        environment.settings = &Settings::shared();
        return environment;
    }

private Q_SLOTS:
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s)); }

    void init()
    {
        Settings::shared().clear();
        m_state = {};
        m_reads = 0;
        m_actions.clear();
    }

    void reportsOnAppearThenEveryTickAndOnActivationUntilHidden()
    {
        PermissionChecklist checklist(false, environment());
        QList<PermissionSnapshot> reports;
        checklist.onChange = [&reports](const PermissionSnapshot &snapshot) { reports << snapshot; };
        QCOMPARE(m_reads, 1); // the state made at creation
        m_state = { true, false, true };
        checklist.setShown(true);
        // The appear report carries the state read at creation; the poll's first refresh the new one.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0), PermissionSnapshot {});
        QCOMPARE(reports.at(1), (PermissionSnapshot { true, false, true }));
        // Its row is hidden, yet the microphone is reported.
        QCOMPARE(checklist.rows().size(), 2);

        m_clock.advance(PermissionChecklist::pollInterval - std::chrono::milliseconds(1));
        QCOMPARE(reports.size(), 2);
        m_clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(reports.size(), 3); // also when nothing changed

        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        QCOMPARE(reports.size(), 4);

        checklist.setShown(false);
        const int reads = m_reads;
        m_clock.advance(PermissionChecklist::pollInterval * 4);
        QCoreApplication::processEvents();
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        QCOMPARE(m_reads, reads);
        QCOMPARE(reports.size(), 4);
    }

    void requestsAskOnlyWhatIsMissing()
    {
        PermissionChecklist checklist(true, environment());
        int reports = 0;
        checklist.onChange = [&reports](const PermissionSnapshot &) { ++reports; };

        checklist.request(PermissionChecklist::accessibilityRow);
        QCOMPARE(m_actions, (QStringList { u"enable"_s, u"accessibility"_s }));
        checklist.request(PermissionChecklist::captureRow);
        checklist.request(PermissionChecklist::microphoneRow);
        // Capture has nothing to ask: only the read again.
        QCOMPARE(m_actions, (QStringList { u"enable"_s, u"accessibility"_s, u"sound"_s }));
        QCOMPARE(reports, 3);

        m_state = { true, true, true };
        checklist.refresh();
        m_actions.clear();
        for (int row = 0; row < 3; ++row)
            checklist.request(row);
        QVERIFY(m_actions.isEmpty());
        const QVariantList rows = checklist.rows();
        QCOMPARE(rows.size(), 3);
        for (const QVariant &row : rows) {
            QCOMPARE(row.toMap().value(u"buttonTitle"_s).toString(), u"Allowed"_s);
            QVERIFY(row.toMap().value(u"granted"_s).toBool());
        }
    }

    void rowsNameTheDesktopsWords()
    {
        Settings::shared().setValue(SettingsKeys::dictationHotkey, u"rightOption"_s);
        PermissionChecklist checklist(true, environment());
        const QVariantList rows = checklist.rows();
        QCOMPARE(rows.at(1).toMap().value(u"title"_s).toString(), u"Screen capture"_s);
        QCOMPARE(rows.at(0).toMap().value(u"buttonTitle"_s).toString(), u"Allow access"_s);
        // No desktop asks per application for the microphone.
        QCOMPARE(rows.at(2).toMap().value(u"buttonTitle"_s).toString(), u"Open Settings"_s);
        QVERIFY(rows.at(2).toMap().value(u"detail"_s).toString().endsWith(u"hold right Alt."_s));
    }

    void permissionWindowFollowsItsChecklist()
    {
        m_state = { true, false, false };
        PermissionSetupView view(environment());
        QSignalSpy continued(&view, &PermissionSetupView::continueRequested);
        QCOMPARE(view.readinessCaption(), u"1 OF 3 READY"_s);
        QCOMPARE(view.title(), u"Finish connecting Quorvel."_s);
        view.openQuorvel();
        QCOMPARE(continued.count(), 0); // disabled until everything is granted
        view.setVisible(true);
        m_state = { true, true, true };
        m_clock.advance(PermissionChecklist::pollInterval);
        QCOMPARE(view.readinessCaption(), u"ALL ACCESS READY"_s);
        QCOMPARE(view.title(), u"Quorvel is fully connected."_s);
        QCOMPARE(view.primaryLabel(), u"Open Quorvel"_s);
        view.openQuorvel();
        view.continueForNow();
        QCOMPARE(continued.count(), 2);
        view.setVisible(false);
    }

    void settingsToolIsTheFirstOnPath_data()
    {
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        const int access = int(DesktopSettingsLinks::Pane::accessibility);
        const int sound = int(DesktopSettingsLinks::Pane::sound);
        QTest::newRow("gnome access") << QStringList { u"gnome-control-center"_s, u"systemsettings"_s } << access
                                      << u"gnome-control-center"_s << u"universal-access"_s;
        QTest::newRow("gnome sound") << QStringList { u"gnome-control-center"_s } << sound
                                     << u"gnome-control-center"_s << u"sound"_s;
        QTest::newRow("kde access") << QStringList { u"systemsettings5"_s, u"systemsettings"_s } << access
                                    << u"systemsettings"_s << u"kcm_access"_s;
        QTest::newRow("kde 5 sound") << QStringList { u"systemsettings5"_s } << sound << u"systemsettings5"_s
                                     << u"kcm_pulseaudio"_s;
        QTest::newRow("none") << QStringList {} << sound << QString() << QString();
    }
    void settingsToolIsTheFirstOnPath()
    {
        QFETCH(QStringList, tools);
        QFETCH(int, pane);
        QFETCH(QString, program);
        QTemporaryDir bin;
        for (const QString &tool : tools)
            writeRecordingTool(bin.filePath(tool), bin.filePath(u"record"_s));
        const std::optional<DesktopSettingsLinks::Command> command
            = DesktopSettingsLinks::commandFor(DesktopSettingsLinks::Pane(pane), bin.path() + u":/nonexistent"_s);
        QCOMPARE(command.has_value(), !program.isEmpty());
        if (command) {
            QCOMPARE(command->program, bin.filePath(program));
            QTEST(command->arguments.value(0), "argument");
        }
    }

    void settingsToolRunsWithoutAShell()
    {
        // A folder name a shell would split into two commands.
        QTemporaryDir root;
        const QString folder = root.filePath(u"tools; touch pwned"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString record = root.filePath(u"record"_s);
        writeRecordingTool(folder + u"/gnome-control-center"_s, record);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder) + ":/usr/bin:/bin");
        const bool started = DesktopSettingsLinks::openPane(DesktopSettingsLinks::Pane::sound);
        qputenv("PATH", oldPath);
        QVERIFY(started);
        const auto recorded = [&record] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_COMPARE(recorded(), u"sound\n"_s);
        QVERIFY(!QFile::exists(QDir::current().filePath(u"pwned"_s)));
        QVERIFY(!QFile::exists(root.filePath(u"pwned"_s)));
    }

    void onlyWebAndMailLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://example.com/help"_s << true;
        QTest::newRow("http") << u"http://example.com"_s << true;
        QTest::newRow("mailto") << u"mailto:help@example.com"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("settings pane") << u"x-apple.systempreferences:com.apple.preference.security"_s << false;
        QTest::newRow("no host") << u"https://"_s << false;
        QTest::newRow("not a link") << u"open the settings"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyWebAndMailLinksOpen()
    {
        QFETCH(QString, link);
        QTEST(DesktopSettingsLinks::isOpenableLink(link), "opens");
        if (!DesktopSettingsLinks::isOpenableLink(link))
            QVERIFY(!DesktopSettingsLinks::openUrlString(link));
    }
};

QTEST_MAIN(PermissionChecklistTest)
#include "permissionchecklisttest.moc"
