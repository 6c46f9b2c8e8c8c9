// The Linear branch of the cross-source context search: up to eight issues for the query, each as
// a hit and a context item.
#pragma once

#include "conversation/ContextSearch.h"
#include "integrations/linear/LinearRecords.h"

#include <stop_token>

class DesktopContextSourceSearcher;

namespace LinearContextSearch {

/// The identifier, the title, and state · assignee · project · priority · "updated <day>".
[[nodiscard]] ContextSearchLogic::Hit contextHit(const LinearClient::IssueSummary &issue);
/// Never throws: a failure is its outcome (timed out once `stop` was requested).
QCoro::Task<ContextSourceSearch> search(QString query, std::stop_token stop);
/// Sets the searcher's Linear source: searched while a Linear workspace is connected.
void registerContextSource(DesktopContextSourceSearcher &searcher);

} // namespace LinearContextSearch
