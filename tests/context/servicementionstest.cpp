// The services' mention tests, and the screen-question test with the checks the application
// installs: a short request naming a service is about that service, not the screen.
#include "context/screen/ServiceMentions.h"
#include "app/AppServices.h"
#include "context/screen/ScreenQuestion.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ServiceMentionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppServices::installChatClients(); }
    void cleanupTestCase() { ScreenQuestion::setServices({}); }

    void mentions_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("google: calendar phrase") << u"google"_s << u"Am I free on Friday?"_s << true;
        QTest::newRow("google: substring, no word bounds") << u"google"_s << u"eventually"_s << true;
        QTest::newRow("google: mail phrase") << u"google"_s << u"anything in my INBOX"_s << true;
        QTest::newRow("google: neither") << u"google"_s << u"tell me a joke"_s << false;
        QTest::newRow("todo: phrase") << u"todo"_s << u"remind me to call mum"_s << true;
        QTest::newRow("todo: word") << u"todo"_s << u"my Todos?"_s << true;
        QTest::newRow("todo: longer word") << u"todo"_s << u"todoist export"_s << false;
        QTest::newRow("slack: dm") << u"slack"_s << u"DM Sam the notes"_s << true;
        QTest::newRow("slack: channel") << u"slack"_s << u"what's new in #eng-web"_s << true;
        QTest::newRow("slack: short channel") << u"slack"_s << u"item #ab"_s << false;
        QTest::newRow("slack: slacking") << u"slack"_s << u"he was slacking off"_s << false;
        QTest::newRow("slack: phrase") << u"slack"_s << u"tell the team we ship"_s << true;
        QTest::newRow("notion: possessive") << u"notion"_s << u"NOTION's roadmap"_s << true;
        QTest::newRow("notion: link") << u"notion"_s << u"https://www.notion.so/Plan-1a2b"_s << true;
        QTest::newRow("notion: longer word") << u"notion"_s << u"a notional sum"_s << false;
        QTest::newRow("github: phrase") << u"github"_s << u"any open PRs?"_s << true;
        QTest::newRow("github: word") << u"github"_s << u"who reviewed mine"_s << true;
        QTest::newRow("github: issue number") << u"github"_s << u"status of #42"_s << true;
        QTest::newRow("github: none") << u"github"_s << u"tell me a story"_s << false;
        QTest::newRow("linear: beside ordinary words") << u"linear"_s << u"linear algebra homework"_s << false;
        QTest::newRow("linear: beside a tracker word") << u"linear"_s << u"the linear backlog"_s << true;
        QTest::newRow("linear: punctuation separates") << u"linear"_s << u"linear's board"_s << true;
        QTest::newRow("linear: identifier") << u"linear"_s << u"close ENG-123"_s << true;
        QTest::newRow("linear: any identifier") << u"linear"_s << u"save it as utf-8"_s << true;
        QTest::newRow("linear: letter among digits") << u"linear"_s << u"ask gpt-4o"_s << false;
        QTest::newRow("linear: eight letters") << u"linear"_s << u"abcdefgh-12"_s << false;
        QTest::newRow("linear: two hyphens") << u"linear"_s << u"a-1-2"_s << false;
        QTest::newRow("linear: link") << u"linear"_s << u"https://linear.app/acme/issue/x"_s << true;
    }
    void mentions()
    {
        QFETCH(QString, service);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        bool found = false;
        if (service == u"google")
            found = !GoogleToolLogic::requestedAreas(text).empty();
        else if (service == u"todo")
            found = TodoLogic::mentionsTodoList(text);
        else if (service == u"slack")
            found = SlackToolLogic::mentionsSlack(text);
        else if (service == u"notion")
            found = NotionToolLogic::mentionsNotion(text);
        else if (service == u"github")
            found = GitHubToolLogic::looksLikeGitHubRequest(text);
        else if (service == u"linear")
            found = LinearToolLogic::mentionsLinear(text);
        else
            QFAIL("unknown service");
        QCOMPARE(found, expected);
    }

    void googleAreas()
    {
        QCOMPARE(GoogleToolLogic::requestedAreas(u"email Ann about the meeting"_s),
            (std::set { GoogleToolArea::calendar, GoogleToolArea::mail }));
        QCOMPARE(GoogleToolLogic::requestedAreas(u"what's on my plate"_s), std::set { GoogleToolArea::calendar });
    }

    void ownCalendar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("a named meeting") << u"When is the Project Heron kickoff meeting?"_s << false;
        QTest::newRow("an event word inside another") << u"what eventually happened"_s << false;
        QTest::newRow("no calendar phrase") << u"what is my budget"_s << false;
        QTest::newRow("my meeting") << u"When is my next meeting?"_s << true;
        QTest::newRow("do we have a meeting") << u"Do we have a meeting today"_s << true;
        QTest::newRow("calendar word") << u"what's on the calendar"_s << true;
        QTest::newRow("personal phrase") << u"Lunch with Sam on Monday"_s << true;
    }
    void ownCalendar()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(GoogleToolLogic::asksAboutOwnCalendar(text), expected);
    }

    // With the application's checks installed.
    void refersToScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("calendar") << u"check my calendar"_s << false;
        QTest::newRow("mention") << u"@gmail anything new"_s << false;
        QTest::newRow("to-do list") << u"my todo list"_s << false;
        QTest::newRow("slack") << u"catch up on slack"_s << false;
        QTest::newRow("notion") << u"open my notion workspace"_s << false;
        QTest::newRow("github") << u"any open prs"_s << false;
        QTest::newRow("linear") << u"status of ENG-123"_s << false;
        QTest::newRow("short, no service") << u"what does this error say"_s << true;
        QTest::newRow("short: fix it") << u"fix it"_s << true;
        QTest::newRow("maths") << u"please solve for x in the following equation"_s << true;
        QTest::newRow("long, no sign") << u"tell me a story about dragons and knights"_s << false;
    }
    void refersToScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(questionRefersToScreen(text), expected);
    }
};

QTEST_GUILESS_MAIN(ServiceMentionsTest)
#include "servicementionstest.moc"
