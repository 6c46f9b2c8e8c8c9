// Turn notes, the system context opening, the overhead estimate, the tool catalogs of a turn and
// the turn accounting.
#include "conversation/PromptAssembly.h"
#include "conversation/ToolCatalogPlan.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/TurnAccounting.h"

#include "models/AnthropicClient.h"

#include "base/settings/Settings.h"
#include "base/text/TokenEstimate.h"

#include <QCoroTask>
#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace PromptAssembly;

// Checks the pieces a request's prompt is assembled from. PromptAssembly supplies the context
// opening, the turn notes and the overhead estimate, planToolCatalogs() picks the tool catalogs
// that fit, ToolCatalogRules decides which services a request asks for, and TurnAccounting reports
// the resulting sizes. The planner tests pass fake services whose answers contain their own name,
// so the origin and order of each section and note can be read from the result. The rule tests
// write sets of services as comma-separated names. The declaration here lets NoteFacts be used as
// a test data column.
Q_DECLARE_METATYPE(PromptAssembly::NoteFacts)

namespace {

// The padding sets the size of the tool's JSON: 16000 gives a little over 16000 characters, which
// is how the tests push a catalog towards the budget. Without it the spec takes a few dozen.
QJsonObject spec(const QString &name, int padding = 0)
{
    return QJsonObject { { u"name"_s, name }, { u"description"_s, QString(padding, u'x') } };
}

/// A service with a fixed catalog, section and note that records what it was asked.
class FakeService : public TurnToolService {
public:
    FakeService(QString name, int priority, QList<QJsonObject> specs)
        : m_catalog { std::move(name), priority, std::move(specs) }
    {
    }

    // Offers the catalog whatever the facts say, so when one is left out of a plan, the planner
    // has decided that and not the fake.
    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &) override { return m_catalog; }
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts, QStringList) override
    {
        co_return u"section of "_s + m_catalog.name;
    }
    QCoro::Task<std::optional<QString>> unavailableNote(ToolTurnFacts, bool built) override
    {
        // The suffix tells a catalog that was built and then dropped from one that was not built
        // at all, so the tests can check which case the planner reported.
        co_return u"note of "_s + m_catalog.name + (built ? u" (dropped)"_s : u""_s);
    }

private:
    ClientToolBudget::Catalog m_catalog;
};

// Blocks until the plan is finished. The services are passed as pointers to locals of the test,
// which therefore stay valid for the whole run.
ToolCatalogPlan plan(ToolTurnFacts facts, TurnToolServices services)
{
    return QCoro::waitFor(planToolCatalogs(std::move(facts), std::move(services)));
}

// Held at namespace scope because a category filter is a plain function pointer and cannot capture
// it.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

/// The filter in use, with the tool budget's debug output on. While it is being installed the
/// previous filter is not known yet; the categories then keep their state.
void withClientToolsDebug(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "tamsorvell.pravel.ClientTools") == 0)
        category->setEnabled(QtDebugMsg, true);
}

/// The marks of the services named in `names` ("github,slack").
ConversationToolUse usedServices(const QString &names)
{
    // Sets the marks of the six services named below. The Google areas are not among them and are
    // set separately through areas().
    ConversationToolUse used;
    const QStringList list = names.split(u',', Qt::SkipEmptyParts);
    used.githubToolsUsedThisConversation = list.contains(u"github"_s);
    used.slackToolsUsedThisConversation = list.contains(u"slack"_s);
    used.notionToolsUsedThisConversation = list.contains(u"notion"_s);
    used.linearToolsUsedThisConversation = list.contains(u"linear"_s);
    used.todoToolsUsedThisConversation = list.contains(u"todos"_s);
    used.granolaToolsUsedThisConversation = list.contains(u"granola"_s);
    return used;
}

QString askedNames(const ToolCatalogRules::AskedServices &asked)
{
    QStringList names;
    for (const auto &[name, on] :
        { std::pair { u"github"_s, asked.github }, { u"slack"_s, asked.slack }, { u"notion"_s, asked.notion },
            { u"linear"_s, asked.linear }, { u"todos"_s, asked.todos }, { u"granola"_s, asked.granola } }) {
        if (on)
            names.append(name);
    }
    return names.join(u',');
}

/// "calendar", "mail", "calendar,mail" or "".
std::set<GoogleToolArea> areas(const QString &names)
{
    // A substring search is enough, since neither name contains the other. Other names are
    // ignored, and an empty string gives an empty set.
    std::set<GoogleToolArea> set;
    if (names.contains(u"calendar"_s))
        set.insert(GoogleToolArea::calendar);
    if (names.contains(u"mail"_s))
        set.insert(GoogleToolArea::mail);
    return set;
}

} // namespace

class PromptAssemblyTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once before the tests and moves the settings into a temporary directory, so the user's
    // own settings are neither read nor changed. The directory goes away with the test object.
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s)); }

    void opensTheSystemContextWithTheDateLine()
    {
        // A name of two spaces counts as no name. With no instructions or project either, the text
        // must not contain a blank line, which would be the trace of an empty section.
        const QString start = systemContextStart(QDate(2026, 12, 14), u"  "_s, QString(), std::nullopt);
        QVERIFY(start.startsWith(u"Today's date is Monday, December 14, 2026."_s));
        QVERIFY(!start.contains(u"\n\n"_s));
        // With each part given, the order is name, instructions, project, with a blank line
        // between them.
        const QString full = systemContextStart(QDate(2026, 12, 14), u"Ada"_s, u"Be brief"_s, u"Project"_s);
        QVERIFY(full.endsWith(u"Ada. Address them by name when it feels natural.\n\nFollow these instructions from the "
                              "user on every response:\nBe brief\n\nProject"_s));
    }

    void picksTurnNotes_data()
    {
        QTest::addColumn<NoteFacts>("facts");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("absent");
        // The later cases copy an earlier one and change a few fields, so a change here also
        // reaches the three-image row, which inherits webSearch.
        NoteFacts oneImage;
        oneImage.inlineAttachmentImages = 1;
        oneImage.webSearch = true;
        QTest::newRow("one image, web on") << oneImage
                                           << QStringList { u"The user attached an image to their message"_s,
                                                  u"Read it and use it"_s, u"You have a live web search tool"_s }
                                           << QStringList { u"do NOT have live web access"_s };
        NoteFacts three = oneImage;
        three.inlineAttachmentImages = 3;
        QTest::newRow("three images") << three << QStringList { u"attached 3 images"_s, u"Read them and use them"_s }
                                      << QStringList {};
        // The image cannot be sent, and neither web note may appear: the absent list covers both
        // the one that announces live access and the one that denies it.
        NoteFacts sonarImage;
        sonarImage.model = AIModel::sonar;
        sonarImage.attachmentHasImage = true;
        QTest::newRow("image a sonar model can't take")
            << sonarImage << QStringList { u"could NOT be sent"_s }
            << QStringList { u"live web"_s, u"do NOT have live web access"_s };
        // The maths note has to say both that no image was sent and why. The two general screen
        // notes must stay out, as they would repeat or contradict it.
        NoteFacts mathFirstTurn;
        mathFirstTurn.model = AIModel::deepseekV4Pro;
        mathFirstTurn.isMath = true;
        QTest::newRow("maths without an image on a text model")
            << mathFirstTurn
            << QStringList { u"NO image of their screen was sent"_s, u"the current model can't see images"_s }
            << QStringList { u"TEXT only"_s, u"No on-screen text"_s };
        NoteFacts screenText;
        screenText.questionRefersToScreen = true;
        screenText.screenHasText = true;
        QTest::newRow("first turn, screen text only, screenshots off")
            << screenText << QStringList { u"screen's TEXT only"_s, u"\"Send screenshots to premium models\""_s }
            << QStringList { u"No on-screen text"_s };
        // The question refers to the screen, but on a later turn without screen content no note
        // may even contain the word "screen".
        NoteFacts laterNoScreen;
        laterNoScreen.laterTurn = true;
        laterNoScreen.questionRefersToScreen = true;
        QTest::newRow("later turn without a screen block")
            << laterNoScreen << QStringList {} << QStringList { u"screen"_s };
        // Built on the text-only case: with a screenshot sent, the note about having TEXT only has
        // to give way to the one that ranks the image above the transcription.
        NoteFacts screenshot = screenText;
        screenshot.screenshotSent = true;
        screenshot.screenRead = ScreenReadKind::accessibility;
        QTest::newRow("screenshot with an accessibility read")
            << screenshot
            << QStringList { u"A screenshot of the user's current screen is attached"_s,
                   u"can't convey. The <screen> block is only a transcription"_s }
            << QStringList { u"TEXT only"_s };
        NoteFacts mathImage;
        mathImage.isMath = true;
        mathImage.screenshotSent = true;
        QTest::newRow("maths with an image")
            << mathImage << QStringList { u"`## Problem`"_s } << QStringList { u"NO image"_s };
        // The directive must come first, followed by a blank line and the web note. That note is
        // the denial because webSearch keeps its default.
        NoteFacts skill;
        skill.skillDirective = u"SKILL"_s;
        QTest::newRow("skill first") << skill << QStringList { u"SKILL\n\nYou do NOT have live web access"_s }
                                     << QStringList {};
    }

    void picksTurnNotes()
    {
        QFETCH(NoteFacts, facts);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, absent);
        // No notes at all is treated as an empty text. The absent checks then pass, and a
        // non-empty expected part still fails.
        const QString notes = turnNotes(facts).value_or(QString());
        for (const QString &part : contains)
            QVERIFY2(notes.contains(part), qPrintable(part));
        for (const QString &part : absent)
            QVERIFY2(!notes.contains(part), qPrintable(part));
    }

    void estimatesTheOverhead()
    {
        // The persona is counted together with four newlines, as one string. Estimating the parts
        // separately could round differently and break the exact comparison below.
        const qsizetype persona = estimatedTokenCount(QString(AnthropicClient::defaultSystemPrompt() + u"\n\n\n\n"_s));
        // With neither context nor tools, a third argument of 2 adds exactly 3200 to the persona.
        // The next check passes 0, so the growth there can come only from the two texts.
        QCOMPARE(overheadEstimate(std::nullopt, std::nullopt, 2), persona + 3200);
        QVERIFY(overheadEstimate(u"context"_s, u"[{}]"_s, 0) > persona);
    }

    void fitsCatalogsAndKeepsSectionsToAttachedServices()
    {
        // Each "big" catalog is ~16 KB, so two cannot go together under the 24 KB ceiling.
        FakeService google(u"google"_s, 3, { spec(u"list_calendar_events"_s, 16000) });
        FakeService slack(u"slack"_s, 2, { spec(u"slack_search_messages"_s, 16000) });
        FakeService memory(u"memory"_s, 1, { spec(u"search_memory"_s) });
        ToolTurnFacts facts;
        facts.toolsAllowed = true;
        facts.query = u"what's on today"_s;
        const ToolCatalogPlan result = plan(facts, TurnToolServices { { &google, &slack, &memory } });
        QCOMPARE(result.builtCount, 3);
        // Lowest priority goes first, then the later of what is left, until the rest fits.
        QCOMPARE(result.attached, QStringList { u"google"_s });
        // Memory has priority 1 and goes first, but google and slack still make about 32 KB.
        // Slack, with 2 against 3, goes next, and the remaining 16 KB fit.
        QCOMPARE(result.dropped, (QStringList { u"memory"_s, u"slack"_s }));
        QCOMPARE(result.offeredToolNames, QSet<QString> { u"list_calendar_events"_s });
        QCOMPARE(result.systemSections, QList<std::optional<QString>> { u"section of google"_s });
        // The notes follow the order in which the services were passed, slack before memory, and
        // not the order in which they were dropped.
        QCOMPARE(result.noteParts,
            (QList<std::optional<QString>> { u"note of slack (dropped)"_s, u"note of memory (dropped)"_s }));
        QVERIFY(result.attribution);
        // The attribution names Slack by its display name and leaves memory out, although the plan
        // dropped both.
        QCOMPARE(result.attribution->dropped, QStringList { u"Slack"_s });
        // QJsonObject keeps its keys sorted, so "description" comes before "name" although spec()
        // lists the name first.
        QVERIFY(result.toolsText()->startsWith(u"[{\"description\""_s));
    }

    void composeTurnsAndToolFreeTurns()
    {
        FakeService memory(u"memory"_s, 1, { spec(u"search_memory"_s) });
        FakeService slack(u"slack"_s, 2, { spec(u"slack_search_messages"_s) });
        ToolTurnFacts compose;
        compose.toolsAllowed = true;
        compose.task = TurnTask::compose;
        const ToolCatalogPlan composed = plan(compose, TurnToolServices { { &memory, &slack } });
        // Both catalogs are tiny, so the budget is not the reason memory is missing: a compose
        // turn leaves it out. One note remains.
        QCOMPARE(composed.attached, QStringList { u"slack"_s });
        QCOMPARE(composed.noteParts.size(), 1);

        // toolsAllowed keeps its default, which allows no tools. Specs and attribution are then
        // absent rather than empty.
        ToolTurnFacts noTools;
        const ToolCatalogPlan none = plan(noTools, TurnToolServices { { &memory } });
        QVERIFY(!none.specs);
        QVERIFY(!none.attribution);
        // The service is still asked for its note, and the missing "(dropped)" shows it was told
        // that its catalog had not been built.
        QCOMPARE(none.noteParts, (QList<std::optional<QString>> { u"note of memory"_s }));
        QVERIFY(plan(noTools, TurnToolServices {}).noteParts.isEmpty());
    }

    void aCrossAppTurnGetsItsBlockForTheCatalogsSent()
    {
        FakeService slack(u"slack"_s, 2, { spec(u"slack_search_messages"_s) });
        FakeService linear(u"linear"_s, 2, { spec(u"linear_search_issues"_s) });
        FakeService memory(u"memory"_s, 1, { spec(u"search_memory"_s) });
        ToolTurnFacts facts;
        facts.toolsAllowed = true;
        facts.query = u"were the onboarding complaints filed?"_s;
        // The test run switches debug output off; this check needs the tool budget's.
        previousFilter = QLoggingCategory::installFilter(withClientToolsDebug);
        // Puts the filter back when the function is left, including the early return of a failed
        // check, so the extra debug output cannot reach later tests.
        const auto restore = qScopeGuard([] { QLoggingCategory::installFilter(previousFilter); });
        // Has to be registered before the call that logs. Qt Test fails the test if the message
        // does not arrive, so this line is itself a check that the block is used for slack and
        // linear, without memory.
        QTest::ignoreMessage(QtDebugMsg, "Coordination pack engaged for slack+linear.");
        const ToolCatalogPlan result = plan(facts, TurnToolServices { { &slack, &memory, &linear } });
        // The order is that of the services passed in, even though memory has the lowest priority.
        QCOMPARE(result.attached, (QStringList { u"slack"_s, u"memory"_s, u"linear"_s }));
        // Four sections for three services: the cross-app block comes first, then one section per
        // attached catalog.
        QCOMPARE(result.systemSections.size(), 4);
        QVERIFY(result.systemSections.first()->startsWith(u"Cross-app turn: Slack and Linear are both attached"_s));
        QCOMPARE(result.systemSections.at(1), std::optional(u"section of slack"_s));
        QVERIFY(result.attribution);
        QVERIFY(!result.attribution->condensed);

        // Condensed, yet the budget still drops one of the two: no block for a lone service.
        FakeService bigSlack(u"slack"_s, 2, { spec(u"slack_search_messages"_s, 16000) });
        // Two catalogs of about 16 KB exceed the 24 KB ceiling. Both have priority 2, so the later
        // one in the list, linear, is dropped.
        FakeService bigLinear(u"linear"_s, 2, { spec(u"linear_search_issues"_s, 16000) });
        QTest::ignoreMessage(QtDebugMsg, "Coordination pack engaged for slack+linear (condensed).");
        const ToolCatalogPlan dropped = plan(facts, TurnToolServices { { &bigSlack, &bigLinear } });
        QCOMPARE(dropped.attached, QStringList { u"slack"_s });
        QCOMPARE(dropped.systemSections, QList<std::optional<QString>> { u"section of slack"_s });
        // The condensed flag stays set although the block is gone, since condensing happened
        // before the budget dropped linear.
        QVERIFY(dropped.attribution->condensed);
    }

    void asksForServices_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("mentions");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("asked");
        QTest::newRow("a plain request, nothing used") << u"summarise this"_s << QStringList() << u""_s << u""_s;
        // The request names no service, so the answer comes from the earlier use alone. This keeps
        // a follow-up question connected to the service it continues.
        QTest::newRow("Slack used earlier, the request silent")
            << u"and the other one?"_s << QStringList() << u"slack"_s << u"slack"_s;
        QTest::newRow("every used service stays asked")
            << u"thanks"_s << QStringList() << u"github,notion,linear,todos,granola"_s
            << u"github,notion,linear,todos,granola"_s;
        QTest::newRow("mentions") << u"find it"_s << QStringList { u"notion"_s, u"granola"_s, u"todos"_s } << u""_s
                                  << u"notion,todos,granola"_s;
        // Neither service is mentioned or was used before. The wording decides: "pull request #42"
        // stands for github and "in slack" for slack.
        QTest::newRow("the services' own tests") << u"did pull request #42 land, and tell the team in slack"_s
                                                 << QStringList() << u""_s << u"github,slack"_s;
        QTest::newRow("a project status question")
            << u"catch me up on the launch"_s << QStringList() << u""_s << u"github,slack,linear"_s;
    }

    void asksForServices()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, mentions);
        QFETCH(QString, used);
        ToolTurnFacts facts;
        facts.query = query;
        // Mentions are passed as a set, so their order and repeats in a row make no difference.
        facts.mentions = QSet<QString>(mentions.begin(), mentions.end());
        facts.usedThisConversation = usedServices(used);
        QTEST(askedNames(ToolCatalogRules::askedServices(facts)), "asked");
    }

    void attachesGoogleAreas_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("mentions");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<QString>("attached");
        QTest::newRow("the calendar used earlier, the request silent")
            << u"and after that?"_s << QStringList() << u"calendar"_s << u"calendar,mail"_s << true << u"calendar"_s;
        QTest::newRow("asked about, available")
            << u"what's on my calendar"_s << QStringList() << u""_s << u"calendar,mail"_s << true << u"calendar"_s;
        QTest::newRow("a gmail mention") << u"the invoice"_s << QStringList { u"gmail"_s } << u""_s
                                         << u"calendar,mail"_s << true << u"mail"_s;
        // Earlier use does not override availability: mail is wanted but only the calendar can be
        // attached, and the calendar is not offered instead.
        QTest::newRow("mail used but only the calendar available")
            << u"more"_s << QStringList() << u"mail"_s << u"calendar"_s << true << u""_s;
        // Eligibility comes before the rest. The request asks for mail and the calendar was used
        // earlier, both are available, and still nothing is attached.
        QTest::newRow("a model that may not see account data")
            << u"my inbox"_s << QStringList() << u"calendar"_s << u"calendar,mail"_s << false << u""_s;
        QTest::newRow("nothing available") << u"my inbox"_s << QStringList() << u"mail"_s << u""_s << true << u""_s;
    }

    void attachesGoogleAreas()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, mentions);
        QFETCH(QString, used);
        QFETCH(QString, available);
        QFETCH(bool, eligible);
        QFETCH(QString, attached);
        ToolTurnFacts facts;
        facts.query = query;
        facts.mentions = QSet<QString>(mentions.begin(), mentions.end());
        facts.toolsAllowed = true;
        facts.googleEligible = eligible;
        facts.usedThisConversation.googleToolAreasUsedThisConversation = areas(used);
        // Compared as sets, so an area that is both asked about and used earlier counts once.
        QCOMPARE(ToolCatalogRules::googleAreas(facts, areas(available)), areas(attached));
    }

    void accountsForThePrompt()
    {
        // Covers three kinds of section: one with text, one that is absent (tools) and one that is
        // empty (history). The last two do not show up in the summary below.
        const TurnAccounting accounting(
            { { u"system"_s, AnthropicClient::defaultSystemPrompt() }, { u"tools"_s, std::nullopt },
                { u"history"_s, QString() }, { u"turn"_s, u"a b c d e"_s + QString(5, u'x') } },
            { 4096, 4096 });
        QCOMPARE(accounting.imageCount, 2);
        // The two sizes of 4096 add up to 8192 but are reported as 6 KB, not 8: three quarters of
        // the sum is 6144, or 6 times 1024.
        QCOMPARE(accounting.imageKilobytes, 6);
        // The total is the sum of the sections, 469 + 5 = 474. The 469 comes from the default
        // system prompt, so editing that prompt can change both numbers here and the one checked
        // in the log fields.
        QCOMPARE(accounting.summaryText(), u"text=474 images=2 (6 KB) system=469 turn=5"_s);
        // The task is not passed in as such: TurnPlan derives "compose" from the words "reply to
        // this".
        const QJsonObject fields = accounting.logFields(
            TurnPlan(u"reply to this"_s, false, false), u"low"_s, ReasoningChoice::automatic, { u"slack"_s });
        QCOMPARE(fields.size(), 8);
        QCOMPARE(fields[u"task"_s].toString(), u"compose"_s);
        QCOMPARE(fields[u"reasoning_choice"_s].toString(), u"auto"_s);
        QCOMPARE(fields[u"estimated_tokens"_s].toObject()[u"system"_s].toInt(), 469);
        // An absent section is left out of the logged object instead of being logged as 0.
        QVERIFY(!fields[u"estimated_tokens"_s].toObject().contains(u"tools"_s));
    }
};

QTEST_GUILESS_MAIN(PromptAssemblyTest)
#include "promptassemblytest.moc"
