/*
 * Checks the removal of retired hook entries at three levels: cleaning a parsed settings object,
 * rewriting or deleting one file on disk, and the complete run that also clears a support folder
 * and stored settings. Each run of a test, data rows included, starts with a new temporary
 * directory and a Settings store inside it, so the home and support folders are plain subfolders
 * that vanish afterwards. Inputs are JSON texts put together from the shared hook entries. Results
 * are compared as parsed objects, or byte by byte where a file's layout or its being untouched
 * matters.
 */
#include "app/RetiredAgentHooks.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty object for text that isn't JSON or whose top level is no object, so a broken text
// can't be told from "{}" by this result alone.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open doesn't create folders, so the path down to the file is made first. Writing to
    // an existing file replaces its content.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty, just as an empty file does, so filesOnDisk asks
// QFile::exists whether a file is gone.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first two entries must be taken out, the third must stay. One names its script by a full
// path with an argument after it, the other as an argument of sh, so comparing the whole command
// with a script name would find neither.
const QByteArray bridge = R"({"type":"command","command":"/x/hooks/quorvel-agent-event.sh stop"})";
const QByteArray permission = R"({"type":"command","command":"sh quorvel-permission-request-codex.sh"})";
const QByteArray other = R"({"type":"command","command":"notify-send done"})";

} // namespace

class RetiredAgentHooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<Settings>(m_dir->filePath(u"defaults.json"_s));
    }
    void cleanup()
    {
        // The settings go first, since their file lies in the directory that the next line deletes
        // with all its content.
        m_settings.reset();
        m_dir.reset();
    }

    void cleaning_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("expected");
        // The first group loses its only entry and disappears with it, while the group with a
        // matcher and the unrelated "model" member stay.
        QTest::newRow("bridge group removed, other group and members kept")
            << R"({"model":"x","hooks":{"Stop":[{"hooks":[)" + bridge + R"(]},{"matcher":"*","hooks":[)" + other
                + R"(]}]}})"
            << R"({"model":"x","hooks":{"Stop":[{"matcher":"*","hooks":[)" + other + R"(]}]}})"_ba;
        // Only the entry is taken out: the group still has one left, so it keeps its place and its
        // matcher.
        QTest::newRow("group keeps its other entry")
            << R"({"hooks":{"SessionStart":[{"matcher":"m","hooks":[)" + bridge + "," + other + R"(]}]}})"
            << R"({"hooks":{"SessionStart":[{"matcher":"m","hooks":[)" + other + R"(]}]}})"_ba;
        // Emptiness moves upwards: both groups lose their only entry, so the groups go, then the
        // events "Stop" and "PermissionRequest", then "hooks" itself, which leaves "{}".
        QTest::newRow("only bridge hooks: hooks member removed") << R"({"hooks":{"Stop":[{"hooks":[)" + bridge
                + R"(]}],"PermissionRequest":[{"hooks":[)" + permission + R"(]}]}})"
                                                                 << "{}"_ba;
        // A number can't name a script, so the entry with 7 stays and keeps its group alive when
        // the entry beside it goes.
        QTest::newRow("command that is not a text is kept")
            << R"({"hooks":{"Stop":[{"hooks":[{"command":7},)" + bridge + R"(]}]}})"
            << R"({"hooks":{"Stop":[{"hooks":[{"command":7}]}]}})"_ba;
        // The entry would be removed under "Stop", but cleaning is bound to certain event names
        // and "PreToolUse" isn't one of them.
        QTest::newRow("other event names untouched")
            << R"({"hooks":{"PreToolUse":[{"hooks":[)" + bridge + R"(]}]}})"
            << R"({"hooks":{"PreToolUse":[{"hooks":[)" + bridge + R"(]}]}})"_ba;
        // One element that is no object, here the 1, is enough for the whole event to be left as
        // it is, even the group beside it that would otherwise go.
        QTest::newRow("event value of another shape untouched")
            << R"({"hooks":{"Stop":[1,{"hooks":[)" + bridge + R"(]}]}})"
            << R"({"hooks":{"Stop":[1,{"hooks":[)" + bridge + R"(]}]}})"_ba;
        QTest::newRow("hooks not an object") << R"({"hooks":[1]})"_ba
                                             << R"({"hooks":[1]})"_ba;
    }
    void cleaning()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, expected);
        // Comparing parsed objects makes member order and spacing irrelevant; filesOnDisk checks
        // the written layout.
        QCOMPARE(RetiredAgentHooks::cleanedHookSettings(parse(settings)), parse(expected));
    }

    void filesOnDisk()
    {
        const QString home = m_dir->filePath(u"home"_s);
        const QString claude = home + u"/.claude/settings.json"_s;
        const QString codex = home + u"/.codex/hooks.json"_s;
        QVERIFY(writeFile(claude, R"({"b":1,"hooks":{"Stop":[{"hooks":[)" + bridge + R"(]}]},"a":"x/y"})"));
        QVERIFY(writeFile(codex, R"({"hooks":{"SessionEnd":[{"hooks":[)" + permission + R"(]}]}})"));
        // The last argument decides about a file with nothing left in it: with true it is deleted,
        // as the codex file is below, with false it stays as an empty object.
        RetiredAgentHooks::stripAgentHooks(home, u".claude/settings.json"_s, false);
        RetiredAgentHooks::stripAgentHooks(home, u".codex/hooks.json"_s, true);
        // Rewritten pretty-printed with sorted keys, slashes not escaped.
        QCOMPARE(readFile(claude), "{\n    \"a\": \"x/y\",\n    \"b\": 1\n}\n"_ba);
        QVERIFY(!QFile::exists(codex));
        // Hidden files are listed too, so a leftover whose name begins with a dot would raise the
        // count above the one settings file.
        QVERIFY(QDir(home + u"/.claude"_s).entryList(QDir::Files | QDir::Hidden).size() == 1); // no staging left

        // Only bridge hooks in the file that is kept: an empty object stays.
        QVERIFY(writeFile(claude, R"({"hooks":{"Stop":[{"hooks":[)" + bridge + R"(]}]}})"));
        RetiredAgentHooks::stripAgentHooks(home, u".claude/settings.json"_s, false);
        QCOMPARE(parse(readFile(claude)), QJsonObject());
        // A missing file would also parse to an empty object, so this makes sure that the file is
        // there and holds an object's text.
        QVERIFY(readFile(claude).startsWith('{'));
    }

    void filesLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The spaces inside this text would be lost in any rewrite, so equal bytes afterwards show
        // that the file wasn't written anew.
        QTest::newRow("no bridge command, odd layout") << R"({ "hooks" : {"Stop":[{"hooks":[)" + other + "]}]}}"_ba;
        // The text contains part of a script's name but can't be parsed, so finding the name isn't
        // enough reason to touch the file.
        QTest::newRow("not JSON") << "{\"hooks\": quorvel-agent-event"_ba;
        // This is valid JSON, yet it gets the same warning as broken text, because settings must
        // be an object at the top.
        QTest::newRow("top level array") << "[" + bridge + "]"_ba;
        QTest::newRow("empty") << QByteArray();
    }
    void filesLeftAlone()
    {
        QFETCH(QByteArray, content);
        const QString home = m_dir->filePath(u"home"_s);
        const QString codex = home + u"/.codex/hooks.json"_s;
        QVERIFY(writeFile(codex, content));
        // An announced message that never comes fails the test, so it is announced just for the
        // two rows that cause it, and before the call that logs it. The odd-layout row has a space
        // after its brace and doesn't match.
        if (content.startsWith("[") || content.startsWith("{\"hooks\": q"))
            QTest::ignoreMessage(QtWarningMsg, "hooks.json isn't readable JSON; leaving it alone.");
        RetiredAgentHooks::stripAgentHooks(home, u".codex/hooks.json"_s, true);
        QCOMPARE(readFile(codex), content);
    }

    void onceAndThenNever()
    {
        const QString home = m_dir->filePath(u"home"_s);
        const QString support = m_dir->filePath(u"support"_s);
        // One agent's file is unreadable and the other agent's doesn't exist; neither may keep the
        // rest of the run from finishing.
        QVERIFY(writeFile(home + u"/.claude/settings.json"_s, "not json"));
        QVERIFY(writeFile(support + u"/hooks/quorvel-agent-event.sh"_s, "#!/bin/sh"));
        QVERIFY(writeFile(support + u"/hooks/quorvel-permission-request-codex.sh"_s, "#!/bin/sh"));
        QVERIFY(writeFile(support + u"/agent-events/1.json"_s, "{}"));
        QVERIFY(writeFile(support + u"/bridge-state.json"_s, "{}"));
        QVERIFY(writeFile(support + u"/beta-events.jsonl"_s, "{}"));
        // A link named like a bridge folder is removed itself; what it points to stays.
        QVERIFY(writeFile(m_dir->filePath(u"elsewhere/keep.txt"_s), "keep"));
        QVERIFY(QFile::link(m_dir->filePath(u"elsewhere"_s), support + u"/orchestrator"_s));
        // One key holds true and the other false, as both must go whatever their value is.
        m_settings->setStoredValue(u"agentHooksInstalled"_s, true);
        m_settings->setStoredValue(u"agentBridgeEnabled"_s, false);

        QTest::ignoreMessage(QtWarningMsg, "settings.json isn't readable JSON; leaving it alone.");
        auto work = RetiredAgentHooks::removeRetiredAgentHooks(*m_settings, home, support);
        // Both keys are checked before the wait: they are removed within the call itself, not by
        // the work it hands back.
        QVERIFY(!m_settings->contains(u"agentHooksInstalled"_s));
        QVERIFY(!m_settings->contains(u"agentBridgeEnabled"_s));
        work.waitForFinished();
        // The run counts as done although one settings file couldn't be cleaned, so that file
        // isn't tried again at a later start.
        QVERIFY(m_settings->value(SettingsKeys::agentHooksRemoved));
        // The listing includes folders, so it also shows that "hooks", "agent-events" and the
        // "orchestrator" link are gone. The beta events file lies in the same folder but isn't
        // part of the removal.
        QCOMPARE(
            QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { u"beta-events.jsonl"_s });
        QVERIFY(QFile::exists(m_dir->filePath(u"elsewhere/keep.txt"_s)));
        QCOMPARE(readFile(home + u"/.claude/settings.json"_s), "not json"_ba);

        // Done: nothing is read or removed any more.
        QVERIFY(writeFile(support + u"/bridge-state.json"_s, "{}"));
        // The key is put back so that the second run has something to remove in the settings as
        // well as on disk; the stored mark must stop both.
        m_settings->setStoredValue(u"agentBridgeEnabled"_s, true);
        RetiredAgentHooks::removeRetiredAgentHooks(*m_settings, home, support).waitForFinished();
        QVERIFY(QFile::exists(support + u"/bridge-state.json"_s));
        QVERIFY(m_settings->contains(u"agentBridgeEnabled"_s));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
};

QTEST_MAIN(RetiredAgentHooksTest)
#include "retiredagenthookstest.moc"
