/*
 * Connects Linear to the draft accounts, the tolerant search, the issue feed and the review flow
 * by handing each of them callbacks. installShared() sets the process-wide hooks, while install()
 * fills a set of ports for one view model's review flow and moves it in. The callbacks run later,
 * so the workspace and the view model are reached through guarded pointers, and beta events go to
 * the shared telemetry at the moment they happen.
 */
#include "app/LinearWiring.h"

#include "app/BetaEvent.h"
#include "app/BetaTelemetry.h"
#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearIssueFeed.h"
#include "integrations/linear/LinearReviewFlow.h"
#include "integrations/linear/LinearWorkspace.h"
#include "knowledge/spelling/TolerantSearch.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

/// The workspace's people, teams and projects; a call that fails adds nothing.
QCoro::Task<QStringList> linearNames()
{
    QStringList names;
    // Each list has its own try block, so a failure keeps the names gathered so far: if the teams
    // call throws, people and projects are still returned.
    try {
        const LinearClient::Listed<LinearClient::User> users = co_await LinearClient::users(LinearClient::userBound);
        for (const LinearClient::User &user : users.items) {
            names.append(user.name);
            // A user without an email adds an empty string, so the list can hold blank entries.
            names.append(user.email.value_or(QString()));
        }
    } catch (const std::exception &) {
    }
    try {
        const LinearClient::Listed<LinearClient::Team> teams = co_await LinearClient::teams(LinearClient::teamBound);
        for (const LinearClient::Team &team : teams.items) {
            names.append(team.name);
            names.append(team.key);
        }
    } catch (const std::exception &) {
    }
    try {
        const LinearClient::Listed<LinearClient::Project> projects
            = co_await LinearClient::projects(LinearClient::projectBound);
        for (const LinearClient::Project &project : projects.items)
            names.append(project.name);
    } catch (const std::exception &) {
    }
    co_return names;
}

} // namespace

namespace LinearWiring {

void installShared()
{
    LinearWorkspace &workspace = LinearWorkspace::shared();
    QPointer<LinearWorkspace> record(&workspace);
    // The identity is read on each call, not captured here; a record that is gone or disconnected
    // gives no identity.
    DraftAccounts::setIdentitySource(ActionRecord::Service::linear, [record]() -> std::optional<QString> {
        if (!record || !record->isConnected())
            return std::nullopt;
        return record->userID();
    });
    TolerantSearch::setNameSource(TolerantSearch::Source::linear, linearNames);
    // The dock's feed is made by whichever caller comes first.
    workspace.setFeedHooks({ [](bool force) { LinearIssueFeed::shared().refresh(force); },
        [] { LinearIssueFeed::shared().reset(); } });
}

void install(SpotlightViewModel &viewModel)
{
    QPointer<SpotlightViewModel> model(&viewModel);
    LinearReviewFlow::Ports ports;
    ports.ledger = &viewModel.ledger();
    ports.alerts = &viewModel.draftAlerts();
    ports.attachedCatalogs = [model]() -> std::optional<int> {
        // No pending attribution gives nullopt, which stays distinct from 0, a turn with nothing
        // attached; three attached entries give 3.
        if (!model || !model->pendingToolAttribution())
            return std::nullopt;
        return int(model->pendingToolAttribution()->attached.size());
    };
    ports.workflowCompleted = [](int sources, bool corrected) {
        BetaTelemetry::shared().record(BetaEvent::workflowCompleted(BetaJob::captureCommitment, sources, corrected));
    };
    ports.workflowAbandoned = [](bool capture) {
        // An abandoned flow that was not a capture is still recorded, with the service but no job.
        BetaTelemetry::shared().record(BetaEvent::workflowAbandoned(
            capture ? std::optional(BetaJob::captureCommitment) : std::nullopt, ActionRecordService::linear));
    };
    ports.actionFailed = [] { BetaTelemetry::shared().record(BetaEvent::actionFailed(ActionRecordService::linear)); };
    LinearReviewFlow::of(*viewModel.reviewFlows()).setPorts(std::move(ports));
}

QStringList portsLeftOut()
{
    return {};
}

} // namespace LinearWiring
