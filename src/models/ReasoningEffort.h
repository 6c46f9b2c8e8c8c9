// The reasoning effort a chat request may carry.
#pragma once

#include <QtCore/QString>

#include <optional>

enum class ReasoningEffort { low, medium, high };

/// "low", "medium" or "high".
[[nodiscard]] inline QString rawValue(ReasoningEffort effort)
{
    using namespace Qt::StringLiterals;
    switch (effort) {
    case ReasoningEffort::low:
        return u"low"_s;
    case ReasoningEffort::medium:
        return u"medium"_s;
    case ReasoningEffort::high:
        return u"high"_s;
    }
    return {};
}

/// The effort whose raw value is exactly `raw`, or none.
[[nodiscard]] inline std::optional<ReasoningEffort> reasoningEffortFromRawValue(const QString &raw)
{
    for (const ReasoningEffort effort : { ReasoningEffort::low, ReasoningEffort::medium, ReasoningEffort::high }) {
        if (rawValue(effort) == raw)
            return effort;
    }
    return std::nullopt;
}
