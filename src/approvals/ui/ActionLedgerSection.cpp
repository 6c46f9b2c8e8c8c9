/*
 * Ties the action list to the panel's view model: setting a different one discards the list's
 * model and builds another over the new ledger. The section owns the list's model but only watches
 * the view model.
 */
#include "approvals/ui/ActionLedgerSection.h"

#include "approvals/ActionLedgerViewModel.h"
#include "base/async/Clock.h"
#include "conversation/SpotlightViewModel.h"

ActionLedgerSection::ActionLedgerSection(QObject *parent)
    : QObject(parent)
{
}

// Defaulted here because unique_ptr needs the complete ActionLedgerViewModel to delete it.
ActionLedgerSection::~ActionLedgerSection() = default;

QObject *ActionLedgerSection::viewModel() const
{
    return m_viewModel.data();
}

void ActionLedgerSection::setViewModel(QObject *viewModel)
{
    // An object of another type casts to null and counts as no view model.
    auto *typed = qobject_cast<SpotlightViewModel *>(viewModel);
    if (typed == m_viewModel)
        return;
    m_model.reset();
    m_viewModel = typed;
    if (typed) {
        // The callbacks hold a weak pointer, so they do nothing once the view model is gone.
        QPointer<SpotlightViewModel> model(typed);
        m_model = std::make_unique<ActionLedgerViewModel>(
            typed->ledger(), systemClock(),
            [model](QUuid id) {
                if (model)
                    model->reopenLedgerRecord(id);
            },
            [model] {
                if (model)
                    model->setProperty("showingActions", false);
            });
    }
    Q_EMIT modelChanged();
}

QObject *ActionLedgerSection::model() const
{
    return m_model.get();
}
