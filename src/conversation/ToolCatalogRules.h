// The engine's part of choosing a turn's catalogs: which services the turn asks for and which
// Google areas it attaches. Each service adds its own connection check and builds its catalog.
#pragma once

#include "conversation/TurnToolServices.h"

#include <set>

namespace ToolCatalogRules {

/// @brief The services a turn asks for. A service is asked for when the request @-mentions it,
/// when its tools already ran in the conversation, or when the service's own test reads the
/// request as concerning it; a question about a project's status also asks for GitHub, Slack and
/// Linear. GitHub has no mention.
struct AskedServices {
    bool github = false;
    bool slack = false;
    bool notion = false;
    bool linear = false;
    bool todos = false;
    bool granola = false;
    friend bool operator==(const AskedServices &, const AskedServices &) = default;
};
[[nodiscard]] AskedServices askedServices(const ToolTurnFacts &facts);

/// The priority of an asked service's catalog: 3 when the request @-mentions it ("slack",
/// "notion", ...), else 2.
[[nodiscard]] int askedPriority(const ToolTurnFacts &facts, const QString &mention);

/// The Google areas to attach, out of the `available` ones: none unless tools are allowed and the
/// model may see account data; else those the request asks about, a "gmail" or "calendar" mention
/// names, or an earlier turn of the conversation used.
[[nodiscard]] std::set<GoogleToolArea> googleAreas(
    const ToolTurnFacts &facts, const std::set<GoogleToolArea> &available);

} // namespace ToolCatalogRules
