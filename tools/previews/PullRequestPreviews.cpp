#include "PullRequestPreviews.h"

#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/github/pr/PullRequestSheet.h"
#include "integrations/github/pr/RepoBrowserSheetLogic.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlPropertyMap>

using namespace Qt::StringLiterals;

namespace {

PRContext previewContext(PRMode mode)
{
    PRContext context;
    context.repoPath = QUrl::fromLocalFile(u"/home/me/dev/app"_s);
    context.owner = u"acme"_s;
    context.name = u"app"_s;
    context.baseBranch = u"main"_s;
    context.currentBranch = u"main"_s;
    context.mode = std::move(mode);
    context.canOpenPR = true;
    context.canPushToBase = true;
    context.changedFiles = { u" M src/Saver.cpp"_s, u"?? src/SaveSheet.qml"_s };
    context.diff = u"diff --git a/src/Saver.cpp b/src/Saver.cpp\n@@ -1,3 +1,4 @@\n int save() {\n-    return 0;\n+    if (!ok)\n+        throw SaveError();\n }\n"_s;
    context.detectedSecrets = { u"OpenAI API key"_s };
    context.draft = PRDraft { u"quorvel/fix-saving"_s, u"Fix saving when the disk is full"_s,
        u"- Stops the save before writing a partial file\n- Shows the error in the sheet"_s,
        { u"Fill the disk, save → expect the error sheet"_s, u"Save normally → expect the file written"_s },
        { u"No test covers the retry after the error"_s } };
    return context;
}

SamplePreview card(const QString &name, PRFlowState state, QSize size = QSize(460, 510))
{
    return { name, QmlEngineSetup::screenUrl(u"PRReviewSheet.qml"_s), size, [state](QObject *owner) {
                auto *flow = new PullRequestFlow({}, owner);
                flow->present(state);
                return QVariantMap { { u"cardModel"_s, QVariant::fromValue<QObject *>(flow->sheet()) } };
            } };
}

SamplePreview browser()
{
    return { u"repo-browser"_s, QmlEngineSetup::screenUrl(u"RepoBrowserSheet.qml"_s), QSize(460, 640),
        [](QObject *owner) {
            RepoBrowserContext context;
            for (const QString &name : { u"app"_s, u"site"_s, u"tools"_s }) {
                RepoRow row;
                row.repo.owner = u"acme"_s;
                row.repo.name = name;
                row.repo.description = u"The "_s + name + u" repository"_s;
                row.repo.language = u"C++"_s;
                if (name == u"app")
                    row.localPath = u"/home/me/dev/app"_s;
                context.all.append(row);
            }
            context.visible = context.all;
            context.expandedSlug = u"acme/app"_s;
            context.branches = { BranchSummary { u"main"_s, true, {}, true }, BranchSummary { u"topic"_s } };
            LocalRepoRow local;
            local.repo.path = u"/home/me/dev/app"_s;
            local.repo.branch = u"main"_s;
            local.repo.remotes = { LocalRepoLogic::Remote { u"origin"_s, u"https://github.com/acme/app.git"_s,
                u"github.com"_s, u"acme"_s, u"app"_s } };
            local.isActive = true;
            LocalRepoRow loose;
            loose.repo.path = u"/home/me/notes"_s;
            GitService::PushState pushState;
            pushState.branch = u"main"_s;
            pushState.uncommittedFiles = 2;
            loose.pushState = pushState;
            context.localRepos = { local, loose };
            context.localVisible = context.localRepos;
            context.notice = u"acme/app is now the repository /pr will use."_s;
            auto *model = new QQmlPropertyMap(owner);
            model->insert(u"sheet"_s, RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s));
            return QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(model) } };
        } };
}

} // namespace

QList<SamplePreview> pullRequestPreviews()
{
    const ExistingPR open { 42, QUrl(u"https://github.com/acme/app/pull/42"_s), u"Fix saving"_s, u"topic"_s };
    PRRepoPicker picker;
    RepoRow row;
    row.repo.owner = u"acme"_s;
    row.repo.name = u"site"_s;
    picker.browser.visible = { row };
    picker.browser.all = picker.browser.visible;
    return {
        card(u"pr-no-repo"_s, PRFlowState::noRepo(PRFlowText::noRepoMessage()), QSize(460, 310)),
        card(u"pr-review"_s, PRFlowState::review(previewContext(PRMode::pullRequest()))),
        card(u"pr-review-update"_s, PRFlowState::review(previewContext(PRMode::updatePullRequest(open)))),
        card(u"pr-review-issue"_s, PRFlowState::review(previewContext(PRMode::issue()))),
        card(u"pr-submitting"_s, PRFlowState::submitting(previewContext(PRMode::pushToBase())), QSize(460, 345)),
        card(u"pr-done"_s, PRFlowState::done(open.url, PRMode::pullRequest()), QSize(460, 345)),
        card(u"pr-failed"_s,
            PRFlowState::failed(u"GitHub refused the push: check the token's access."_s,
                previewContext(PRMode::pullRequest())),
            QSize(460, 345)),
        card(u"pr-choosing"_s, PRFlowState::choosingRepo(picker), QSize(460, 470)),
        card(u"pr-preparing"_s, PRFlowState::preparing(), QSize(460, 310)),
        card(u"pr-needs-token"_s, PRFlowState::needsToken(), QSize(460, 310)),
        browser(),
    };
}
