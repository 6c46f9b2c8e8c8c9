// The search_context tool: one search per connected source, run together under a deadline, merged
// into one ranked answer with a context row per source that found something.
#pragma once

#include "conversation/ContextSearchLogic.h"
#include "conversation/PromptParts.h"
#include "conversation/TurnContext.h"
#include "conversation/TurnToolServices.h"
#include "conversation/VaultCitation.h"
#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QList>

#include <functional>
#include <stop_token>

class Clock;
class ToolDispatcher;

/// What one source's search gave.
struct ContextSourceSearch {
    ContextSearchLogic::SourceResult result;
    /// The context row's items; empty unless the outcome has hits.
    QList<TurnContext::Item> items;
    /// Only the vault fills them.
    QList<VaultCitation> citations;
    /// The source answered but may have missed matches (mail's body scan was cut).
    bool incomplete = false;
};

/// @brief The searches of the sources. Each never throws: a failure is its outcome. A search that
/// sees `stop` before it ends reports timed out where it can.
class ContextSourceSearcher {
public:
    virtual ~ContextSourceSearcher();
    /// Connections now (least form: nothing but memory).
    [[nodiscard]] virtual PromptParts::Connections connections() const;
    /// Least form: the source answers with no hits.
    virtual QCoro::Task<ContextSourceSearch> search(
        ContextSearchLogic::Source source, QString query, bool mayReadMail, std::stop_token stop);
};

namespace ContextSearch {

/// The sources of a turn, in source order; mail only when `includeMail`.
[[nodiscard]] QList<ContextSearchLogic::Source> sources(const PromptParts::Connections &connections, bool includeMail);

/// Every source searched at once; those not done when the deadline passes on `clock` are stopped,
/// and a source without a result is timed out. Results in the order of `sources`.
QCoro::Task<QList<ContextSourceSearch>> fanOutContextSearch(QList<ContextSearchLogic::Source> sources, QString query,
    bool mayReadMail, ContextSourceSearcher &searcher, Clock &clock);

/// The failure outcome of a thrown search: timed out once the fan-out stopped it.
[[nodiscard]] ContextSourceSearch failure(
    ContextSearchLogic::Source source, const QString &message, const std::stop_token &stop);

} // namespace ContextSearch

/// @brief The "context" catalog (priority 1) when tools are allowed and more than one source can
/// be searched; remembers whether the turn's model may be given mail.
class ContextSearchService : public TurnToolService {
public:
    explicit ContextSearchService(ContextSourceSearcher &searcher);
    [[nodiscard]] std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    /// Whether the model of the turn last planned may receive the user's mail.
    [[nodiscard]] bool mayReadMail() const { return m_mayReadMail; }

private:
    ContextSourceSearcher &m_searcher;
    bool m_mayReadMail = false;
};

/// @brief Runs search_context. Main thread.
class ContextSearchExecutor : public ToolExecutor {
public:
    /// `mayReadMail` is asked at each call.
    ContextSearchExecutor(ContextSourceSearcher &searcher, std::function<bool()> mayReadMail, Clock &clock);

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    ContextSourceSearcher &m_searcher;
    std::function<bool()> m_mayReadMail;
    Clock &m_clock;
};

namespace ContextSearchTools {
/// Registers the executor (dispatch order 4) and the "context" catalog over `searcher`.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, ContextSourceSearcher &searcher);
} // namespace ContextSearchTools
