#include "panel/rows/FlowProgress.h"

#include "integrations/github/pr/RepoBrowserSheetLogic.h"

using namespace Qt::StringLiterals;

QVariantMap IntegrationLoadingActivity::toVariant(const std::optional<IntegrationLoadingActivity> &activity)
{
    if (!activity)
        return {};
    return { { u"title"_s, activity->title }, { u"canCancel"_s, activity->canCancel } };
}

std::optional<IntegrationLoadingActivity> IntegrationLoadingActivity::forPullRequest(const PullRequestFlow &flow)
{
    using Stage = PullRequestFlow::Stage;
    using Mode = PullRequestFlow::Mode;
    switch (flow.stage) {
    case Stage::submitting:
        switch (flow.mode) {
        case Mode::updatePullRequest:
            return IntegrationLoadingActivity { u"Updating PR #"_s + QString::number(flow.number) + u"…"_s, false };
        case Mode::pullRequest: return IntegrationLoadingActivity { u"Opening pull request…"_s, false };
        case Mode::pushToBase:
            return IntegrationLoadingActivity { u"Pushing to "_s + flow.baseBranch + u"…"_s, false };
        case Mode::issue: return IntegrationLoadingActivity { u"Opening GitHub issue…"_s, false };
        }
        return std::nullopt;
    case Stage::choosingRepo:
        if (flow.pickerIsLoading)
            return IntegrationLoadingActivity { u"Loading GitHub repositories…"_s, true };
        if (flow.cloningSlug)
            return IntegrationLoadingActivity { u"Cloning "_s + *flow.cloningSlug + u"…"_s, true };
        return std::nullopt;
    case Stage::preparing: return IntegrationLoadingActivity { u"Preparing GitHub changes…"_s, true };
    default: return std::nullopt;
    }
}

std::optional<IntegrationLoadingActivity> IntegrationLoadingActivity::forRepoBrowser(
    RepoBrowser::Phase phase, const RepoBrowserContext &context)
{
    const std::optional<PRLoadingActivity> activity = RepoBrowserSheetLogic::loadingActivity(phase, context);
    if (!activity)
        return std::nullopt;
    return IntegrationLoadingActivity { activity->title, activity->canCancel };
}

std::optional<IntegrationLoadingActivity> IntegrationLoadingActivity::forSlackPost(const SlackPostFlowState &flow)
{
    if (flow.stage != SlackPostFlowState::Stage::running)
        return std::nullopt;
    const auto &thread = flow.subject.threadTimestamp;
    const bool reply = thread && !thread->isEmpty();
    return IntegrationLoadingActivity { reply ? u"Posting Slack reply…"_s : u"Posting Slack message…"_s, false };
}

namespace FlowProgress {

namespace {

template <typename Flow> bool isRunning(const std::optional<Flow> &flow)
{
    return flow && flow->stage == Flow::Stage::running;
}

} // namespace

std::optional<IntegrationLoadingActivity> activity(const QString &section, const Flows &flows)
{
    if (section == u"note"_s && flows.note) {
        if (flows.note->stage == NoteFlowState::Stage::saving)
            return IntegrationLoadingActivity { u"Saving your note…"_s, false };
        if (flows.note->stage == NoteFlowState::Stage::drafting)
            return IntegrationLoadingActivity { u"Drafting your note…"_s, true };
        return std::nullopt;
    }
    if (section == u"folderDelete"_s && isRunning(flows.folderDelete))
        return IntegrationLoadingActivity { u"Removing the folder…"_s, false };
    if (section == u"vaultCreate"_s && isRunning(flows.vaultCreate))
        return IntegrationLoadingActivity { u"Creating your vault…"_s, false };
    if (section == u"calendarDelete"_s && isRunning(flows.calendarDelete))
        return IntegrationLoadingActivity { u"Removing calendar event…"_s, false };
    if (section == u"repo"_s && flows.repo)
        return IntegrationLoadingActivity::forRepoBrowser(flows.repo->first, flows.repo->second);
    if (section == u"slack"_s && flows.slack)
        return IntegrationLoadingActivity::forSlackPost(*flows.slack);
    return std::nullopt;
}

CancelAction cancelAction(const QString &section)
{
    if (section == u"note"_s)
        return CancelAction::dismissNoteFlow;
    if (section == u"repo"_s)
        return CancelAction::closeRepoBrowser;
    return CancelAction::none;
}

} // namespace FlowProgress
