#include "panel/rows/FlowProgress.h"

using namespace Qt::StringLiterals;

QVariantMap IntegrationLoadingActivity::toVariant(const std::optional<IntegrationLoadingActivity> &activity)
{
    if (!activity)
        return {};
    return { { u"title"_s, activity->title }, { u"canCancel"_s, activity->canCancel } };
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
    if (section == u"slack"_s && flows.slack)
        return IntegrationLoadingActivity::forSlackPost(*flows.slack);
    return std::nullopt;
}

CancelAction cancelAction(const QString &section)
{
    if (section == u"note"_s)
        return CancelAction::dismissNoteFlow;
    return CancelAction::none;
}

} // namespace FlowProgress
