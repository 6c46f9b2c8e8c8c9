/*
 * Connects a view model's release check to live Linear and Slack calls and to the panel's row
 * ports. The two coroutines turn client results into the port types, and landedPorts() gathers
 * them into the set the model receives. A draft opened in the panel goes to the model's handOff(),
 * while the openSlackDraft port given to the model leads on to the Slack post flow. install() has
 * to run after SlackWiring::install(), which sets a whole new port set on the same flow and its
 * own openSlackDraft on the panel, and would undo both changes made here.
 */
#include "app/ReleaseReadinessWiring.h"

#include "conversation/SpotlightViewModel.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"
#include "integrations/slack/SlackClient.h"
#include "integrations/slack/SlackPostFlow.h"
#include "integrations/slack/SlackWorkspace.h"
#include "panel/ui/SpotlightView.h"
#include "readiness/ReleaseReadinessModel.h"

#include <QPointer>

#include <memory>

namespace ReleaseReadinessWiring {

namespace {

QCoro::Task<ReleaseReadinessPorts::LinearIssue> readLinearIssue(QString key, std::stop_token stop)
{
    // The task is named before the await: g++ 12 can destroy a call's temporaries inside co_await twice.
    QCoro::Task<LinearClient::Issue> read = LinearClient::issue(std::move(key), stop);
    const LinearClient::Issue issue = co_await std::move(read);
    // A missing URL stays nullopt rather than becoming an empty string.
    co_return ReleaseReadinessPorts::LinearIssue { LinearToolLogic::issueText(issue), issue.summary.title,
        issue.summary.state, issue.summary.stateType,
        issue.summary.url ? std::optional<QString>(issue.summary.url->toString()) : std::nullopt };
}

QCoro::Task<QList<ReleaseReadinessPorts::Channel>> listSlackChannels(std::stop_token stop)
{
    QCoro::Task<QList<SlackClient::Channel>> listing = SlackClient::listChannels(1000, true, stop);
    const QList<SlackClient::Channel> channels = co_await std::move(listing);
    QList<ReleaseReadinessPorts::Channel> named;
    named.reserve(channels.size());
    for (const SlackClient::Channel &channel : channels)
        named.append({ channel.id, channel.name });
    co_return named;
}

ReleaseReadinessPorts landedPorts(SpotlightViewModel &viewModel)
{
    ReleaseReadinessPorts ports;
    ports.linearOrganizationName = [] { return LinearWorkspace::shared().organizationName(); };
    ports.readLinearIssue = &readLinearIssue;
    ports.slackUserName = [] { return SlackWorkspace::shared().userName(); };
    ports.listSlackChannels = &listSlackChannels;
    // The Slack flow reports a refused hand-off through one port of its own; the sentence goes to the
    // hand-off that is under way.
    SlackPostFlow &slack = SlackPostFlow::of(viewModel);
    // Shared by two closures: openSlackDraft stores the callback of the current hand-off, and
    // releaseError calls it. A new hand-off replaces the earlier callback, and before the first
    // one a refusal is dropped.
    auto refusedNow = std::make_shared<std::function<void(const QString &)>>();
    // Starts from the flow's current ports, so that replacing releaseError keeps the others.
    SlackPostFlow::Ports slackPorts = slack.ports();
    slackPorts.releaseError = [refusedNow](const QString &reason) {
        if (*refusedNow)
            (*refusedNow)(reason);
    };
    slack.setPorts(std::move(slackPorts));
    QPointer<SlackPostFlow> flow(&slack);
    ports.openSlackDraft = [flow, refusedNow](const SlackMessageDraft &draft,
                               std::function<void(const QString &reason)> refused) {
        *refusedNow = std::move(refused);
        // The callback is already stored here, so a refusal raised inside openDraft() finds it.
        if (flow)
            flow->openDraft(draft);
    };
    return ports;
}

} // namespace

void install(SpotlightViewModel &viewModel, SpotlightView *panel)
{
    ReleaseReadinessModel &model = ReleaseReadinessModel::of(viewModel);
    model.setPorts(landedPorts(viewModel));
    if (!panel)
        return;
    PanelRowPorts ports = panel->rowPorts();
    QPointer<ReleaseReadinessModel> check(&model);
    ports.cancelReleaseCheck = [check] {
        if (check)
            check->cancel();
    };
    // Takes the place of whatever opened drafts before, so that the model sees the draft first.
    ports.openSlackDraft = [check](const SlackMessageDraft &draft) {
        if (check)
            check->handOff(draft);
    };
    panel->setRowPorts(std::move(ports));
}

QStringList unsetPorts(SpotlightViewModel &viewModel)
{
    return unsetPortNames(ReleaseReadinessModel::of(viewModel).ports());
}

} // namespace ReleaseReadinessWiring
