// The four read-only GitHub tools of the models: their catalog and prompt section for a turn, and
// the executor that runs a call against the GitHub client.
#pragma once

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

class ToolDispatcher;

namespace GitHubTools {

/// The "owner/name" of the repository the frontmost application shows, resolved at most once per
/// turn; the least form answers none.
using FocusedRepositorySource = std::function<QCoro::Task<std::optional<QString>>()>;

/// What the tools need from outside the GitHub folder.
struct Ports {
    FocusedRepositorySource focusedRepository;
    /// The current time for ages and the commit window; the system time when empty.
    std::function<QDateTime()> now;
};

/// @brief The GitHub catalog ("github", priority 2) and its prompt section.
///
/// Offered when tools are allowed, a GitHub token is stored and the turn asks for GitHub.
class GitHubToolService final : public TurnToolService {
public:
    explicit GitHubToolService(Ports ports);

    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;

private:
    Ports m_ports;
};

/// @brief Runs "list_pull_requests", "get_pull_request", "list_pull_request_comments" and
/// "list_recent_commits". Records no context items; every call marks the conversation as having
/// used the GitHub tools.
class GitHubToolExecutor final : public ToolExecutor {
public:
    explicit GitHubToolExecutor(Ports ports);

    QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    /// The repository on screen, looked up once per request.
    QCoro::Task<std::optional<QString>> focusedRepository(ToolCallScope &scope);

    Ports m_ports;
    std::optional<QUuid> m_focusedRequest;
    std::optional<QString> m_focusedAnswer;
};

/// The desktop's ports: the repository of the application that was frontmost when the panel opened.
[[nodiscard]] Ports desktopPorts();

/// Registers the executor under ToolOrder::github and the catalog service.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, Ports ports = {});

} // namespace GitHubTools
