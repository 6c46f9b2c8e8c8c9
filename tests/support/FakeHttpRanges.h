#pragma once

#include "support/FakeHttpResponse.h"
#include "support/RecordedRequest.h"

/// The answer to send for `request` when `response` serves ranges: the requested slice (206), 416 for a range
/// past the end, or the whole answer. Answers that do not serve ranges come back unchanged.
[[nodiscard]] FakeHttpResponse applyRangeRequest(FakeHttpResponse response, const RecordedRequest &request);
