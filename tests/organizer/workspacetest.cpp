// The workspace values: their stored JSON, the rule and list tests, paths and folders, the loose
// category parse, the recall exclusion, and the first-run set.
#include "organizer/Workspace.h"

#include "base/json/JsonCoding.h"
#include "vault/VaultRecall.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs workspace values through their public calls and compares the results with fixed
// expectations. storedObject() supplies a valid JSON form; the coding tests copy it and change one
// key at a time, so a failure points at that key. Slots ending in _data fill rows that QtTest
// feeds to the slot of the same name, one run per row. rule() and privateWorkspace() build the
// inputs of the matching and recall tests. No slot keeps state for another, so they can run in any
// order or alone.
QJsonObject storedObject()
{
    Workspace workspace = Workspace::blank(u"Work"_s, 3);
    // vaultPath stays unset here; the round-trip test relies on that to see that an absent path
    // writes no key at all.
    workspace.folder = u"Work"_s;
    workspace.rules = { RoutingRule { QUuid::createUuid(), RoutingRule::Field::app, RoutingRule::Match::equals,
        u"Slack"_s, 1.2, false } };
    return workspace.toJson();
}

// Each call makes a new id, and the last two values are fixed because the callers look only at
// matching and summary text.
RoutingRule rule(RoutingRule::Field field, RoutingRule::Match match, const QString &value)
{
    return RoutingRule { QUuid::createUuid(), field, match, value, 1.0, false };
}

// Turning remote processing off is what makes a workspace count for the recall exclusion. With no
// vaultPath it is bound to no particular vault, and its folder is withheld under whichever root
// the test passes.
Workspace privateWorkspace(const QString &folder, std::optional<QString> vaultPath = std::nullopt)
{
    Workspace workspace = Workspace::blank(u"Private"_s, 0);
    workspace.folder = folder;
    workspace.vaultPath = std::move(vaultPath);
    workspace.privacy.allowsRemoteProcessing = false;
    return workspace;
}

} // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codingRoundTripsWithoutDefaults()
    {
        const QJsonObject object = storedObject();
        QVERIFY(!object.contains(u"vaultPath"_s));
        // QUuid prints lower-case digits by itself, so the stored form depends on the encoder
        // raising them.
        QVERIFY(object.value(u"id"_s).toString() == object.value(u"id"_s).toString().toUpper());
        const Workspace decoded = Workspace::fromJson(object);
        // Comparing JSON with JSON shows both a key lost in decoding and one changed in encoding.
        QCOMPARE(decoded.toJson(), object);

        // An explicit null must read like a missing key, although the encoder itself leaves the
        // key out.
        QJsonObject withNull = object;
        withNull.insert(u"vaultPath"_s, QJsonValue::Null);
        QCOMPARE(Workspace::fromJson(withNull).vaultPath, std::nullopt);
        QJsonObject withPath = object;
        withPath.insert(u"vaultPath"_s, u"/home/me/Vault"_s);
        QCOMPARE(Workspace::fromJson(withPath).vaultPath, u"/home/me/Vault"_s);
        // A folder or path from another machine keeps its text; containment is the writer's.
        QJsonObject dotted = object;
        dotted.insert(u"folder"_s, u"../Outside"_s);
        QCOMPARE(Workspace::fromJson(dotted).folder, u"../Outside"_s);
    }

    // Each row replaces one key of a valid object; an Undefined value stands for removing the key
    // instead.
    void decodingFailsWhole_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no sortIndex") << u"sortIndex"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no privacy") << u"privacy"_s << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("name not text") << u"name"_s << QJsonValue(3);
        QTest::newRow("id not a UUID") << u"id"_s << QJsonValue(u"work"_s);
        QTest::newRow("vaultPath a number") << u"vaultPath"_s << QJsonValue(1);
        QJsonObject organization = storedObject().value(u"organization"_s).toObject();
        // "people" is accepted by the loose parse tested below, as a spelling of person. Stored
        // data goes through the strict reading, which must refuse it.
        organization.insert(u"alwaysReviewCategories"_s, QJsonArray { u"people"_s });
        QTest::newRow("unknown category") << u"organization"_s << QJsonValue(organization);
        QJsonArray rules = storedObject().value(u"rules"_s).toArray();
        // The rule is otherwise valid, so only its unknown field name can cause the failure, two
        // levels below the workspace.
        QJsonObject badRule = rules.first().toObject();
        badRule.insert(u"field"_s, u"title"_s);
        QTest::newRow("unknown rule field") << u"rules"_s << QJsonValue(QJsonArray { badRule });
    }

    void decodingFailsWhole()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject object = storedObject();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)Workspace::fromJson(object));
        // One bad workspace fails the whole stored list.
        const QByteArray list = QJsonDocument(QJsonArray { storedObject(), object }).toJson();
        QCOMPARE(WorkspaceCoding::decode(list), std::nullopt);
    }

    // The match kind travels as an int and is cast back in the test, so the column needs only a
    // built-in type.
    void rulesMatchAndSummarise_data()
    {
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("matches");
        // Once trimmed, the value is empty, and an empty string is contained in every text.
        // Without its own case this rule would match everything.
        QTest::newRow("blank value") << int(RoutingRule::Match::contains) << u"   "_s << u"anything"_s << false;
        QTest::newRow("trimmed equals") << int(RoutingRule::Match::equals) << u" Slack "_s << u"slack"_s << true;
        QTest::newRow("prefix at start") << int(RoutingRule::Match::prefix) << u"job"_s << u"Jobs board"_s << true;
        QTest::newRow("prefix inside") << int(RoutingRule::Match::prefix) << u"job"_s << u"My job"_s << false;
        QTest::newRow("contains") << int(RoutingRule::Match::contains) << u"Offer"_s << u"an offer letter"_s << true;
    }

    void rulesMatchAndSummarise()
    {
        QFETCH(int, match);
        QFETCH(QString, value);
        QFETCH(QString, candidate);
        QFETCH(bool, matches);
        QCOMPARE(rule(RoutingRule::Field::text, RoutingRule::Match(match), value).matches(candidate), matches);
        // This does not depend on the row; it pins the wording that the field and match kinds
        // give.
        QCOMPARE(rule(RoutingRule::Field::memoryKey, RoutingRule::Match::prefix, u"proj"_s).summary(),
            u"Linked memory starts with \"proj\""_s);
    }

    void applicationsAndDomains()
    {
        Workspace workspace = Workspace::blank(u"W"_s, 0);
        // An empty allow list admits even an unknown app. Once the list has an entry, an unknown
        // app is refused, because it can't be shown to be on it.
        QVERIFY(workspace.allowsApp(std::nullopt));
        workspace.allowedApps = { u"Slack"_s };
        QVERIFY(!workspace.allowsApp(std::nullopt));
        QVERIFY(workspace.allowsApp(u"slack"_s));
        QVERIFY(!workspace.allowsApp(u"Mail"_s));
        // Slack is now on both lists, and the block wins, again whatever the case.
        workspace.blockedApps = { u"SLACK"_s };
        QVERIFY(!workspace.allowsApp(u"Slack"_s));

        WorkspacePrivacy privacy;
        // The empty entry must be ignored: taken as a suffix, it would block every domain.
        privacy.blockedDomains = { u"Bank.com"_s, QString() };
        privacy.blockedApps = { u"Messages"_s };
        QVERIFY(privacy.blocksDomain(u"login.bank.com"_s));
        QVERIFY(privacy.blocksDomain(u"BANK.com"_s));
        // "mybank.com" ends in the text "bank.com" but is no subdomain of it. The match has to be
        // whole or begin after a dot, as in "login.bank.com".
        QVERIFY(!privacy.blocksDomain(u"mybank.com"_s));
        QVERIFY(!privacy.blocksDomain(QString()));
        QVERIFY(privacy.blocksApp(u"messages"_s));
        QVERIFY(!privacy.blocksApp(QString()));
    }

    void foldersAndNotePaths()
    {
        Workspace workspace = Workspace::blank(u"W"_s, 0);
        // Spaces and outer slashes are dropped before comparing, so this folder acts as "Work".
        workspace.folder = u" /Work/ "_s;
        for (const QString &inside : { u"Work"_s, u"Work/a.md"_s, u"/Work/Notes/b.md"_s })
            QVERIFY2(workspace.containsNotePath(inside), qPrintable(inside));
        // "Workshop" shares the first four letters but not the whole path component. "work" fails
        // on case alone: note paths are compared exactly here, while the recall exclusion below
        // ignores case.
        for (const QString &outside : { u"Workshop/a.md"_s, u"work/a.md"_s })
            QVERIFY2(!workspace.containsNotePath(outside), qPrintable(outside));
        QCOMPARE(workspace.destinationFolder(MemoryCategory::meeting), u"Work/Meetings"_s);
        workspace.organization.foldersByCategory = false;
        QCOMPARE(workspace.destinationFolder(MemoryCategory::meeting), u"Work"_s);
        // A lone slash reduces to nothing, which means the vault root: every note is inside, and
        // the destination is an empty string while category folders are still off.
        workspace.folder = u"/"_s;
        QVERIFY(workspace.containsNotePath(u"anything/at/all.md"_s));
        QCOMPARE(workspace.destinationFolder(MemoryCategory::meeting), QString());
        workspace.organization.foldersByCategory = true;
        QCOMPARE(workspace.destinationFolder(MemoryCategory::meeting), u"Meetings"_s);
    }

    // An empty category in a row stands for a parse that finds nothing.
    void looseCategories_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category");
        QTest::newRow("plural raw name") << u"Ideas"_s << u"idea"_s;
        QTest::newRow("folder name, spaced") << u" PEOPLE\n"_s << u"person"_s;
        QTest::newRow("folder name") << u"companies"_s << u"company"_s;
        QTest::newRow("raw name") << u"Project"_s << u"project"_s;
        QTest::newRow("unknown") << u"misc"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void looseCategories()
    {
        QFETCH(QString, text);
        QFETCH(QString, category);
        const std::optional<MemoryCategory> parsed = MemoryCategories::parse(text);
        QCOMPARE(parsed ? MemoryCategories::rawName(*parsed) : QString(), category);
    }

    void recallExclusion()
    {
        // Both spellings reduce to one lower-case entry without the slash, so the list holds one
        // folder, not two.
        RecallExclusion two = Workspace::recallExclusion(
            { privateWorkspace(u"Job Search/"_s), privateWorkspace(u"job search"_s) }, u"/v"_s);
        QCOMPARE(two.folders, QStringList { u"job search"_s });
        QVERIFY(!two.permits(u"Job Search/Offer.md"_s));
        QVERIFY(!two.permits(u"job search"_s));
        // A shared beginning is not enough; the folder name must end where the path component
        // ends.
        QVERIFY(two.permits(u"Job Searching/a.md"_s));

        // The root can't be listed as a folder to withhold, so it sets a flag that refuses every
        // path.
        const RecallExclusion whole = Workspace::recallExclusion({ privateWorkspace(u" / "_s) }, u"/v"_s);
        QVERIFY(whole.coversWholeVault);
        QVERIFY(!whole.permits(u"a.md"_s));

        // Bound to another vault, or to any vault while none is connected: nothing.
        QVERIFY(!Workspace::recallExclusion({ privateWorkspace(u"X"_s, u"/other"_s) }, u"/v"_s).excludesAnything());
        QVERIFY(!Workspace::recallExclusion({ privateWorkspace(u"X"_s, u"/v"_s) }, std::nullopt).excludesAnything());
        // The same vault written in another case or with a trailing "/".
        QVERIFY(Workspace::recallExclusion({ privateWorkspace(u"X"_s, u"/Home/V/"_s) }, u"/home/v"_s).excludesAnything());
        // A relative or "~" path names no vault that can be connected.
        QVERIFY(!Workspace::recallExclusion({ privateWorkspace(u"X"_s, u"~/v"_s) }, u"/home/me/v"_s).excludesAnything());
        // A workspace that allows hosted models withholds nothing.
        Workspace open = privateWorkspace(u"X"_s);
        open.privacy.allowsRemoteProcessing = true;
        QVERIFY(!Workspace::recallExclusion({ open }, u"/v"_s).excludesAnything());
    }

    // Pins the set by totals as well as names, so adding a rule or a workspace to it means
    // updating these numbers.
    void firstRunSet()
    {
        const QList<Workspace> set = Workspace::firstRunSet();
        QStringList names;
        int rules = 0;
        int defaults = 0;
        for (const Workspace &workspace : set) {
            names.append(workspace.name);
            rules += int(workspace.rules.size());
            defaults += workspace.isDefault ? 1 : 0;
            QCOMPARE(workspace.folder, workspace.name);
            // The name was appended just above, so size minus one is the zero-based position: 0
            // for Personal, 4 for Projects.
            QCOMPARE(workspace.sortIndex, int(names.size()) - 1);
        }
        QCOMPARE(names, (QStringList { u"Personal"_s, u"Work"_s, u"Job Search"_s, u"Learning"_s, u"Projects"_s }));
        QCOMPARE(rules, 10);
        QCOMPARE(defaults, 1);
        QVERIFY(set[0].isDefault);
        QCOMPARE(set[3].rules[1].value, u"Firefox"_s);
        QCOMPARE(set[4].destinationFolder(MemoryCategory::decision), u"Projects/Decisions"_s);
        // Each call makes new ids, so two sets must not be taken for the same workspaces.
        QVERIFY(Workspace::firstRunSet()[0].id != set[0].id);
        // Of the five, only Job Search keeps its notes from recall, even with no vault connected.
        const RecallExclusion exclusion = Workspace::recallExclusion(set, std::nullopt);
        QCOMPARE(exclusion.folders, QStringList { u"job search"_s });
        QVERIFY(!exclusion.coversWholeVault);
        const std::optional<QList<Workspace>> decoded = WorkspaceCoding::decode(WorkspaceCoding::encode(set));
        QVERIFY(decoded);
        QCOMPARE(*decoded, set);
    }
};

// The guiless main starts a core application without a display, which is enough because no slot
// opens a window.
QTEST_GUILESS_MAIN(WorkspaceTest)
#include "workspacetest.moc"
