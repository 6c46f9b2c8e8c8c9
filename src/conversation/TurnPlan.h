// What kind of turn a request is, and the choices that follow from it.
#pragma once

#include "models/ReasoningEffort.h"

#include <QtCore/QString>

#include <optional>

enum class TurnTask { compose, math, general };
enum class ScreenshotDetail { full, layout };
/// The reasoning level set with "/reasoning", in the order the composer offers it.
enum class ReasoningChoice { automatic, low, medium, high };

/// "compose", "math" or "general".
[[nodiscard]] QString rawValue(TurnTask task);
/// "full" or "layout".
[[nodiscard]] QString rawValue(ScreenshotDetail detail);
/// "auto", "low", "medium" or "high".
[[nodiscard]] QString rawValue(ReasoningChoice choice);
/// The choice whose raw value is exactly `raw`, or none.
[[nodiscard]] std::optional<ReasoningChoice> reasoningChoiceFromRawValue(const QString &raw);

/// How strongly a text looks like a maths problem (0 or more).
[[nodiscard]] int mathProblemScore(const QString &text);

/// What the maths check needs of a screen read.
struct ScreenSample {
    QString appName;
    QString text;
};
/// Whether the request, helped by what is on screen, is a maths problem.
[[nodiscard]] bool mathProblemSignals(const QString &request, const std::optional<ScreenSample> &screen);

/// @brief The kind of a turn: its task and how much of a screenshot it needs. Decided once per turn.
struct TurnPlan {
    TurnTask task = TurnTask::general;
    ScreenshotDetail screenshot = ScreenshotDetail::full;

    /// `screenTextIsLong`: a screen read through the accessibility tree with 1,500 or more characters.
    TurnPlan(const QString &query, bool isMath, bool screenTextIsLong);

    /// Whether the request asks to write or rework a message.
    [[nodiscard]] static bool isComposeRequest(const QString &query);
    /// Whether the request is about something visual.
    [[nodiscard]] static bool mentionsVisuals(const QString &query);

    /// Compose turns keep only catalogs of priority above 1; other tasks keep all. `Catalog` needs
    /// a `priority` member.
    template <typename List> [[nodiscard]] List filterCatalogs(const List &catalogs) const
    {
        if (task != TurnTask::compose)
            return catalogs;
        List kept;
        for (const auto &catalog : catalogs) {
            if (catalog.priority > 1)
                kept.append(catalog);
        }
        return kept;
    }
};

/// The resolved effort of a request and the label the turn log prints for it.
struct ResolvedEffort {
    std::optional<ReasoningEffort> effort;
    /// "low", "medium", "high", "none" (turned off by tools) or "default" (provider's choice).
    QString label;
};
/// The effort to request. Tool turns ask for none unless the OpenAI path reasons with tools.
[[nodiscard]] ResolvedEffort resolveReasoningEffort(
    bool toolsOffered, bool openAIReasonsWithTools, ReasoningChoice choice, const TurnPlan &plan);

/// The user message with the turn's notes block before it; the user's text can never open or close
/// the block.
[[nodiscard]] QString wrapWithTurnNotes(const QString &notes, const QString &message);
