// Shortcuts in the settings window: the words a stored shortcut is shown in, what the recorders
// accept, the hot keys as loaded, and the command letters with their swap.
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "settings/SettingsHotkeys.h"
#include "settings/ShortcutDisplay.h"

#include <QTemporaryDir>
#include <QtTest/QTest>

#include <X11/keysym.h>

using namespace Qt::StringLiterals;

// Checks the conversions between key events, stored numbers and displayed text, plus the loading
// and saving of shortcuts through a settings object. Qt Test runs each slot once per row of its
// matching _data function, with init and cleanup around every run, so a row starts from settings
// of its own. A shortcut is a pair of key code and modifier mask; the rows use 4096 for Ctrl, 2048
// for Alt, 512 for Shift and 256 for Super. Display and recorder tests work on plain values, while
// the hot key and command letter tests go through m_settings.
class ShortcutDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the temporary directory is removed.
    std::unique_ptr<Settings> m_settings;

private Q_SLOTS:
    // The row's tag becomes the file name, so tags must stay usable as one. Tests without rows
    // have no tag and share the plain ".json" path.
    void init() { m_settings = std::make_unique<Settings>(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".json"_s)); }
    void cleanup()
    {
        // Clearing comes before the reset because a later test can open the same path again.
        m_settings->clear();
        m_settings.reset();
    }

    void displayNames_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+Space") << 49u << 4096u << u"Ctrl+Space"_s;
        QTest::newRow("fixed order") << 49u << 6144u << u"Ctrl+Alt+Space"_s;
        // The mask is 6912, and the names come out as Ctrl, Alt, Shift, Super whatever the order
        // of the bits.
        QTest::newRow("all four") << 36u << (4096u | 2048u | 512u | 256u) << u"Ctrl+Alt+Shift+Super+\u21A9"_s;
        // 768 is 512 + 256. Shift is spelled out, so the key shows as its plain digit and not as
        // the symbol Shift would type.
        QTest::newRow("digit without shift") << 19u << 768u << u"Shift+Super+2"_s;
        // Zero is a real key code, so it can't double as a marker for "no key".
        QTest::newRow("code 0 is A") << 0u << 4096u << u"Ctrl+A"_s;
        QTest::newRow("letter upper-cased") << 4u << 2048u << u"Alt+H"_s;
        QTest::newRow("punctuation") << 43u << 4096u << u"Ctrl+,"_s;
        QTest::newRow("function key") << 122u << 0u << u"F1"_s;
        QTest::newRow("arrow") << 126u << 256u << u"Super+\u2191"_s;
        QTest::newRow("escape") << 53u << 0u << u"\u238B"_s;
        // 65536 lies outside the four known bits and must leave no trace in the text.
        QTest::newRow("other bits ignored") << 49u << (4096u | 65536u) << u"Ctrl+Space"_s;
        QTest::newRow("unknown key") << 250u << 4096u << u"Ctrl+?"_s;
    }
    void displayNames()
    {
        QFETCH(quint32, code);
        QFETCH(quint32, modifiers);
        QFETCH(QString, text);
        QCOMPARE(ShortcutDisplay::shortcutText(code, modifiers), text);
    }

    void commandLetters()
    {
        // Letters are stored in lower case and raised only for display.
        QCOMPARE(ShortcutDisplay::commandLetterText(u"h"_s), u"Ctrl+H"_s);
        QCOMPARE(ShortcutDisplay::commandLetterText(u"P"_s), u"Ctrl+P"_s);
        // The field keeps Ctrl+V and Ctrl+A for pasting and selecting.
        QCOMPARE(ShortcutDisplay::commandLetterText(u"v"_s), u"Ctrl+Shift+V"_s);
        QCOMPARE(ShortcutDisplay::commandLetterText(u"a"_s), u"Ctrl+Shift+A"_s);
    }

    void hotkeyRecorderNeedsControlAltOrSuper_data()
    {
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("kind"); // 0 cancel, 1 commit, 2 refused
        QTest::addColumn<quint32>("code");
        QTest::addColumn<quint32>("mask");
        const int ctrl = int(Qt::ControlModifier);
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+K") << quint32(XK_k) << int(Qt::Key_K) << ctrl << 1 << 40u << 4096u;
        // Shift adds to the mask, 4096 + 512 = 4608, and the upper-case keysym still maps to code
        // 0. A commit with code 0 must not be taken for a failure.
        QTest::newRow("Shift+Ctrl+A") << quint32(XK_A) << int(Qt::Key_A) << (ctrl | shift) << 1 << 0u << 4608u;
        QTest::newRow("Super+Space") << quint32(XK_space) << int(Qt::Key_Space) << int(Qt::MetaModifier) << 1 << 49u << 256u;
        QTest::newRow("Alt+2") << quint32(XK_2) << int(Qt::Key_2) << int(Qt::AltModifier) << 1 << 19u << 2048u;
        // Shift alone doesn't qualify, since Shift+A is ordinary typing.
        QTest::newRow("Shift+A refused") << quint32(XK_A) << int(Qt::Key_A) << shift << 2 << 0u << 0u;
        QTest::newRow("bare key refused") << quint32(XK_k) << int(Qt::Key_K) << 0 << 2 << 0u << 0u;
        // Ctrl is held here, so the refusal comes from the key having no stored code.
        QTest::newRow("unmapped key refused") << quint32(XK_Print) << int(Qt::Key_Print) << ctrl << 2 << 0u << 0u;
    }
    void hotkeyRecorderNeedsControlAltOrSuper()
    {
        QFETCH(quint32, keysym);
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(int, kind);
        QFETCH(quint32, code);
        QFETCH(quint32, mask);
        const quint32 stored = SettingsHotkeys::storedModifiers(Qt::KeyboardModifiers(modifiers));
        // The event takes the same two steps for every row: Qt modifiers become a stored mask,
        // keysym and Qt key become a stored code, and hotkeyPress judges the result.
        const SettingsHotkeys::RecorderOutcome outcome
            = SettingsHotkeys::hotkeyPress(SettingsHotkeys::storedKeyCode(keysym, qtKey), false, stored);
        QCOMPARE(int(outcome.kind), kind);
        // The pair is compared only for commits; in refused rows the code and mask columns are
        // fillers.
        if (kind == 1)
            QCOMPARE(outcome.pair, (SettingsHotkeys::KeyPair { code, mask }));
        // With the second argument true the press cancels, even though Ctrl is held and would
        // otherwise allow a commit.
        QCOMPARE(int(SettingsHotkeys::hotkeyPress(code, true, 4096).kind), 0);
    }

    void letterRecorder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<QString>("letter");
        QTest::newRow("k") << u"k"_s << int(Qt::Key_K) << u"k"_s;
        QTest::newRow("Shift+K") << u"K"_s << int(Qt::Key_K) << u"k"_s;
        // With Ctrl held the text is a control character, so the letter has to be found through
        // the Qt key.
        QTest::newRow("Ctrl+K") << u"\u000B"_s << int(Qt::Key_K) << u"k"_s;
        QTest::newRow("digit") << u"5"_s << int(Qt::Key_5) << QString();
        QTest::newRow("accented") << u"\u00E9"_s << int(Qt::Key_Eacute) << QString();
        QTest::newRow("tab") << u"\t"_s << int(Qt::Key_Tab) << QString();
    }
    void letterRecorder()
    {
        QFETCH(QString, text);
        QFETCH(int, qtKey);
        QFETCH(QString, letter);
        // A refused press yields no value, which value_or turns into the empty string those rows
        // expect.
        QCOMPARE(SettingsHotkeys::letterPress(text, qtKey).value_or(QString()), letter);
    }

    void hotkeysLoad_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QList<quint32>>("open");
        QTest::addColumn<QList<quint32>>("zuz");
        QTest::newRow("defaults") << QVariantMap {} << QList<quint32> { 49, 4096 } << QList<quint32> { 6, 6144 };
        // A preset changes only the modifiers of the open key here: 2048 in place of the default
        // 4096, with code 49 kept.
        QTest::newRow("preset") << QVariantMap { { u"hotkeyPreset"_s, u"opt-space"_s } } << QList<quint32> { 49, 2048 }
                                << QList<quint32> { 6, 6144 };
        QTest::newRow("custom") << QVariantMap { { u"customHotkeyCode"_s, 40 }, { u"customHotkeyModifiers"_s, 4096 } }
                                << QList<quint32> { 40, 4096 } << QList<quint32> { 6, 6144 };
        // 2304 is 2048 + 256. Stored zeros must be told apart from absent values, or a recorded
        // Ctrl+A would be lost on loading.
        QTest::newRow("code 0 with Ctrl survives")
            << QVariantMap { { u"customHotkeyCode"_s, 0 }, { u"customHotkeyModifiers"_s, 4096 },
                   { u"zuzHotkeyCode"_s, 0 }, { u"zuzHotkeyModifiers"_s, 2304 } }
            << QList<quint32> { 0, 4096 } << QList<quint32> { 0, 2304 };
        // Mask 512 is Shift only, so the custom pair is dropped and the preset decides: 4096 +
        // 2048 = 6144. The other key has code 0 with no stored modifiers and returns to its
        // default.
        QTest::newRow("code 0 without a required bit falls back")
            << QVariantMap { { u"customHotkeyCode"_s, 0 }, { u"customHotkeyModifiers"_s, 512 },
                   { u"hotkeyPreset"_s, u"ctrl-opt-space"_s }, { u"zuzHotkeyCode"_s, 0 } }
            << QList<quint32> { 49, 6144 } << QList<quint32> { 6, 6144 };
        QTest::newRow("negative and text fall back")
            << QVariantMap { { u"customHotkeyCode"_s, -4 }, { u"zuzHotkeyCode"_s, u"x"_s } }
            << QList<quint32> { 49, 4096 } << QList<quint32> { 6, 6144 };
    }
    void hotkeysLoad()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QList<quint32>, open);
        QFETCH(QList<quint32>, zuz);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            m_settings->setStoredValue(it.key(), it.value());
        const SettingsHotkeys::Hotkeys keys = SettingsHotkeys::loadHotkeys(*m_settings);
        QCOMPARE((QList<quint32> { keys.open.code, keys.open.modifiers }), open);
        QCOMPARE((QList<quint32> { keys.zuz.code, keys.zuz.modifiers }), zuz);
        // No row stores anything for this key, so it must keep its default whatever happens to the
        // other two.
        QCOMPARE(keys.screenText, (SettingsHotkeys::KeyPair { 19, 768 }));
    }

    void commandLettersSwapAndStayUnique()
    {
        QMap<QString, QString> letters = SettingsHotkeys::loadCommandShortcuts(*m_settings);
        QCOMPARE(letters.value(u"history"_s), u"h"_s);
        QCOMPARE(letters.value(u"clipboard"_s), u"v"_s);

        // The capital is lowered on saving. "h" belongs to history, so pin takes it and history
        // receives pin's former "p", which keeps every letter unique.
        SettingsHotkeys::saveCommandShortcut(u"H"_s, CommandShortcut::pin, *m_settings);
        letters = SettingsHotkeys::loadCommandShortcuts(*m_settings);
        QCOMPARE(letters.value(u"pin"_s), u"h"_s);
        QCOMPARE(letters.value(u"history"_s), u"p"_s);

        // Setting a command to its own letter changes nothing else.
        SettingsHotkeys::saveCommandShortcut(u"h"_s, CommandShortcut::pin, *m_settings);
        // Comparing the whole map also catches a change to a command that wasn't involved.
        QCOMPARE(SettingsHotkeys::loadCommandShortcuts(*m_settings), letters);

        // Stored texts: empty reads the default, a longer one its first letter.
        m_settings->setStoredValue(SettingsKeys::commandShortcutPrefix + u"settings"_s, QString());
        m_settings->setStoredValue(SettingsKeys::commandShortcutPrefix + u"attachment"_s, u"Xy"_s);
        letters = SettingsHotkeys::loadCommandShortcuts(*m_settings);
        QCOMPARE(letters.value(u"settings"_s), u"s"_s);
        QCOMPARE(letters.value(u"attachment"_s), u"x"_s);

        // The composer's table writes through the port when one is given.
        QList<std::pair<CommandShortcut, QString>> written;
        // Attachment holds "x" and clipboard holds "v" at this point, so this save needs a swap
        // and therefore two writes.
        SettingsHotkeys::saveCommandShortcut(u"x"_s, CommandShortcut::clipboard, *m_settings,
            [&](CommandShortcut command, const QString &letter) { written.append({ command, letter }); });
        QCOMPARE(written.size(), 2);
        // The displaced command is written first, then the one being set; the checks fix this
        // order.
        QCOMPARE(written.at(0), std::make_pair(CommandShortcut::attachment, u"v"_s));
        QCOMPARE(written.at(1), std::make_pair(CommandShortcut::clipboard, u"x"_s));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file, and it
// must come after the class.
QTEST_MAIN(ShortcutDisplayTest)
#include "shortcutdisplaytest.moc"
