// The kinds of reaction the user can give to an answer's style (the least the answer actions need
// of the taste store).
#pragma once

namespace TasteFeedbackLogic {

enum class Kind { simpler, moreTechnical, shorter, longer, explainBasics, skipBasics, adoptedTerm };

} // namespace TasteFeedbackLogic
