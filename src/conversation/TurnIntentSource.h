// What the panel's suggestion under the bar is read from: the form structure of the application
// behind the panel, the keyword pass over the screen read and the on-device refinement.
#pragma once

#include "context/screen/CapturedContext.h"
#include "context/screen/ScreenStructure.h"
#include "suggestions/DetectedIntent.h"

#include <QCoroTask>

#include <optional>

class TurnIntentSource {
public:
    /// What the refinement made of the keyword suggestion.
    struct Refinement {
        /// The suggestion is withdrawn.
        bool declined = false;
        /// Otherwise the suggestion shown instead.
        std::optional<DetectedIntent> intent;

        friend bool operator==(const Refinement &, const Refinement &) = default;
    };

    virtual ~TurnIntentSource();
    /// The form structure of the application the last screen read aimed at; none when unknown.
    virtual QCoro::Task<std::optional<ScreenStructure>> readScreenStructure();
    /// The keyword pass over a screen read and its structure; none when nothing stands out.
    [[nodiscard]] virtual std::optional<DetectedIntent> detect(
        const CapturedContext &read, const std::optional<ScreenStructure> &structure);
    /// The on-device refinement of the keyword suggestion; none leaves it as it is.
    virtual QCoro::Task<std::optional<Refinement>> refine(
        std::optional<DetectedIntent> keyword, CapturedContext read, std::optional<ScreenStructure> structure);
};

/// Reads no structure, detects nothing and refines nothing.
[[nodiscard]] TurnIntentSource &noIntentSource();
