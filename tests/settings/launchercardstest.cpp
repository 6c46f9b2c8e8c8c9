// The launcher cards over the composer's real stores on temporary user defaults: commands and
// mentions by availability, the Zuz Link, floating window and skill forms.
#include "settings/cards/LauncherCards.h"
#include "settings/cards/LauncherForm.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/SkillStore.h"
#include "composer/stores/ZuzLinkStore.h"

#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList valuesOf(const QVariantList &rows, const QString &key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values.append(row.toMap().value(key).toString());
    return values;
}

struct LauncherFixture {
    explicit LauncherFixture(const QString &path)
        : settings((QFile::remove(path), path))
        , links(settings)
        , windows(settings)
        , skills((settings.setValue(SettingsKeys::userSkillsSeeded, true), settings))
    {
        links.setCopilotStore(&windows);
        windows.setZuzLinkStore(&links);
    }
    Settings settings;
    ZuzLinkStore links;
    CopilotStore windows;
    SkillStore skills;
    EventBus bus;
    ComposerAvailability availability;
    int integrationsOpened = 0;

    LauncherCards::Services services()
    {
        return { &links, &windows, &skills, &bus, [this] { return availability; }, [this] { ++integrationsOpened; } };
    }
};

} // namespace

class LauncherCardsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(u"defaults.json"_s); }

private Q_SLOTS:
    void commandsFollowTheConnections_data()
    {
        QTest::addColumn<bool>("vault");
        QTest::addColumn<bool>("notion");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("nothing") << false << false << QStringList();
        QTest::newRow("vault") << true << false << QStringList { u"/recall"_s, u"/note"_s };
        QTest::newRow("notion only") << false << true << QStringList { u"/note"_s };
    }

    void commandsFollowTheConnections()
    {
        QFETCH(bool, vault);
        QFETCH(bool, notion);
        QFETCH(QStringList, extra);
        LauncherFixture f(path());
        f.availability.vaultConnected = vault;
        f.availability.notionConnected = notion;
        LauncherCards cards(f.services());
        QStringList expected { u"/createproject"_s, u"/projects"_s, u"/pr"_s };
        expected += extra;
        expected += { u"/repos"_s, u"/actions"_s, u"/release"_s, u"/clipboard"_s, u"/reasoning"_s };
        QCOMPARE(valuesOf(cards.commandRows(), u"typed"_s), expected);
    }

    void mentionsAlwaysListAllNine()
    {
        LauncherFixture f(path());
        f.availability.todoDockEnabled = false;
        f.availability.slackConnected = true;
        LauncherCards cards(f.services());
        const QVariantList rows = cards.mentionRows();
        QCOMPARE(valuesOf(rows, u"token"_s),
            (QStringList { u"@gmail"_s, u"@calendar"_s, u"@todos"_s, u"@obsidian"_s, u"@notion"_s, u"@granola"_s,
                u"@slack"_s, u"@linear"_s, u"@memory"_s }));
        QCOMPARE(valuesOf(rows, u"available"_s),
            (QStringList { u"false"_s, u"false"_s, u"false"_s, u"false"_s, u"false"_s, u"false"_s, u"true"_s,
                u"false"_s, u"true"_s }));
        QCOMPARE(rows.at(0).toMap().value(u"description"_s).toString(),
            u"Set up local mail to read, or connect Google to send"_s);
        QCOMPARE(rows.at(2).toMap().value(u"description"_s).toString(),
            u"The to-do dock is switched off in Settings \u25B8 Desktop \u25B8 Edge Docks"_s);
        QCOMPARE(rows.at(6).toMap().value(u"description"_s).toString(),
            u"Search and read channels, or post a message you approve"_s);
        cards.connectMention();
        QCOMPARE(f.integrationsOpened, 1);
    }

    void zuzLinkForm()
    {
        LauncherFixture f(path());
        LauncherCards cards(f.services());
        LauncherForm &form = cards.zuzLinkForm();
        QVERIFY(cards.zuzLinksSubtitle().endsWith(u"\u00B7 0 custom"_s));
        QCOMPARE(form.primaryTitle(), u"Add Zuz Link"_s);

        // Blank fields change nothing; then the store's own sentences.
        form.setName(u"   "_s);
        form.setDetail(u"example.com"_s);
        QVERIFY(!form.canSave());
        QVERIFY(form.hint().isEmpty());
        form.save();
        QVERIFY(f.links.zuzLinks().isEmpty() && form.error().isEmpty());
        form.setName(u"!!"_s);
        QCOMPARE(form.hint(), u"Invoke by typing / in Quorvel."_s);
        form.save();
        QCOMPARE(form.error(), u"Use at least one letter or number in the name."_s);
        form.setName(u"Note"_s);
        form.save();
        QCOMPARE(form.error(), u"/note is a built-in command. Pick another name."_s);
        // Typing keeps the error line.
        form.setName(u"My Music!"_s);
        QCOMPARE(form.error(), u"/note is a built-in command. Pick another name."_s);
        form.setDetail(u"  open.spotify.com \n"_s);
        form.save();
        QVERIFY(form.error().isEmpty() && form.name().isEmpty() && form.detail().isEmpty());
        QCOMPARE(f.links.zuzLinks().size(), 1);
        QCOMPARE(f.links.zuzLinks().first().urlString, u"open.spotify.com"_s);
        QCOMPARE(valuesOf(cards.zuzLinkRows(), u"typed"_s), QStringList { u"/mymusic"_s });
        QCOMPARE(valuesOf(cards.zuzLinkRows(), u"subtitle"_s), QStringList { u"Open open.spotify.com"_s });

        form.setName(u"Docs"_s);
        form.setDetail(u"docs.example.org"_s);
        form.save();
        const QUuid first = f.links.zuzLinks().first().id;
        // An edit keeps the id and the place; its own name is no duplicate; another link's is.
        cards.editZuzLink(first.toString());
        QCOMPARE(form.primaryTitle(), u"Save Changes"_s);
        QCOMPARE(valuesOf(cards.zuzLinkRows(), u"editing"_s), (QStringList { u"true"_s, u"false"_s }));
        form.setName(u"docs"_s);
        form.save();
        QCOMPARE(form.error(), u"You already have a /docs Zuz Link."_s);
        form.setName(u"My Music"_s);
        form.setDetail(u"spotify://"_s);
        form.save();
        QVERIFY(!form.isEditing());
        QCOMPARE(f.links.zuzLinks().first().id, first);
        QCOMPARE(f.links.zuzLinks().first().urlString, u"spotify://"_s);

        // A link deleted while edited is added anew at the end; deleting the edited one clears the form.
        cards.editZuzLink(first.toString());
        f.links.remove(first);
        form.save();
        QCOMPARE(valuesOf(cards.zuzLinkRows(), u"typed"_s), (QStringList { u"/docs"_s, u"/mymusic"_s }));
        cards.editZuzLink(f.links.zuzLinks().first().id.toString());
        form.remove(f.links.zuzLinks().last().id);
        QVERIFY(form.isEditing());
        form.remove(f.links.zuzLinks().first().id);
        QVERIFY(!form.isEditing() && form.name().isEmpty());
        QVERIFY(f.links.zuzLinks().isEmpty());
    }

    void floatingWindowForm()
    {
        LauncherFixture f(path());
        QVERIFY(f.links.add(u"Tube"_s, u"tube.example"_s));
        LauncherCards cards(f.services());
        LauncherForm &form = cards.copilotForm();
        QSignalSpy posted(&f.bus, &EventBus::posted);

        form.setName(u"Tube"_s);
        form.setDetail(u"video.example"_s);
        form.save();
        QCOMPARE(form.error(), u"/tube is already a Zuz Link. Pick another name, or delete the Zuz Link."_s);
        form.setName(u"Lecture"_s);
        form.setDetail(u"spotify://album"_s);
        form.save();
        QCOMPARE(form.error(), u"Dedorav windows can only float web pages, not app links. Use an https:// address."_s);
        QCOMPARE(form.hint(), u"Float it by typing /lecture in Quorvel."_s);
        form.setDetail(u"http://lectures.example/today"_s);
        form.save();
        QVERIFY(form.error().isEmpty());
        QCOMPARE(valuesOf(cards.copilotRows(), u"subtitle"_s), QStringList { u"Float lectures.example over your work"_s });

        // The play button posts the page for a floating panel.
        const QString id = f.windows.windows().first().id.toString();
        cards.openCopilotWindowNow(id);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().at(0).toString(), EventNames::openWatchRequested);
        QCOMPARE(posted.first().at(1).toUrl(), QUrl(u"http://lectures.example/today"_s));
        // At 20 windows the form gives way to the limit; editing brings it back and saves.
        for (int i = 2; i <= CopilotStore::windowLimit; ++i)
            QVERIFY(f.windows.add(u"Site %1"_s.arg(i), u"site%1.example"_s.arg(i)));
        QVERIFY(cards.copilotAtLimit());
        QVERIFY(cards.copilotSubtitle().endsWith(u"20/20"_s));
        cards.editCopilotWindow(id);
        QVERIFY(!cards.copilotAtLimit());
        form.setName(u"Lecture Hall"_s);
        form.save();
        QVERIFY(form.error().isEmpty());
        QCOMPARE(f.windows.windows().first().name, u"Lecture Hall"_s);
        QVERIFY(cards.copilotAtLimit());
    }

    void skillEditor()
    {
        LauncherFixture f(path());
        LauncherCards cards(f.services());
        LauncherForm &form = cards.skillForm();
        form.setName(u"  Fix-Grammar 2  "_s);
        form.setDetail(u"Fix the grammar.\nKeep my voice."_s);
        form.save();
        QCOMPARE(f.skills.skills().size(), 1);
        QCOMPARE(f.skills.skills().first().name, u"Fix-Grammar 2"_s);
        QCOMPARE(valuesOf(cards.skillRows(), u"typed"_s), QStringList { u"/fixgrammar2"_s });
        QVERIFY(cards.skillsSubtitle().endsWith(u"\u00B7 1/30"_s));

        for (int i = 2; i <= SkillStore::skillLimit; ++i)
            QVERIFY(f.skills.add(u"Skill %1"_s.arg(i), u"Do %1"_s.arg(i)));
        QVERIFY(cards.skillsAtLimit());
        // An addition refused at the limit still empties the editor.
        form.setName(u"One more"_s);
        form.setDetail(u"Nope"_s);
        form.save();
        QCOMPARE(f.skills.skills().size(), SkillStore::skillLimit);
        QVERIFY(form.name().isEmpty() && form.error().isEmpty());
        // Editing at the limit updates in place.
        const QUuid id = f.skills.skills().at(3).id;
        cards.editSkill(id.toString());
        QVERIFY(!cards.skillsAtLimit());
        QCOMPARE(form.detail(), u"Do 4"_s);
        form.setDetail(u"Do four"_s);
        form.save();
        QCOMPARE(f.skills.skills().at(3).id, id);
        QCOMPARE(f.skills.skills().at(3).instructions, u"Do four"_s);
        form.remove(f.skills.skills().first().id);
        QVERIFY(!cards.skillsAtLimit());
    }
};

QTEST_GUILESS_MAIN(LauncherCardsTest)
#include "launchercardstest.moc"
