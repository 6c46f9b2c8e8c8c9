// The four Notion tools of the models: the catalog and prompt section of a turn, and the executor
// that runs a call against the Notion client (writes go at once, without a review card).
#pragma once

#include "conversation/ContextSearch.h"
#include "conversation/TurnContext.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"
#include "integrations/notion/NotionClient.h"

#include <QCoroTask>

class DesktopContextSourceSearcher;
class ToolDispatcher;

namespace NotionTools {

/// The turn-context row of a search hit.
[[nodiscard]] TurnContext::Item contextItem(const NotionClient::SearchResult &result);
/// The search_context hit of a search result: "id <id>", the title ("Untitled" when empty), and
/// "database" and "edited <day>" when they apply.
[[nodiscard]] ContextSearchLogic::Hit contextHit(const NotionClient::SearchResult &result);
/// search_context's Notion source: 8 results; a failure is its outcome.
QCoro::Task<ContextSourceSearch> contextSearch(QString query, std::stop_token stop);
/// Sets the searcher's Notion source: searched while the Notion integration is connected.
void registerContextSource(DesktopContextSourceSearcher &searcher);

/// @brief The Notion catalog ("notion", priority 3 when @-mentioned, else 2) while Notion is
/// connected and the turn asks for it; with it the prompt section.
class NotionToolService final : public TurnToolService {
public:
    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;
};

class NotionToolExecutor final : public ToolExecutor {
public:
    QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;
};

/// Registers the executor under ToolOrder::notion and the catalog service; also the Notion name
/// source of the respelling retry (every title of an empty search of 100) and the note flow's
/// Notion page writer.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);

} // namespace NotionTools
