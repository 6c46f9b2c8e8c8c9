// The pull-request drafter: the prompt's sections and cuts, and the reading of model replies into drafts.
#include "integrations/github/pr/PRDrafter.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

QString reply(const char *json)
{
    return QString::fromUtf8(json);
}

} // namespace

class PRDrafterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repliesBecomeDrafts_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("tests");
        QTest::addColumn<int>("gaps");
        const QString good = reply(R"({"branch":"add-login","title":" Add login ","body":"Body","tests":["a","b"],"gaps":["g"]})");
        QTest::newRow("good JSON") << good << int(PRMode::Kind::pullRequest) << u"Add login"_s << u"Body"_s
                                   << u"add-login"_s << 2 << 1;
        QTest::newRow("prose and fence around it")
            << (u"Here you go:\n```json\n"_s + good + u"\n```\nDone."_s) << int(PRMode::Kind::pullRequest)
            << u"Add login"_s << u"Body"_s << u"add-login"_s << 2 << 1;
        QTest::newRow("two objects are unusable") << (good + u" "_s + good) << int(PRMode::Kind::pullRequest)
                                                  << u"Fix the crash"_s << u"Fix the crash\nwhen saving"_s
                                                  << u"Fix the crash"_s << 1 << 0;
        QTest::newRow("no object") << u"I cannot help"_s << int(PRMode::Kind::issue) << u"Fix the crash"_s
                                   << u"Fix the crash\nwhen saving"_s << QString() << 0 << 0;
        QTest::newRow("tests of the wrong type spoil the reply")
            << reply(R"({"title":"Good title","tests":"run it"})") << int(PRMode::Kind::pullRequest)
            << u"Fix the crash"_s << u"Fix the crash\nwhen saving"_s << u"Fix the crash"_s << 1 << 0;
        QTest::newRow("empty branch takes the title")
            << reply(R"({"branch":"","title":"Tidy","body":null})") << int(PRMode::Kind::pullRequest) << u"Tidy"_s
            << u"Fix the crash\nwhen saving"_s << u"Tidy"_s << 1 << 0;
        QTest::newRow("issue drops tests, keeps four gaps")
            << reply(R"({"title":"Bug","tests":["x"],"gaps":["1","2"," ","3","4","5"]})") << int(PRMode::Kind::issue)
            << u"Bug"_s << u"Fix the crash\nwhen saving"_s << QString() << 0 << 4;
        QTest::newRow("six tests kept of seven, blanks first dropped")
            << reply(R"({"title":"T","tests":[" ","1","2","3","4","5","6","7"]})") << int(PRMode::Kind::pushToBase)
            << u"T"_s << u"Fix the crash\nwhen saving"_s << QString() << 6 << 0;
    }
    void repliesBecomeDrafts()
    {
        QFETCH(QString, answer);
        QFETCH(int, mode);
        const PRMode prMode { PRMode::Kind(mode), std::nullopt };
        const PRDraft draft = PRDrafter::parse(
            answer, u"Fix the crash\nwhen saving"_s, prMode, { u" M src/Saver.cpp"_s }, u"+ int x;"_s);
        QTEST(draft.title, "title");
        QTEST(draft.body, "body");
        QTEST(draft.branch, "branch");
        QTEST(int(draft.tests.size()), "tests");
        QTEST(int(draft.gaps.size()), "gaps");
    }

    void fallbackTitleAndBody_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << QString() << u"Update"_s;
        QTest::newRow("first line of spaces") << u"   \nsecond"_s << u"Update"_s;
        QTest::newRow("leading empty lines skipped") << u"\n\n  Fix it  \nmore"_s << u"Fix it"_s;
        QTest::newRow("cut at 70") << QString(90, u'a') << QString(70, u'a');
        // Characters as a reader sees them: a flag is one.
        QTest::newRow("graphemes") << (QString(69, u'a') + u"🇩🇪🇩🇪"_s) << (QString(69, u'a') + u"🇩🇪"_s);
    }
    void fallbackTitleAndBody()
    {
        QFETCH(QString, description);
        QFETCH(QString, title);
        QCOMPARE(PRDrafter::fallbackTitle(description), title);
        const PRDraft draft = PRDrafter::parse(u"nothing"_s, description, PRMode::issue(), {}, {});
        QCOMPARE(draft.body, description.isEmpty() ? title : description);
    }

    void fallbackChecks_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("diff");
        QTest::addColumn<QStringList>("checks");
        const QString screen = u"Open the ReviewSheet flow and use the changed interaction → expect the updated state and copy to render correctly"_s;
        QTest::newRow("screen, other, failure")
            << QStringList { u" M ui/ReviewSheet.qml"_s, u"?? src/store.cpp"_s } << u"throw x;"_s
            << QStringList { screen,
                   u"Exercise the changed store path → expect the new behavior to match the implementation in the diff"_s,
                   u"Trigger the failure path in store → expect a safe stop with an actionable error"_s };
        QTest::newRow("one plain file") << QStringList { u"M  lib/a.cpp"_s } << u"+x"_s
                                        << QStringList { u"Exercise the changed a path → expect the new behavior to match the implementation in the diff"_s };
        QTest::newRow("rename to a view counts as the new path")
            << QStringList { u"R  old/Plain.cpp -> new/MainView.qml"_s } << QString()
            << QStringList { u"Open the MainView flow and use the changed interaction → expect the updated state and copy to render correctly"_s };
        QTest::newRow("two files, combined check")
            << QStringList { u"a/one.cpp"_s, u"b/two.cpp"_s } << u"+ok"_s
            << QStringList { u"Exercise the changed one path → expect the new behavior to match the implementation in the diff"_s,
                   u"Run the changed components together across 2 files → expect their handoff to complete without unrelated changes"_s };
        QTest::newRow("no paths") << QStringList { u"  "_s } << u"throw"_s << QStringList {};
    }
    void fallbackChecks()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, diff);
        QTEST(PRDrafter::fallbackChecks(entries, diff), "checks");
    }

    void promptSectionsFollowTheMode()
    {
        ExistingPR pr { 42, QUrl(u"https://github.com/o/r/pull/42"_s), u"Login"_s, u"feature"_s };
        const QString update = PRDrafter::prompt(
            u"desc"_s, PRMode::updatePullRequest(pr), { u"M a.cpp"_s }, u"+a"_s, std::nullopt);
        QVERIFY(update.startsWith(
            u"You are drafting a git commit message for changes being added to an existing open pull request (#42: \"Login\"). Respond"_s));
        QVERIFY(update.contains(u"\n\nDeveloper's description:\ndesc\n\nChanged files:\nM a.cpp\n\nDiff of the uncommitted changes:\n```diff\n+a\n```"_s));
        QVERIFY(!update.contains(u"What the developer was looking at"_s));

        // An issue carries neither files nor diff, but the screen text; an empty description says so.
        const QString issue
            = PRDrafter::prompt(QString(), PRMode::issue(), { u"M a.cpp"_s }, u"+a"_s, u"error on screen"_s);
        QVERIFY(issue.startsWith(u"You are drafting metadata for a GitHub issue. Respond"_s));
        QVERIFY(issue.contains(u"- tests: always an empty array []"_s));
        QVERIFY(issue.contains(u"Developer's description:\n(none provided)"_s));
        QVERIFY(!issue.contains(u"Changed files:"_s) && !issue.contains(u"```diff"_s));
        QVERIFY(issue.endsWith(
            u"\n\nWhat the developer was looking at on screen (for extra context only):\nerror on screen"_s));
        // Blank screen text adds nothing.
        QVERIFY(!PRDrafter::prompt(u"d"_s, PRMode::issue(), {}, {}, u" \n\t"_s).contains(u"on screen"_s));
    }

    void diffAndScreenAreCutAfterMasking_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("marked");
        QTest::newRow("12,000 whole") << 12000 << false;
        QTest::newRow("12,001 cut") << 12001 << true;
    }
    void diffAndScreenAreCutAfterMasking()
    {
        QFETCH(int, length);
        QFETCH(bool, marked);
        const QString text = PRDrafter::prompt(u"d"_s, PRMode::pushToBase(), {}, QString(length, u'x'), std::nullopt);
        const QString expected = QString(12000, u'x') + (marked ? u"\n…(diff truncated)…"_s : QString()) + u"\n```"_s;
        QVERIFY(text.endsWith(u"```diff\n"_s + expected));
    }

    void secretAtTheCutNeverLeaksInPart()
    {
        // A private key whose END line lies past the cut: masked whole first, so no part of it goes out.
        const QString key = u"-----BEGIN RSA PRIVATE KEY-----\n"_s + QString(600, u'Q') + u"\n-----END RSA PRIVATE KEY-----"_s;
        const QString diff = QString(11800, u' ') + key + QString(100, u' ');
        const QString text = PRDrafter::prompt(u"d"_s, PRMode::pullRequest(), {}, diff, std::nullopt);
        QVERIFY(!text.contains(u"QQQQ"_s));
        QVERIFY(!text.contains(u"BEGIN RSA PRIVATE KEY"_s));
        QVERIFY(!text.contains(u"…(diff truncated)…"_s)); // the masked diff is short enough now

        const QString screen = QString(1900, u'.') + key;
        const QString withScreen = PRDrafter::prompt(u"d"_s, PRMode::issue(), {}, {}, screen);
        QVERIFY(!withScreen.contains(u"QQQQ"_s));
        QVERIFY(!withScreen.contains(u"BEGIN RSA PRIVATE KEY"_s));
    }
};

QTEST_GUILESS_MAIN(PRDrafterTest)
#include "prdraftertest.moc"
