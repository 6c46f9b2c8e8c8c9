/*
 * Gives the approval deck its e-mail card by registering the QML screen together with the object
 * behind it.
 */
#include "integrations/google/ui/GoogleCards.h"

#include "EmailReviewCard.h"
#include "approvals/ApprovalDeckModel.h"
#include "approvals/ui/ApprovalPanel.h"
#include "platform/ui/QmlEngineSetup.h"

using namespace Qt::StringLiterals;

namespace GoogleCards {

void registerInto(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel)
{
    ApprovalDeckModel *deck = panel.deck.get();
    // The deck is also the card's QObject parent, so it deletes the card.
    deck->registerCard(ApprovalKind::email, QmlEngineSetup::screenUrl(u"EmailReviewSheet.qml"_s),
        new EmailReviewCard(viewModel, *deck, deck));
}

} // namespace GoogleCards
