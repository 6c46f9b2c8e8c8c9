// What a Linear write draft reads as (its title and change lines, its ledger record) and the
// mutation inputs an approved draft becomes.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace LinearDrafts {

/// "New issue in ENG", "Comment on ENG-1: Fix", "Update ENG-1: Fix" (or the word alone).
[[nodiscard]] QString reviewTitle(const LinearWriteDraft &draft);
/// "State → Done", "Assignee → Ada", "Title → …", "Priority → Urgent", in that order, each when set.
[[nodiscard]] QStringList changeLines(const LinearWriteDraft &draft);
/// The action-ledger title: "Issue: " + title for a create, else the review title.
[[nodiscard]] QString ledgerTitle(const LinearWriteDraft &draft);
/// The ledger detail: an update's change lines joined by ", ", else the body's first 90 characters.
[[nodiscard]] QString ledgerDetail(const LinearWriteDraft &draft);
/// The issue-create input of an approved create draft (with a team).
[[nodiscard]] QJsonObject issueCreateInput(const LinearWriteDraft &draft);
/// The issue-update input; empty when the draft changes nothing.
[[nodiscard]] QJsonObject issueUpdateInput(const LinearWriteDraft &draft);

} // namespace LinearDrafts
