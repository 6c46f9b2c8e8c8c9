#include "app/ReleaseReadinessWiring.h"

#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightView.h"
#include "readiness/ReleaseReadinessModel.h"

#include <QPointer>

namespace ReleaseReadinessWiring {

void install(SpotlightViewModel &viewModel, SpotlightView *panel)
{
    ReleaseReadinessModel &model = ReleaseReadinessModel::of(viewModel);
    // Linear (organisation name, issue read) and Slack (user name, channels, review hand-off) join
    // here when they land; until then each is its not-connected path.
    model.setPorts(ReleaseReadinessPorts {});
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
