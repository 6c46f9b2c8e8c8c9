#include "app/ReleaseReadinessWiring.h"

#include "conversation/SpotlightViewModel.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"
#include "panel/ui/SpotlightView.h"
#include "readiness/ReleaseReadinessModel.h"

#include <QPointer>

namespace ReleaseReadinessWiring {

namespace {

QCoro::Task<ReleaseReadinessPorts::LinearIssue> readLinearIssue(QString key, std::stop_token stop)
{
    // The task is named before the await: g++ 12 can destroy a call's temporaries inside co_await twice.
    QCoro::Task<LinearClient::Issue> read = LinearClient::issue(std::move(key), stop);
    const LinearClient::Issue issue = co_await std::move(read);
    co_return ReleaseReadinessPorts::LinearIssue { LinearToolLogic::issueText(issue), issue.summary.title,
        issue.summary.state, issue.summary.stateType,
        issue.summary.url ? std::optional<QString>(issue.summary.url->toString()) : std::nullopt };
}

ReleaseReadinessPorts landedPorts()
{
    ReleaseReadinessPorts ports;
    ports.linearOrganizationName = [] { return LinearWorkspace::shared().organizationName(); };
    ports.readLinearIssue = &readLinearIssue;
    // Slack (user name, channels, review hand-off) joins here when it lands; until then each is its
    // not-connected path.
    return ports;
}

} // namespace

void install(SpotlightViewModel &viewModel, SpotlightView *panel)
{
    ReleaseReadinessModel &model = ReleaseReadinessModel::of(viewModel);
    model.setPorts(landedPorts());
    if (!panel)
        return;
    PanelRowPorts ports = panel->rowPorts();
    QPointer<ReleaseReadinessModel> check(&model);
    ports.cancelReleaseCheck = [check] {
        if (check)
            check->cancel();
    };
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
