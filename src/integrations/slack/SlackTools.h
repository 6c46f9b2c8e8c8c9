// The five Slack tools of the models: the catalog and prompt section of a turn, and the executor
// that runs a call against the Slack client (a post only through the review card).
#pragma once

#include "conversation/ContextSearch.h"
#include "conversation/TurnContext.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"
#include "integrations/slack/SlackClient.h"

#include <QtCore/QTimeZone>

#include <QCoroTask>

#include <functional>

class DesktopContextSourceSearcher;
class ToolDispatcher;

namespace SlackTools {

/// @brief What the tools need from outside; unset members use the client and the post flow of
/// the scope's view model.
struct Ports {
    /// The review of a drafted post; unset: the review cards' own Slack slot (tests).
    std::function<QCoro::Task<SlackPostOutcome>(SlackMessageDraft, std::optional<QUuid> requestID)> requestReview;
    /// The time zone of the day headings; unset: the system's.
    std::function<QTimeZone()> timeZone;
};

/// The row of a search hit: cleaned, redacted text, "#channel · @author · day".
[[nodiscard]] TurnContext::Item contextItem(
    const SlackClient::SearchHit &hit, const QHash<QString, QString> &names, const QTimeZone &timeZone);

/// The Slack part of search_context: eight matches with the user names, as hits and rows. Throws
/// the client's errors.
QCoro::Task<ContextSourceSearch> contextSearch(QString query, std::stop_token stop = {});
/// Sets the searcher's Slack source: searched while a Slack user is connected.
void registerContextSource(DesktopContextSourceSearcher &searcher);

/// "the channel" for an id, else "#" + the reference.
[[nodiscard]] QString placeName(const QString &reference);

/// @brief The Slack catalog ("slack", priority 3 when @-mentioned, else 2) while Slack is connected
/// and the turn asks for it; with it the prompt section.
class SlackToolService final : public TurnToolService {
public:
    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;
};

class SlackToolExecutor final : public ToolExecutor {
public:
    explicit SlackToolExecutor(Ports ports = {});

    QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    Ports m_ports;
};

/// Registers the executor under ToolOrder::slack and the catalog service; also the Slack name
/// source of the respelling retry.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, Ports ports = {});

} // namespace SlackTools
