/*
 * Turns the Linear review flow into the texts and flags the QML card binds to, and passes the
 * user's decisions on through m_actions. The getters ask flow() anew instead of caching, so a
 * single changed signal refreshes them. With a deck the flow is the one the deck displays; without
 * one it is what setFlow stored. The stage decides what gets through: edits and the form only in
 * approval, retry only after a failure, cancel not while running.
 */
#include "LinearReviewCard.h"

#include "approvals/ApprovalDeckModel.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/linear/LinearDrafts.h"
#include "integrations/linear/LinearReviewFlow.h"

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

LinearReviewCard::LinearReviewCard(SpotlightViewModel &viewModel, ApprovalDeckModel &deck, QObject *parent)
    : QObject(parent)
    , m_deck(&deck)
{
    // Should the view model be destroyed before the card, the guarded pointer makes the actions do
    // nothing.
    QPointer<SpotlightViewModel> model(&viewModel);
    m_actions.submit = [model](const LinearWriteDraft &draft) {
        if (model)
            LinearReviewFlow::of(*model->reviewFlows()).approve(draft);
    };
    m_actions.draftChanged = [model](const LinearWriteDraft &draft) {
        if (model && model->reviewFlows()->linearLedgerID)
            model->recordLinearDraftInLedger(draft);
    };
    m_actions.cancel = [model] {
        if (model)
            LinearReviewFlow::of(*model->reviewFlows()).cancel();
    };
    // The displayed flow can change from either side, and flow() reads it afresh, so both signals
    // only need to pass on changed.
    connect(&deck, &ApprovalDeckModel::changed, this, &LinearReviewCard::refresh);
    connect(viewModel.reviewFlows(), &ReviewFlows::linearFlowChanged, this, &LinearReviewCard::refresh);
}

LinearReviewCard::LinearReviewCard(Actions actions, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
{
}

void LinearReviewCard::setFlow(const LinearFlowState &flow)
{
    m_flow = flow;
    Q_EMIT changed();
}

LinearFlowState LinearReviewCard::flow() const
{
    // While the deck exists m_flow is not consulted, so setFlow alters nothing drawn by a card
    // made with one.
    if (m_deck) {
        if (const auto shown = m_deck->displayedFlows().linear)
            return *shown;
        // An empty draft in approval lets the getters run without testing for a missing flow.
        return LinearFlowState::approval({});
    }
    return m_flow;
}

void LinearReviewCard::refresh()
{
    Q_EMIT changed();
}

QString LinearReviewCard::stage() const
{
    switch (flow().stage) {
    case LinearFlowState::Stage::approval:
        return u"review"_s;
    case LinearFlowState::Stage::running:
        return u"submitting"_s;
    case LinearFlowState::Stage::failed:
        return u"failed"_s;
    }
    return {};
}

QString LinearReviewCard::kind() const
{
    switch (flow().subject.kind) {
    case LinearWriteDraft::Kind::createIssue:
        return u"createIssue"_s;
    case LinearWriteDraft::Kind::comment:
        return u"comment"_s;
    case LinearWriteDraft::Kind::update:
        return u"update"_s;
    }
    return {};
}

QString LinearReviewCard::kindTitle() const
{
    switch (flow().subject.kind) {
    case LinearWriteDraft::Kind::createIssue:
        return u"Create an issue"_s;
    case LinearWriteDraft::Kind::comment:
        return u"Add a comment"_s;
    case LinearWriteDraft::Kind::update:
        return u"Change this issue"_s;
    }
    return {};
}

QString LinearReviewCard::headerTitle() const
{
    switch (flow().stage) {
    case LinearFlowState::Stage::approval:
        return kindTitle();
    case LinearFlowState::Stage::running:
        return u"Saving to Linear…"_s;
    case LinearFlowState::Stage::failed:
        return u"Couldn't save to Linear"_s;
    }
    return {};
}

bool LinearReviewCard::showsHairline() const
{
    const LinearFlowState shown = flow();
    // Hidden in one case, a new issue under review; the same issue while running or failed shows
    // it, as does a comment in any stage.
    return !(shown.stage == LinearFlowState::Stage::approval && shown.subject.kind == LinearWriteDraft::Kind::createIssue);
}

bool LinearReviewCard::closeEnabled() const
{
    return flow().stage != LinearFlowState::Stage::running;
}

QString LinearReviewCard::reviewTitle() const
{
    return LinearDrafts::reviewTitle(flow().subject);
}

QStringList LinearReviewCard::changeLines() const
{
    return LinearDrafts::changeLines(flow().subject);
}

QString LinearReviewCard::submitLabel() const
{
    switch (flow().subject.kind) {
    case LinearWriteDraft::Kind::createIssue:
        return u"Create"_s;
    case LinearWriteDraft::Kind::comment:
        return u"Comment"_s;
    case LinearWriteDraft::Kind::update:
        return u"Apply"_s;
    }
    return {};
}

bool LinearReviewCard::canSubmitForm(const QString &title, const QString &body) const
{
    // A title of two spaces trims to nothing and blocks a new issue, whose body may stay empty; a
    // comment needs the body instead.
    switch (flow().subject.kind) {
    case LinearWriteDraft::Kind::createIssue:
        return !title.trimmed().isEmpty();
    case LinearWriteDraft::Kind::comment:
        return !body.trimmed().isEmpty();
    case LinearWriteDraft::Kind::update:
        return true;
    }
    return false;
}

LinearWriteDraft LinearReviewCard::withTexts(const QString &title, const QString &body) const
{
    LinearWriteDraft draft = flow().subject;
    draft.title = title;
    draft.body = body;
    return draft;
}

void LinearReviewCard::submitForm(const QString &title, const QString &body)
{
    // Once the flow is running, a second click sends nothing.
    if (flow().stage != LinearFlowState::Stage::approval || !canSubmitForm(title, body))
        return;
    submit(withTexts(title.trimmed(), body.trimmed()));
}

void LinearReviewCard::formEdited(const QString &title, const QString &body)
{
    draftEdited(withTexts(title, body));
}

void LinearReviewCard::retry()
{
    // A copy, so the draft stays intact if submitting changes the flow.
    const LinearFlowState shown = flow();
    if (shown.stage == LinearFlowState::Stage::failed)
        submit(shown.subject);
}

void LinearReviewCard::draftEdited(const LinearWriteDraft &draft)
{
    if (flow().stage == LinearFlowState::Stage::approval && m_actions.draftChanged)
        m_actions.draftChanged(draft);
}

void LinearReviewCard::submit(const LinearWriteDraft &draft)
{
    // Calling an empty std::function would throw.
    if (m_actions.submit)
        m_actions.submit(draft);
}

void LinearReviewCard::cancel()
{
    if (!closeEnabled())
        return;
    QPointer<LinearReviewCard> self(this);
    // A zero timer runs once control is back in the event loop; with this as its context it is
    // dropped if the card is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_actions.cancel)
            self->m_actions.cancel();
    });
}
