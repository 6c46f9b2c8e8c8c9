// What one turn read from one source.
#pragma once

#include <QtCore/QString>

#include <optional>

/// @brief What a turn read from one source, shown under the answer.
struct TurnContext {
    /// The sources a turn reads from, in this order.
    enum class Source { mail, calendar, slack, notion, granola, linear, github, notes, todos, memory };

    /// The source a model tool reads (exact, case-sensitive names); none for writes, memory changes,
    /// document and organizer tools and unknown names.
    [[nodiscard]] static std::optional<Source> source(const QString &toolName);
};
