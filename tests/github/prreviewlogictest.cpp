// What the pull-request card and its review form show and allow for each state and mode.
#include "integrations/github/GitHubOAuth.h"
#include "integrations/github/pr/PRReviewLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PRFlowState)

namespace {

PRContext contextFor(PRMode mode)
{
    PRContext context;
    context.owner = u"acme"_s;
    context.name = u"app"_s;
    context.baseBranch = u"main"_s;
    context.mode = std::move(mode);
    context.canOpenPR = true;
    context.draft.branch = u"quorvel/fix"_s;
    return context;
}

const ExistingPR pr42 { 42, QUrl(u"https://github.com/acme/app/pull/42"_s), u"Login"_s, u"topic"_s };

QStringList labelsOf(const QVariantMap &card)
{
    QStringList labels;
    for (const QVariant &button : card.value(u"buttons"_s).toList()) {
        const QVariantMap map = button.toMap();
        labels.append(map.value(u"label"_s).toString() + u'/' + map.value(u"role"_s).toString() + u'/'
            + map.value(u"key"_s).toString());
    }
    return labels;
}

} // namespace

class PRReviewLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardPerState_data()
    {
        QTest::addColumn<PRFlowState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QString>("statusTitle");
        QTest::addColumn<QString>("footnote");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("noRepo") << PRFlowState::noRepo(u"m"_s) << u"Which repository?"_s << u"GitHub isn't ready yet"_s
                                << QString() << u"Repository not found"_s << QString()
                                << QStringList { u"Browse Repos…/primary/confirm"_s, u"Choose Folder…/secondary/none"_s,
                                       u"Cancel/secondary/cancel"_s };
        QTest::newRow("submitting update") << PRFlowState::submitting(contextFor(PRMode::updatePullRequest(pr42)))
                                           << u"Updating PR #42…"_s << u"Working — nothing has been pushed"_s
                                           << u"acme/app"_s << u"Adding your changes to PR #42"_s << u"quorvel/fix"_s
                                           << QStringList {};
        QTest::newRow("submitting issue") << PRFlowState::submitting(contextFor(PRMode::issue())) << u"Opening issue…"_s
                                          << u"Working — nothing has been pushed"_s << u"acme/app"_s
                                          << u"Creating the issue"_s << u"acme/app"_s << QStringList {};
        QTest::newRow("submitting push") << PRFlowState::submitting(contextFor(PRMode::pushToBase()))
                                         << u"Pushing to main…"_s << u"Working — nothing has been pushed"_s
                                         << u"acme/app"_s << u"Publishing directly to the default branch"_s
                                         << u"quorvel/fix"_s << QStringList {};
        QTest::newRow("done push") << PRFlowState::done(QUrl(u"https://x/c"_s), PRMode::pushToBase())
                                   << u"Changes published"_s << u"Finished"_s << QString() << u"Commit is live"_s
                                   << QString()
                                   << QStringList { u"View Commit/primary/confirm"_s, u"Done/secondary/cancel"_s };
        QTest::newRow("done update") << PRFlowState::done(QUrl(u"https://x/p"_s), PRMode::updatePullRequest(pr42))
                                     << u"PR #42 updated"_s << u"Finished"_s << QString() << u"PR #42 is up to date"_s
                                     << QString()
                                     << QStringList { u"Open on GitHub/primary/confirm"_s, u"Done/secondary/cancel"_s };
        QTest::newRow("failed, no retry") << PRFlowState::failed(u"m"_s, std::nullopt) << u"Couldn't finish"_s
                                          << u"Nothing was sent to GitHub"_s << QString() << u"Something went wrong"_s
                                          << QString() << QStringList { u"Close/primary/cancel"_s };
        QTest::newRow("failed, retry") << PRFlowState::failed(u"m"_s, contextFor(PRMode::pullRequest()))
                                       << u"Couldn't finish"_s << u"GitHub didn't accept it"_s << u"acme/app"_s
                                       << u"Something went wrong"_s << QString()
                                       << QStringList { u"Try Again/primary/confirm"_s, u"Cancel/secondary/cancel"_s };
        QTest::newRow("preparing") << PRFlowState::preparing() << u"Preparing…"_s
                                   << u"Working — nothing has been pushed"_s << QString()
                                   << u"Inspecting the repository"_s << u"Nothing has been changed yet."_s
                                   << QStringList {};
        QTest::newRow("needsToken") << PRFlowState::needsToken() << u"Connect GitHub"_s << u"GitHub isn't ready yet"_s
                                    << QString() << u"GitHub isn't connected yet"_s << QString()
                                    << QStringList { u"Open Settings/primary/confirm"_s, u"Cancel/secondary/cancel"_s };
    }
    void cardPerState()
    {
        QFETCH(PRFlowState, state);
        const QVariantMap card = PRReviewCardLogic::card(state);
        QTEST(card.value(u"title"_s).toString(), "title");
        QTEST(card.value(u"subtitle"_s).toString(), "subtitle");
        QTEST(card.value(u"trailing"_s).toString(), "trailing");
        const QVariantMap status = card.value(u"status"_s).toMap();
        QTEST(status.value(u"title"_s).toString(), "statusTitle");
        QTEST(status.value(u"footnote"_s).toString(), "footnote");
        QTEST(labelsOf(card), "buttons");
        // Without a device sign-in in this build, only a pasted token connects GitHub: no "one click".
        const QString connect = PRReviewCardLogic::card(PRFlowState::needsToken())
                                    .value(u"status"_s)
                                    .toMap()
                                    .value(u"detail"_s)
                                    .toString();
        QCOMPARE(connect.contains(u"one click"_s), GitHubOAuth::isConfigured());
        // The review and the picker are their own bodies; a review shows no slug in the header.
        QCOMPARE(PRReviewCardLogic::card(PRFlowState::review(contextFor(PRMode::pullRequest())))
                     .value(u"trailing"_s)
                     .toString(),
            QString());
    }

    void loadingActivities()
    {
        QCOMPARE(PRFlowText::loadingActivity(PRFlowState::submitting(contextFor(PRMode::updatePullRequest(pr42)))),
            std::optional(PRLoadingActivity { u"Updating PR #42…"_s, false }));
        QCOMPARE(PRFlowText::loadingActivity(PRFlowState::preparing()),
            std::optional(PRLoadingActivity { u"Preparing GitHub changes…"_s, true }));
        PRRepoPicker picker;
        picker.browser.cloningSlug = u"acme/app"_s;
        QCOMPARE(PRFlowText::loadingActivity(PRFlowState::choosingRepo(picker)),
            std::optional(PRLoadingActivity { u"Cloning acme/app…"_s, true }));
        picker.browser.cloningSlug.reset();
        QCOMPARE(PRFlowText::loadingActivity(PRFlowState::choosingRepo(picker)), std::nullopt);
        QCOMPARE(PRFlowText::loadingActivity(PRFlowState::review(contextFor(PRMode::issue()))), std::nullopt);
    }

    void contextOfStates()
    {
        QVERIFY(PRFlowState::failed(u"m"_s, contextFor(PRMode::issue())).context());
        QVERIFY(!PRFlowState::failed(u"m"_s, std::nullopt).context());
        QVERIFY(!PRFlowState::done(QUrl(), PRMode::issue()).context());
    }

    void submitRules_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("title of spaces") << u" \t "_s << u"b"_s << int(PRMode::Kind::pullRequest) << false;
        QTest::newRow("title of a line break counts") << u"\n"_s << u"b"_s << int(PRMode::Kind::issue) << true;
        QTest::newRow("pull request needs a branch") << u"T"_s << u"  "_s << int(PRMode::Kind::pullRequest) << false;
        QTest::newRow("others do not") << u"T"_s << QString() << int(PRMode::Kind::pushToBase) << true;
    }
    void submitRules()
    {
        QFETCH(QString, title);
        QFETCH(QString, branch);
        QFETCH(int, mode);
        QTEST(PRReviewFormLogic::canSubmit(title, branch, PRMode { PRMode::Kind(mode), std::nullopt }), "allowed");
    }

    void composedBody()
    {
        const QStringList tests { u"A"_s, u"B "_s };
        QCOMPARE(PRReviewFormLogic::composedBody(u"  D \n"_s, PRMode::pullRequest(), tests, { 1 }),
            u"D\n\n## Verification checklist\n\n- [ ] A\n- [x] B "_s);
        QCOMPARE(PRReviewFormLogic::composedBody(u" "_s, PRMode::pushToBase(), tests, {}),
            u"## Verification checklist\n\n- [ ] A\n- [ ] B "_s);
        QCOMPARE(PRReviewFormLogic::composedBody(u" D"_s, PRMode::issue(), tests, { 0 }), u"D"_s);
        QCOMPARE(PRReviewFormLogic::composedBody(u"D"_s, PRMode::pullRequest(), {}, {}), u"D"_s);
    }

    void modeMenuNeverOffersBothPullRequestEntries()
    {
        PRContext update = contextFor(PRMode::updatePullRequest(pr42));
        QStringList titles;
        for (const QVariant &entry : PRReviewFormLogic::modeMenu(update, update.mode))
            titles.append(entry.toMap().value(u"title"_s).toString());
        QCOMPARE(titles,
            (QStringList { u"Update PR #42"_s, u"Push to main"_s, u"Direct push needs /pr started on main"_s,
                u"Issue"_s }));
        update.canPushToBase = true;
        const QVariantList menu = PRReviewFormLogic::modeMenu(update, PRMode::pushToBase());
        QCOMPARE(menu.size(), 3);
        QCOMPARE(menu.at(1).toMap().value(u"symbol"_s).toString(), u"checkmark"_s);
        QCOMPARE(PRReviewFormLogic::submitTitle(PRMode::updatePullRequest(pr42), u"main"_s), u"Update PR #42"_s);
        QCOMPARE(PRReviewFormLogic::modeCaption(PRMode::pushToBase(), u"main"_s),
            u"Commits and pushes directly to origin/main."_s);
    }

    void smallTexts()
    {
        QCOMPARE(PRReviewCardLogic::fileCount(1), u"1 file"_s);
        QCOMPARE(PRReviewCardLogic::fileCount(0), u"0 files"_s);
        QCOMPARE(PRReviewCardLogic::repositoryCount(1), u"1 repository"_s);
        QCOMPARE(PRReviewCardLogic::repositoryCount(0), u"0 repositories"_s);
        QCOMPARE(PRReviewFormLogic::secretWarning({ u"OpenAI API key"_s, u"private key"_s }),
            u"A secret was on screen (OpenAI API key, private key). It was hidden from the draft — double-check the diff doesn't commit it."_s);
        QString thousand;
        for (int i = 0; i < 1000; ++i)
            thousand += u"l\n"_s;
        const QStringList lines = PRReviewFormLogic::diffLines(thousand);
        QCOMPARE(lines.size(), 400);
        QCOMPARE(PRReviewFormLogic::diffLines(u"a\n"_s), (QStringList { u"a"_s, QString() }));
    }

    void diffLineKinds_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("kind");
        QTest::newRow("added") << u"+x"_s << u"added"_s;
        QTest::newRow("new file header") << u"+++ b/x"_s << u"header"_s;
        QTest::newRow("removed") << u"-x"_s << u"removed"_s;
        QTest::newRow("old file header") << u"--- a/x"_s << u"header"_s;
        QTest::newRow("hunk") << u"@@ -1 +1 @@"_s << u"hunk"_s;
        QTest::newRow("diff") << u"diff --git a b"_s << u"header"_s;
        QTest::newRow("index") << u"index 1..2"_s << u"context"_s;
        QTest::newRow("empty") << QString() << u"context"_s;
    }
    void diffLineKinds()
    {
        QFETCH(QString, line);
        QTEST(PRReviewFormLogic::diffLineKind(line), "kind");
    }

    void localSectionsDropEmptyGroups()
    {
        RepoBrowserContext context;
        QVERIFY(localSections(context).isEmpty());
        LocalRepoRow mine;
        mine.repo.path = u"/w/mine"_s;
        mine.repo.remotes = { LocalRepoLogic::Remote { u"origin"_s, u"https://github.com/me/mine.git"_s,
            u"github.com"_s, u"me"_s, u"mine"_s } };
        LocalRepoRow loose;
        loose.repo.path = u"/w/loose"_s;
        context.localVisible = { loose, mine };
        context.viewerLogin = u"me"_s;
        const auto sections = localSections(context);
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.first().second.first().repo.path, u"/w/mine"_s);
        context.localVisible = { loose };
        QCOMPARE(localSections(context).size(), 1);
        QCOMPARE(localSections(context).first().first.kind, LocalRepoLogic::Affiliation::Kind::localOnly);
    }
};

QTEST_GUILESS_MAIN(PRReviewLogicTest)
#include "prreviewlogictest.moc"
