// The pull-request card rendered offscreen with sample states: what each state shows, the form per mode,
// and the picker's rows.
#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/github/pr/PullRequestSheet.h"

#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using QuickTesting::Visibility;

namespace {

PRContext sampleContext(PRMode mode)
{
    PRContext context;
    context.owner = u"acme"_s;
    context.name = u"app"_s;
    context.baseBranch = u"main"_s;
    context.currentBranch = u"main"_s;
    context.mode = std::move(mode);
    context.canOpenPR = true;
    context.changedFiles = { u" M src/Saver.cpp"_s };
    context.diff = u"diff --git a/x b/x\n+added\n-removed\n"_s;
    context.detectedSecrets = { u"OpenAI API key"_s };
    context.draft = PRDraft { u"quorvel/fix"_s, u"Fix saving"_s, u"Body"_s, { u"Save → saved"_s, u"Quit → kept"_s },
        { u"No test for the quit path"_s } };
    return context;
}

} // namespace

class PRReviewSheetTest : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<PullRequestFlow> flow;
    std::unique_ptr<QQuickItem> view;

    QQuickItem *item(const QString &name)
    {
        const QList<QQuickItem *> found = QuickTesting::itemsNamed(view.get(), name);
        return found.isEmpty() ? nullptr : found.first();
    }
    bool shown(const QString &name)
    {
        return !QuickTesting::itemsNamed(view.get(), name, Visibility::VisibleOnly).isEmpty();
    }
    QString text(const QString &name)
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase() { QmlEngineSetup::prepare(engine); }
    void init()
    {
        flow = std::make_unique<PullRequestFlow>(PullRequestFlow::Dependencies {});
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"PRReviewSheet.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"cardModel"_s, QVariant::fromValue<QObject *>(flow->sheet()) } })));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setSize({ 460, 510 });
    }
    void cleanup()
    {
        view.reset();
        flow.reset();
    }

    void everyStateDrawsItsBody_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("noRepo") << 0 << u"Which repository?"_s << u"prStatus"_s;
        QTest::newRow("review") << 1 << u"Review changes"_s << u"prFormLoader"_s;
        QTest::newRow("submitting") << 2 << u"Opening pull request…"_s << u"prStatus"_s;
        QTest::newRow("done") << 3 << u"Pull request opened"_s << u"prStatus"_s;
        QTest::newRow("failed") << 4 << u"Couldn't finish"_s << u"prStatus"_s;
        QTest::newRow("choosingRepo") << 5 << u"Choose a repository"_s << u"prPickerLoader"_s;
        QTest::newRow("preparing") << 6 << u"Preparing…"_s << u"prStatus"_s;
        QTest::newRow("needsToken") << 7 << u"Connect GitHub"_s << u"prStatus"_s;
    }
    void everyStateDrawsItsBody()
    {
        QFETCH(int, which);
        QFETCH(QString, body);
        const PRContext context = sampleContext(PRMode::pullRequest());
        const PRFlowState states[] = { PRFlowState::noRepo(u"m"_s), PRFlowState::review(context),
            PRFlowState::submitting(context), PRFlowState::done(QUrl(u"https://github.com/acme/app/pull/1"_s), context.mode),
            PRFlowState::failed(u"m"_s, context), PRFlowState::choosingRepo({}), PRFlowState::preparing(),
            PRFlowState::needsToken() };
        flow->present(states[which]);
        QTEST(text(u"headerTitle"_s), "title");
        for (const QString &part : { u"prStatus"_s, u"prFormLoader"_s, u"prPickerLoader"_s })
            QCOMPARE(item(part)->isVisible(), part == body);
        QCOMPARE(shown(u"prHeaderSlug"_s), which == 2 || which == 4);
    }

    void formFollowsTheMode()
    {
        flow->present(PRFlowState::review(sampleContext(PRMode::pullRequest())));
        QCOMPARE(text(u"prSubmit"_s), u"Create PR"_s);
        QVERIFY(shown(u"prBranchRow"_s) && shown(u"prChecklist"_s) && shown(u"prNotes"_s) && shown(u"prChanges"_s));
        QVERIFY(shown(u"prSecretNotice"_s));
        QVERIFY(text(u"prSecretText"_s).contains(u"(OpenAI API key)"_s));
        QCOMPARE(text(u"prFileCount"_s), u"1 file"_s);
        QVERIFY(item(u"prSubmit"_s)->isEnabled());

        // The edits drive enablement; a blank title disables the submit.
        flow->sheet()->setTitle(u"  "_s);
        QVERIFY(!item(u"prSubmit"_s)->isEnabled());
        flow->sheet()->setTitle(u"Fix"_s);

        flow->sheet()->setMode(u"issue"_s);
        QCOMPARE(text(u"prSubmit"_s), u"Create Issue"_s);
        QVERIFY(!shown(u"prBranchRow"_s) && !shown(u"prChecklist"_s) && !shown(u"prChanges"_s));
        QCOMPARE(item(u"prNotesLabel"_s)->property("caption").toString(), u"MISSING FROM THIS REPORT"_s);

        // A direct push is refused off the base branch; the menu offers it only when allowed.
        PRContext onBase = sampleContext(PRMode::pullRequest());
        onBase.canPushToBase = true;
        flow->present(PRFlowState::review(onBase));
        flow->sheet()->setMode(u"pushToBase"_s);
        QCOMPARE(text(u"prSubmit"_s), u"Push to main"_s);
        QVERIFY(shown(u"prDirectNotice"_s));
        QCOMPARE(text(u"prCaption"_s), u"Commits and pushes directly to origin/main."_s);

        ExistingPR pr { 12, QUrl(u"https://github.com/acme/app/pull/12"_s), u"Login"_s, u"topic"_s };
        flow->present(std::nullopt);
        flow->present(PRFlowState::review(sampleContext(PRMode::updatePullRequest(pr))));
        QCOMPARE(text(u"prSubmit"_s), u"Update PR #12"_s);
        QCOMPARE(text(u"prBranchTarget"_s), u"PR #12"_s);
        QVERIFY(shown(u"prExistingNotice"_s));
    }

    void pickerRowsAndTexts()
    {
        PRRepoPicker picker;
        picker.browser.query = u"ab"_s;
        flow->present(PRFlowState::choosingRepo(picker));
        QTRY_COMPARE(text(u"prRepoEmpty"_s), u"Nothing matches “ab”."_s);
        QVERIFY(shown(u"prRepoEmpty"_s));

        RepoSummary repo;
        repo.owner = u"acme"_s;
        repo.name = u"app"_s;
        picker.browser.visible = { RepoRow { repo, std::nullopt } };
        picker.browser.cloningSlug = u"acme/app"_s;
        picker.browser.notice = u"Cloning app…"_s;
        flow->present(PRFlowState::choosingRepo(picker));
        QVERIFY(shown(u"prRepoList"_s));
        QCOMPARE(text(u"prRepoNotice"_s), u"Cloning app…"_s);

        picker.isLoading = true;
        picker.error = u"boom"_s;
        flow->present(PRFlowState::choosingRepo(picker));
        QVERIFY(shown(u"prRepoLoading"_s));
        QVERIFY(!shown(u"prRepoError"_s));
    }
};

QTEST_MAIN(PRReviewSheetTest)
#include "prreviewsheettest.moc"
