// The onboarding's derived texts and rules: the starter prompt by task and connections, the status
// lines, the saving card, the keycaps and the permission window's captions.
#include "onboarding/OnboardingLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Makes the optional known to Qt's meta-type system, as it serves as the type of a data column.
Q_DECLARE_METATYPE(std::optional<BetaJob>)

namespace {

/// The connection test of a set of connected sources, written "slack,github".
OnboardingLogic::Connected connectedOf(const QString &list)
{
    // Skipping empty parts turns an empty text into an empty list, which means nothing is
    // connected. The lambda keeps its own copy of the list, so the returned test stays usable
    // after this function ends. "notes,github" answers true for those two and false for Slack.
    const QStringList names = list.split(u',', Qt::SkipEmptyParts);
    return [names](BetaService service) { return names.contains(OnboardingLogic::service(service).rawValue); };
}

} // namespace

// Calls plain functions whose results depend on their arguments alone. There is no setup, no order
// between tests and no state to clean up; a new case is usually just one more data row.
class OnboardingLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A task's own prompt is offered only when its primary source is connected, Slack for the
    // reply task and the vault ("notes") for resuming a project. Otherwise the general screen
    // prompt is used, however many other sources are ready.
    void starterPromptFollowsOnlyThePrimarySource_data()
    {
        QTest::addColumn<std::optional<BetaJob>>("job");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("prompt");
        const QString screen = u"Summarize what\u2019s on my screen"_s;
        // A named value of the column's exact type. QTest checks the type of what is streamed into
        // a row, which is also why the tasks below are wrapped in std::optional.
        const std::optional<BetaJob> none;
        QTest::newRow("no task, all connected") << none << u"slack,notes,github"_s << screen;
        QTest::newRow("reply, slack only") << std::optional(BetaJob::replyWithContext) << u"slack"_s
                                           << OnboardingLogic::job(BetaJob::replyWithContext).prompt;
        QTest::newRow("reply, notes and github but no slack")
            << std::optional(BetaJob::replyWithContext) << u"notes,github"_s << screen;
        QTest::newRow("resume, vault without github")
            << std::optional(BetaJob::resumeProject) << u"notes"_s << OnboardingLogic::job(BetaJob::resumeProject).prompt;
        QTest::newRow("resume, slack only") << std::optional(BetaJob::resumeProject) << u"slack"_s << screen;
        QTest::newRow("capture, nothing") << std::optional(BetaJob::captureCommitment) << QString() << screen;
    }
    void starterPromptFollowsOnlyThePrimarySource()
    {
        QFETCH(std::optional<BetaJob>, job);
        QFETCH(QString, connected);
        QFETCH(QString, prompt);
        QCOMPARE(OnboardingLogic::starterPrompt(job, connectedOf(connected)), prompt);
        // The try-it step shows the task form exactly when the task's own prompt is sent.
        QCOMPARE(OnboardingLogic::usesTaskForm(job, connectedOf(connected)), prompt != OnboardingLogic::screenPrompt);
    }

    // The counts include all sources of the task, three for the reply task and two for resuming,
    // while the choice between "Connect" and "ready" hangs on the primary one.
    void sourcesLine_data()
    {
        QTest::addColumn<BetaJob>("job");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("line");
        QTest::newRow("reply, nothing") << BetaJob::replyWithContext << QString()
                                        << u"Connect Slack to try this task; add the rest later."_s;
        QTest::newRow("reply, slack") << BetaJob::replyWithContext << u"slack"_s
                                      << u"1 of 3 sources ready. You can try this task now."_s;
        QTest::newRow("reply, all") << BetaJob::replyWithContext << u"slack,notes,github"_s
                                    << u"3 of 3 sources ready. You can try this task now."_s;
        // One of two is ready, yet only the primary source decides.
        QTest::newRow("resume, github only") << BetaJob::resumeProject << u"github"_s
                                             << u"Connect Obsidian to try this task; add the rest later."_s;
    }
    void sourcesLine()
    {
        QFETCH(BetaJob, job);
        QFETCH(QString, connected);
        QFETCH(QString, line);
        QCOMPARE(OnboardingLogic::sourcesLine(job, connectedOf(connected)), line);
    }

    // The three texts count differently. The screen line looks at accessibility and capture and
    // stops counting when both are there; the caption counts the microphone too; the button
    // changes only when all three are granted.
    void permissionTexts_data()
    {
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("screenLine");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("primary");
        QTest::newRow("nothing") << false << false << false << u"0 of 2 permissions ready"_s << u"0 OF 3 READY"_s
                                 << u"Done"_s;
        QTest::newRow("accessibility") << true << false << false << u"1 of 2 permissions ready"_s
                                       << u"1 OF 3 READY"_s << u"Done"_s;
        // Two granted permissions complete the screen line, yet the caption still reads 2 of 3 and
        // the button stays "Done".
        QTest::newRow("screen, no microphone") << true << true << false << u"Screen access ready"_s
                                               << u"2 OF 3 READY"_s << u"Done"_s;
        QTest::newRow("all") << true << true << true << u"Screen access ready"_s << u"ALL ACCESS READY"_s
                             << u"Open Quorvel"_s;
    }
    void permissionTexts()
    {
        QFETCH(bool, accessibility);
        QFETCH(bool, capture);
        QFETCH(bool, microphone);
        const PermissionSnapshot snapshot { accessibility, capture, microphone };
        // QTEST compares with the named column of the current row, so the expected texts need no
        // QFETCH.
        QTEST(OnboardingLogic::screenAccessLine(snapshot), "screenLine");
        QTEST(OnboardingLogic::readinessCaption(snapshot), "caption");
        QTEST(OnboardingLogic::permissionPrimaryLabel(snapshot), "primary");
    }

    // Each run counts for 3 minutes: 5 runs give 15 minutes and 20 give 60.
    void savingCard_data()
    {
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("label");
        QTest::newRow("start") << 5 << u"~15 min / week"_s << u"If this saves 3 minutes, 5 times a week"_s;
        // A single run takes the singular "time".
        QTest::newRow("one") << 1 << u"~3 min / week"_s << u"If this saves 3 minutes, 1 time a week"_s;
        QTest::newRow("top") << 20 << u"~60 min / week"_s << u"If this saves 3 minutes, 20 times a week"_s;
        // Counts above 20 are held at 20 in both texts, so 25 runs also give 20 x 3 = 60 minutes
        // and the two lines can't disagree.
        QTest::newRow("past the top") << 25 << u"~60 min / week"_s << u"If this saves 3 minutes, 20 times a week"_s;
    }
    void savingCard()
    {
        QFETCH(int, runs);
        QTEST(OnboardingLogic::savingTotal(runs), "total");
        QTEST(OnboardingLogic::stepperLabel(runs), "label");
    }

    void stepsAndLabels()
    {
        // Steps are counted from 0 to 3, and anything outside moves to the nearer end: -1 becomes
        // 0, 9 becomes 3. The shown texts count from 1, so step 0 reads "1 OF 4" and step 3 "Step
        // 4 of 4".
        QCOMPARE(OnboardingLogic::clampStep(-1), 0);
        QCOMPARE(OnboardingLogic::clampStep(9), 3);
        QCOMPARE(OnboardingLogic::headerText(0), u"SETUP 1 OF 4"_s);
        QCOMPARE(OnboardingLogic::progressValue(3), u"Step 4 of 4"_s);
        const QStringList labels { OnboardingLogic::primaryLabel(0), OnboardingLogic::primaryLabel(1),
            OnboardingLogic::primaryLabel(2), OnboardingLogic::primaryLabel(3) };
        QCOMPARE(labels, (QStringList { u"Choose a task"_s, u"Set up"_s, u"Try it"_s, u"Try in Quorvel"_s }));
        QCOMPARE(OnboardingLogic::connectLinkText(BetaJob::captureCommitment),
            u"Connect Slack to try \u201cCapture something I promised\u201d"_s);
    }

    // Modifiers are a bit mask. The caps come in the fixed order Ctrl, Alt, Super, followed by the
    // key itself, and a key without modifiers gives a single cap.
    void keycaps_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QStringList>("caps");
        // The u suffix matters: the columns are quint32, and a plain int literal would have the
        // wrong type for them.
        QTest::newRow("default") << 49u << 4096u << QStringList { u"Ctrl"_s, u"Space"_s };
        QTest::newRow("ctrl alt super") << 49u << (4096u | 2048u | 256u)
                                        << QStringList { u"Ctrl"_s, u"Alt"_s, u"Super"_s, u"Space"_s };
        QTest::newRow("no modifiers") << 49u << 0u << QStringList { u"Space"_s };
    }
    void keycaps()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QTEST(OnboardingLogic::keycapTexts(keyCode, modifiers), "caps");
    }

    void microphoneSentenceEndsWithTheHoldKey_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ending");
        QTest::newRow("alt") << u"rightOption"_s << u"hold right Alt."_s;
        QTest::newRow("super") << u"rightCommand"_s << u"hold right Super."_s;
        // X11 reports no fn key: a stored fn (or nonsense) means right Ctrl here.
        QTest::newRow("fn") << u"fn"_s << u"hold right Ctrl."_s;
        QTest::newRow("unknown") << u"capsLock"_s << u"hold right Ctrl."_s;
    }
    void microphoneSentenceEndsWithTheHoldKey()
    {
        QFETCH(QString, stored);
        QFETCH(QString, ending);
        // Compares just the ending, so the wording before it may change freely. On a failure the
        // whole sentence is printed.
        QVERIFY2(OnboardingLogic::microphoneDetail(stored).endsWith(ending), qPrintable(OnboardingLogic::microphoneDetail(stored)));
    }
};

// Texts alone are tested, so a core application will do and no display is needed.
QTEST_GUILESS_MAIN(OnboardingLogicTest)
#include "onboardinglogictest.moc"
