// The stores of skills, Zuz Links and floating windows on real settings files and their sealed
// records: seeding, the rules that admit a name and a destination in their order, lookup,
// relaunch, stored data that does not decode, and a list changed while the keyring is locked.
#include "account/AtRestEnvelope.h"
#include "account/KeyringWait.h"
#include "base/settings/Settings.h"
#include "integrations/ConnectionRecords.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/SkillStore.h"
#include "composer/stores/ZuzLinkStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Lists written through one store are read back by a second store built over the same path, which
// stands for a relaunch. sealed() must run on a Settings before the stores read it, because it
// attaches the sealed records that storedBytes() later looks into. This flag is shared by the
// whole program: the sealed file asks it whether the key can be had. Clearing it before a store is
// built plays a locked keyring, and init() sets it back for the next test.
bool keyThere = true;

/// The records the stores over `settings` keep their lists in: a sealed file beside it, as the
/// application's are, under a key of the test's own.
Settings &sealed(Settings &settings)
{
    // The same bytes on each call give the same key, so records sealed through one Settings open
    // again through another on the same path. The result is dereferenced unchecked, which holds
    // because the array has exactly the size the key type asks for.
    const AtRestKey key = *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x2a'));
    // The path derives from the folder of the settings file. For m_dir/defaults.json that is
    // m_dir/connections.dat, the name init() removes, so the two places must change together.
    auto file = std::make_shared<SealedValues>(QFileInfo(settings.fileName()).dir().filePath(u"connections.dat"_s),
        [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); },
        SealedFile::LogLines { &lcConnections(), "connection records", "the connection records" },
        [] { return keyThere; });
    // The records object is not kept in a variable here. Code that holds just the Settings finds
    // it again with ConnectionRecords::of(), as storedBytes() does.
    new ConnectionRecords({ std::move(file), &settings }, &settings);
    return settings;
}

/// A settings file with a Zuz Link store and a window store that judge names against each other.
struct DestinationStores {
    // Members are built in the order they are declared, so sealed(settings) has run for links by
    // the time windows is built on the plain settings. Moving windows ahead of links would build
    // it before the records are attached.
    explicit DestinationStores(const QString &path)
        : settings(path)
        , links(sealed(settings))
        , windows(settings)
    {
        // The stores point at each other, which can be set up only once both exist. Without these
        // two calls neither store could tell that the other already holds a name.
        links.setCopilotStore(&windows);
        windows.setZuzLinkStore(&links);
    }
    Settings settings;
    ZuzLinkStore links;
    CopilotStore windows;
};

// A key with no record reads as an empty array. Parsed as JSON that gives a list of size 0, so a
// check for one entry fails on a missing record instead of crashing.
QByteArray storedBytes(Settings &settings, const QString &key)
{
    return ConnectionRecords::of(settings).value(key).value_or(QByteArray());
}

} // namespace

// One temporary folder serves the whole run, and the tests are kept apart by init(), which Qt Test
// calls before each test function and each data row.
class ComposerStoresTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(u"defaults.json"_s); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Both files have to go. The settings file holds the flag that says skills were seeded and
        // the other holds the lists, so a leftover of either would change what the next store
        // starts with.
        QFile::remove(path());
        QFile::remove(m_dir.filePath(u"connections.dat"_s));
        // The locked-keyring test clears this flag, and a failed check there returns before it is
        // set again. Resetting it here keeps such a failure from spreading to later tests.
        keyThere = true;
    }

    void seedsHumanizeOnce()
    {
        {
            Settings settings(path());
            SkillStore store(sealed(settings));
            QCOMPARE(store.skills().size(), 1);
            QCOMPARE(store.skills().first().name, u"Humanize"_s);
            // The length is counted in UTF-8 bytes, not in characters, so a change to the built-in
            // text needs a new number here even if it swaps one character for another of different
            // width.
            QCOMPARE(store.skills().first().instructions.toUtf8().size(), 482);
            QVERIFY(!store.skills().first().instructions.endsWith(u'\n'));
            QCOMPARE(settings.storedValue(u"userSkillsSeeded"_s).toBool(), true);
            QCOMPARE(QJsonDocument::fromJson(storedBytes(settings, u"userSkills"_s)).array().size(), 1);
            // Removing the seeded skill leaves an empty list together with the seeded flag. The
            // second store must go by the flag: judging by the empty list would bring the deleted
            // skill back.
            store.remove(store.skills().first().id);
            settings.sync();
        }
        Settings settings(path());
        SkillStore relaunched(sealed(settings));
        QVERIFY(relaunched.skills().isEmpty());
    }

    void addsUpdatesAndInvokesSkills()
    {
        Settings settings(path());
        // Set before the store is built, since building it is what seeds. The list then starts
        // empty, so first() is the skill added below and the count towards the limit starts at
        // zero.
        settings.setStoredValue(u"userSkillsSeeded"_s, true);
        SkillStore store(sealed(settings));
        QVERIFY(!store.add(u"   "_s, u"x"_s));
        QVERIFY(!store.add(u"Tone"_s, u" \n "_s));
        QVERIFY(store.add(u"  Press Release! \n"_s, u"  Announce it.\n"_s));
        QCOMPARE(store.skills().first().name, u"Press Release!"_s);
        QCOMPARE(store.skills().first().instructions, u"Announce it."_s);

        // A skill typed alone does nothing; with text after it, the text is the message.
        QVERIFY(!store.invocation(u"/pressrelease"_s).skill);
        QCOMPARE(store.invocation(u"/pressrelease  "_s).message, u"/pressrelease  "_s);
        // The leading spaces are skipped, PressRelease matches the slug pressrelease whatever its
        // case, and the blanks after it are dropped. The line break inside the message stays. In
        // "/press release" further down the typed word is just "press", which is no skill's slug.
        const SkillStore::Invocation invoked = store.invocation(u"  /PressRelease   We ship\nmonday"_s);
        QCOMPARE(invoked.skill->name, u"Press Release!"_s);
        QCOMPARE(invoked.message, u"We ship\nmonday"_s);
        QVERIFY(!store.invocation(u"/press release"_s).skill);
        QCOMPARE(store.skillInvoked(u"/pressrelease go"_s)->remainingText, u"go"_s);

        // A copy, because remove() takes the entry out of the list. It keeps the old id, so the
        // update below plays an editor that was still open when its skill was deleted.
        AISkill gone = store.skills().first();
        store.remove(gone.id);
        gone.name = u"Back"_s;
        store.update(gone); // deleted meanwhile: nothing comes back
        QVERIFY(store.skills().isEmpty());

        // The list is empty at this point, so the adds numbered 0 to 29 fill it exactly and the
        // next one is refused. The names differ by number, which keeps their slugs apart.
        for (int i = 0; i < SkillStore::skillLimit; ++i)
            QVERIFY(store.add(u"Skill %1"_s.arg(i), u"Do %1"_s.arg(i)));
        QVERIFY(!store.add(u"One more"_s, u"x"_s));
        QCOMPARE(store.skills().size(), 30);

        settings.sync();
        Settings again(path());
        SkillStore relaunched(sealed(again));
        QCOMPARE(relaunched.skills(), store.skills());
    }

    // While the keyring is locked the sealed list is unread: a skill added meanwhile is held back,
    // never written in the clear, and joins the sealed skills once the key comes.
    void aSkillAddedWhileLockedJoinsTheSealedOnes()
    {
        {
            Settings settings(path());
            settings.setStoredValue(u"userSkillsSeeded"_s, true);
            SkillStore store(sealed(settings));
            QVERIFY(store.add(u"Sealed"_s, u"Kept sealed"_s));
            settings.sync();
        }
        // Cleared before the store is built, so its first read already meets the locked keyring.
        // The list therefore looks empty although "Sealed" is in the file.
        keyThere = false;
        Settings settings(path());
        SkillStore store(sealed(settings));
        QVERIFY(store.skills().isEmpty());
        QVERIFY(store.add(u"Meanwhile"_s, u"Typed while locked"_s));
        QCOMPARE(KeyringWaitNotice::shared().heldBack(), QStringList { u"connections"_s });
        settings.sync();
        // The raw bytes of the settings file are searched rather than a parsed value, so the name
        // would be found under whatever key it had been written.
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Meanwhile"));

        // The spy starts after the add, so the one signal it counts comes from the retry that
        // merges the two lists.
        QSignalSpy changed(&store, &SkillStore::skillsChanged);
        keyThere = true;
        KeyringWaitNotice::shared().retryAll();
        QVERIFY(!KeyringWaitNotice::shared().hasHeldBack());
        QCOMPARE(changed.size(), 1);
        const auto names = [](const QList<AISkill> &skills) {
            QStringList out;
            for (const AISkill &skill : skills)
                out.append(skill.name);
            return out;
        };
        // Order matters: the sealed skills come first and the one added meanwhile follows. The
        // relaunch below expects the same order, which shows that the merged list was stored and
        // not just shown.
        QCOMPARE(names(store.skills()), (QStringList { u"Sealed"_s, u"Meanwhile"_s }));
        Settings again(path());
        SkillStore relaunched(sealed(again));
        QCOMPARE(names(relaunched.skills()), (QStringList { u"Sealed"_s, u"Meanwhile"_s }));
    }

    // Stored data that does not decode loads as nothing and is copied aside before the next save
    // replaces it; a user who had skills is not given the built-in one.
    void keepsUnreadableListsAside_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        // The rows fail at different depths: a missing field in an entry, text that is not JSON, a
        // missing id, and an object where an array belongs. One bad entry is enough for the list
        // to load as empty.
        QTest::newRow("skill lacking its instructions")
            << u"userSkills"_s << QByteArray(R"([{"id":"6E1B8C7E-3F2A-4C1D-9B0E-1A2B3C4D5E6F","name":"A"}])");
        QTest::newRow("skills not JSON") << u"userSkills"_s << QByteArray("[{oops");
        QTest::newRow("link without an id") << u"userVovazudive"_s << QByteArray(R"([{"name":"A","urlString":"a.b"}])");
        QTest::newRow("windows not an array") << u"copilotWindows"_s << QByteArray(R"({"name":"A"})");
    }
    void keepsUnreadableListsAside()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        Settings settings(path());
        settings.setStoredValue(u"userSkillsSeeded"_s, true);
        // In the settings file, as an older version kept it: it moves into the sealed records.
        settings.setStoredValue(key, stored);
        sealed(settings);
        QVERIFY(!settings.contains(key));
        // This must come before the stores, as the warning is raised while they load. Qt Test also
        // fails the row if the message does not appear, so it checks that the bad list is
        // reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be read"_s));
        SkillStore skills(settings);
        ZuzLinkStore links(settings);
        CopilotStore windows(settings);
        QVERIFY(skills.skills().isEmpty() && links.zuzLinks().isEmpty() && windows.windows().isEmpty());
        // Loading alone must leave the stored bytes as they are and make no copy. The copy, for
        // example userSkillsUnreadable, appears with the first save, which the add below causes.
        QCOMPARE(storedBytes(settings, key), stored); // nothing written yet
        QVERIFY(!ConnectionRecords::of(settings).value(key + u"Unreadable"_s));

        // The add has to go to the store that owns the damaged key, because its save is the one
        // that would overwrite the old bytes.
        if (key == u"userSkills")
            QVERIFY(skills.add(u"New"_s, u"Do it"_s));
        else if (key == u"userVovazudive")
            QVERIFY(links.add(u"New"_s, u"example.com"_s));
        else
            QVERIFY(windows.add(u"New"_s, u"example.com"_s));
        QCOMPARE(storedBytes(settings, key + u"Unreadable"_s), stored);
        QCOMPARE(QJsonDocument::fromJson(storedBytes(settings, key)).array().size(), 1);
    }

    // An empty message means the entry is accepted. Several rows break two rules at once to fix
    // their order: "git hub" is both a duplicate of GitHub and has a bad destination, and the
    // destination is what gets reported.
    void judgesZuzLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << u" "_s << u"a.com"_s << u"Enter a name and a destination."_s;
        QTest::newRow("punctuation only") << u"!!!"_s << u"a.com"_s
                                          << u"Use at least one letter or number in the name."_s;
        QTest::newRow("built-in, quoted by slug") << u"Clip Board"_s << u"a.com"_s
                                                  << u"/clipboard is a built-in command. Pick another name."_s;
        QTest::newRow("not offered is still built in") << u"Recall"_s << u"a.com"_s
                                                       << u"/recall is a built-in command. Pick another name."_s;
        QTest::newRow("a window's name comes before the destination")
            << u"Lecture!"_s << u"not a url"_s
            << u"/lecture is already a Dedorav window. Pick another name, or delete the Dedorav window."_s;
        QTest::newRow("destination before duplicate") << u"git hub"_s << u"not a url"_s
                                                      << u"That doesn't look like a valid web address or app link."_s;
        QTest::newRow("local file refused") << u"Passwords"_s << u"file:///etc/passwd"_s
                                            << u"That doesn't look like a valid web address or app link."_s;
        QTest::newRow("script refused") << u"Run"_s << u"javascript:alert(1)"_s
                                        << u"That doesn't look like a valid web address or app link."_s;
        QTest::newRow("duplicate by case and punctuation") << u"GitHub!"_s << u"github.com"_s
                                                           << u"You already have a /github Zuz Link."_s;
        QTest::newRow("app link") << u"Notes"_s << u"notes://"_s << QString();
        QTest::newRow("single word") << u"Wiki"_s << u"intranet"_s << QString();
    }
    void judgesZuzLinks()
    {
        QFETCH(QString, name);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        DestinationStores stores(path());
        QVERIFY(stores.links.add(u"GitHub"_s, u"github.com"_s));
        QVERIFY(stores.windows.add(u"lecture"_s, u"https://example.org/talk"_s));
        // validate() runs before add(), since a successful add would turn the same name into a
        // duplicate. The pair checks that add() accepts exactly what validate() has no message
        // for.
        QCOMPARE(stores.links.validate(name, destination, std::nullopt).value_or(QString()), message);
        QCOMPARE(stores.links.add(name, destination), message.isEmpty());
    }

    // The rows run against a full list, so a message other than the limit shows that its rule is
    // judged earlier. Here a duplicate name is reported before a bad address, the reverse of the
    // order for Zuz Links.
    void judgesWindows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank address") << u"Talk"_s << u"\n"_s << false << u"Enter a name and a web address."_s;
        QTest::newRow("built-in") << u"Note"_s << u"a.com"_s << false
                                  << u"/note is a built-in command. Pick another name."_s;
        QTest::newRow("a link's name wins over a duplicate")
            << u"Docs"_s << u"a.com"_s << false
            << u"/docs is already a Zuz Link. Pick another name, or delete the Zuz Link."_s;
        QTest::newRow("duplicate before the address") << u"Window 1!"_s << u"not a url"_s << false
                                                      << u"You already have a /window1 Dedorav window."_s;
        QTest::newRow("edit under its own name") << u"Window 1"_s << u"https://b.example"_s << true << QString();
        QTest::newRow("no address") << u"Talk"_s << u"not a url"_s << false
                                    << u"That doesn't look like a valid web address."_s;
        QTest::newRow("app link before the limit")
            << u"Talk"_s << u"zoommtg://join"_s << false
            << u"Dedorav windows can only float web pages, not app links. Use an https:// address."_s;
        QTest::newRow("limit") << u"Talk"_s << u"http://talk.example"_s << false
                               << u"You've reached the 20 Dedorav window limit. Delete one to add another."_s;
        QTest::newRow("edits never hit the limit") << u"Renamed"_s << u"talk.example"_s << true << QString();
    }
    void judgesWindows()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, editing);
        QFETCH(QString, message);
        DestinationStores stores(path());
        QVERIFY(stores.links.add(u"Docs"_s, u"docs.example"_s));
        for (int i = 0; i < CopilotStore::windowLimit; ++i)
            QVERIFY(stores.windows.add(u"Window %1"_s.arg(i), u"https://w%1.example"_s.arg(i)));
        // Index 1 is "Window 1", the name the duplicate and editing rows rely on. It is copied
        // because the update below changes the list.
        const CopilotWindow first = stores.windows.windows().at(1);
        // Passing the window's own id leaves it out of the duplicate check, so it can be saved
        // under its present name.
        const std::optional<QUuid> excluding = editing ? std::optional(first.id) : std::nullopt;
        QCOMPARE(stores.windows.validate(name, address, excluding).value_or(QString()), message);
        if (editing) {
            QCOMPARE(stores.windows.update({ first.id, name, address }), message.isEmpty());
            QCOMPARE(stores.windows.windows().at(1).name, message.isEmpty() ? name : first.name);
        } else {
            QCOMPARE(stores.windows.add(name, address), message.isEmpty());
        }
    }

    void looksUpAndRelaunches()
    {
        {
            DestinationStores stores(path());
            QVERIFY(stores.links.add(u"  GitHub \n"_s, u" github.com "_s));
            QVERIFY(stores.windows.add(u"Lecture"_s, u"example.org/talk"_s));
            QCOMPARE(stores.links.zuzLinks().first().urlString, u"github.com"_s); // no scheme added
            QCOMPARE(stores.links.link(u"/GitHub stars"_s)->name, u"GitHub"_s);
            QVERIFY(!stores.links.link(u"/"_s));
            QCOMPARE(stores.windows.window(u"  /Lecture"_s)->name, u"Lecture"_s);
            // The lookup word ends at the hyphen, so "/lecture-notes today" still finds Lecture.
            // Leading spaces are skipped as well, but a leading line break is not, and a word
            // without its slash finds nothing.
            QCOMPARE(stores.windows.window(u"/lecture-notes today"_s)->name, u"Lecture"_s);
            QVERIFY(!stores.windows.window(u"lecture"_s));
            QVERIFY(!stores.windows.window(u"\n/lecture"_s));
            // The bytes are compared, not the parsed lists, so the rewrite must also keep ids,
            // field names and order the same.
            const QByteArray before = storedBytes(stores.settings, u"copilotWindows"_s);
            stores.windows.remove(QUuid::createUuid()); // rewrites the list unchanged
            QCOMPARE(storedBytes(stores.settings, u"copilotWindows"_s), before);
            QVERIFY(!stores.links.update({ QUuid::createUuid(), u"x"_s, u"y.com"_s }));
            stores.settings.sync();
        }
        DestinationStores relaunched(path());
        QCOMPARE(relaunched.links.zuzLinks().size(), 1);
        // The https scheme is added when the address is read. The stored text stays "github.com",
        // as typed, which the first half of the test checks.
        QCOMPARE(relaunched.links.zuzLinks().first().url()->toString(), u"https://github.com"_s);
        QCOMPARE(relaunched.windows.windows().first().subtitle(), u"Float example.org over your work"_s);
        const QJsonObject stored
            = QJsonDocument::fromJson(storedBytes(relaunched.settings, u"userVovazudive"_s)).array().first().toObject();
        // QJsonObject returns its keys sorted, so this comparison does not depend on the order in
        // which the store writes the fields.
        QCOMPARE(stored.keys(), (QStringList { u"id"_s, u"name"_s, u"urlString"_s }));
        QVERIFY(!QUuid::fromString(stored.value(u"id"_s).toString()).isNull());
    }
};

QTEST_GUILESS_MAIN(ComposerStoresTest)
#include "composerstorestest.moc"
