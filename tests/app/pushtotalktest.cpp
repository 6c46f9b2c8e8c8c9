/*
 * Feeds key codes and modifier flags to a PushToTalk object and checks which hooks it calls. Each
 * hook appends a word to m_calls, so one list shows both what was called and in what order, while
 * two flags stand for the panel's visibility and the sign-in state. isActive() is read straight
 * after a key event, but the hook calls are compared after the event loop has had a turn, since
 * they may come later.
 */
#include "app/PushToTalk.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
namespace F = KeyEventFlags;

class PushToTalkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too. The folder and file name stay the same, hence the clear(),
    // and the flags go back to true because panelHidden() changes them.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"defaults.json"_s));
        m_settings->clear();
        m_calls.clear();
        m_panelVisible = true;
        m_signedIn = true;
        PushToTalk::Hooks hooks;
        // The hooks read the members when called, so a test can change a flag after the object is
        // built.
        hooks.panelVisible = [this] { return m_panelVisible; };
        hooks.isAuthenticated = [this] { return m_signedIn; };
        hooks.togglePanel
            = [this](bool fromDictation) { m_calls << (fromDictation ? u"open for dictation"_s : u"toggle"_s); };
        hooks.startRecording = [this](bool ask) { m_calls << (ask ? u"start ask"_s : u"start"_s); };
        hooks.stopRecording = [this] { m_calls << u"stop"_s; };
        m_ptt = std::make_unique<PushToTalk>(*m_settings, hooks);
    }
    void cleanup()
    {
        // PushToTalk was built on *m_settings, so it goes first.
        m_ptt.reset();
        m_settings.reset();
    }

    void pasteShortcut_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<bool>("paste");
        QTest::newRow("command+v") << F::command << u"v"_s << true;
        // Shift is allowed, with the capital V it produces; Option or Control beside Command is
        // not.
        QTest::newRow("command+shift+V") << (F::command | F::shift) << u"V"_s << true;
        QTest::newRow("command+option+v") << (F::command | F::option) << u"v"_s << false;
        QTest::newRow("control+command+v") << (F::command | F::control) << u"v"_s << false;
        QTest::newRow("plain v") << quint64(0) << u"v"_s << false;
        QTest::newRow("command+c") << F::command << u"c"_s << false;
    }
    void pasteShortcut()
    {
        QFETCH(quint64, flags);
        QFETCH(QString, characters);
        QFETCH(bool, paste);
        QCOMPARE(isPasteShortcut(flags, characters), paste);
    }

    void holdAndRelease()
    {
        // Right Control by default: press records, other keys and repeats are ignored, release stops.
        m_ptt->handleDictationKey(62, F::control);
        // Control is still set in these flags, so only the key code 56 tells this event from the
        // dictation key's.
        m_ptt->handleDictationKey(56, F::control | F::shift); // another key's flags event
        m_ptt->handleDictationKey(62, F::control); // repeat
        m_ptt->handleDictationKey(62, 0);
        QTRY_COMPARE(m_calls, (QStringList { u"start"_s, u"stop"_s }));
        QVERIFY(!m_ptt->isActive());
    }

    void storedFnMeansRightControl()
    {
        // Stored after init() built the object, so the choice has to count from the next key event
        // on.
        m_settings->setValue(SettingsKeys::dictationHotkey, u"fn"_s);
        m_ptt->handleDictationKey(63, F::function);
        QVERIFY(!m_ptt->isActive());
        m_ptt->handleDictationKey(62, F::control);
        QVERIFY(m_ptt->isActive());
    }

    void chosenKeyOnly()
    {
        m_settings->setValue(SettingsKeys::dictationHotkey, u"rightOption"_s);
        // Carries the same flag as key 61 below, so the flag alone must not start a recording.
        m_ptt->handleDictationKey(58, F::option); // left Option
        m_ptt->handleDictationKey(63, F::function);
        QVERIFY(!m_ptt->isActive());
        m_ptt->handleDictationKey(61, F::option);
        QVERIFY(m_ptt->isActive());
        QTRY_COMPARE(m_calls, QStringList { u"start"_s });
    }

    void panelHidden_data()
    {
        QTest::addColumn<bool>("askMode");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("active");
        QTest::newRow("ask mode off") << false << true << QStringList {} << false;
        QTest::newRow("ask mode, signed out") << true << false << QStringList { u"toggle"_s } << false;
        QTest::newRow("ask mode, signed in")
            << true << true << QStringList { u"open for dictation"_s, u"start ask"_s } << true;
    }
    void panelHidden()
    {
        QFETCH(bool, askMode);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, calls);
        QFETCH(bool, active);
        m_settings->setValue(SettingsKeys::dictationAskModeEnabled, askMode);
        m_panelVisible = false;
        m_signedIn = signedIn;
        m_ptt->handleDictationKey(62, F::control);
        // The active state is settled within the key event itself, before any pending events run.
        QCOMPARE(m_ptt->isActive(), active);
        QCoreApplication::processEvents();
        QCOMPARE(m_calls, calls);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<PushToTalk> m_ptt;
    QStringList m_calls;
    bool m_panelVisible = true;
    bool m_signedIn = true;
};

QTEST_MAIN(PushToTalkTest)
#include "pushtotalktest.moc"
