/*
 * Makes the Linear review card, with the panel's deck as its QObject parent, and registers it
 * there with its QML screen under the linearIssue approval kind.
 */
#include "integrations/linear/ui/LinearCards.h"

#include "LinearReviewCard.h"
#include "approvals/ApprovalDeckModel.h"
#include "approvals/ui/ApprovalPanel.h"
#include "platform/ui/QmlEngineSetup.h"

using namespace Qt::StringLiterals;

namespace LinearCards {

void registerInto(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel)
{
    ApprovalDeckModel *deck = panel.deck.get();
    deck->registerCard(ApprovalKind::linearIssue, QmlEngineSetup::screenUrl(u"LinearIssueReviewSheet.qml"_s),
        new LinearReviewCard(viewModel, *deck, deck));
}

} // namespace LinearCards
