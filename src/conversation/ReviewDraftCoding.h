// The JSON forms of the drafts a review card can be rebuilt from (kept in the action ledger).
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QtCore/QByteArray>

#include <optional>

namespace ReviewDraftCoding {

/// "to", "cc", "subject", "body", "attachments", always all five (empty lists as empty arrays);
/// an attachment is "id", "url", "filename", "mimeType", "byteCount".
[[nodiscard]] QByteArray encode(const EmailDraft &draft);
/// None unless all five keys are there with their types.
[[nodiscard]] std::optional<EmailDraft> decodeEmailDraft(const QByteArray &json);

/// "channelID", "channelDisplayName", "text", and "threadTimestamp" when there is one.
[[nodiscard]] QByteArray encode(const SlackMessageDraft &draft);
/// None when a required key is missing or a key has another type.
[[nodiscard]] std::optional<SlackMessageDraft> decodeSlackDraft(const QByteArray &json);

/// "kind" ("createIssue", "comment", "update"), "title", "body", then each optional field that is
/// set, by its member name ("teamID" ... "sourceURL"); a label is "id", "name" and "color" when set.
[[nodiscard]] QByteArray encode(const LinearWriteDraft &draft);
/// None when "kind", "title" or "body" is missing, the kind is not one of the three, or a key has
/// another type; an optional key may be absent or null.
[[nodiscard]] std::optional<LinearWriteDraft> decodeLinearDraft(const QByteArray &json);

} // namespace ReviewDraftCoding
