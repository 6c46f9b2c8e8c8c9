// The suggestion source over the context engine: the form structure of the application behind
// the panel, the keyword pass over the screen read, and the on-device refinement.
#pragma once

#include "conversation/TurnIntentSource.h"

class ContextEngine;
class IntentRefiner;

class ContextIntentSource final : public TurnIntentSource {
public:
    /// A source over `engine`, refined by `refiner` (the shared refiner when null); both outlive it.
    explicit ContextIntentSource(ContextEngine &engine, IntentRefiner *refiner = nullptr);
    /// The source over `ContextEngine::shared()`, made on first use.
    static ContextIntentSource &shared();

    QCoro::Task<std::optional<ScreenStructure>> readScreenStructure() override;
    [[nodiscard]] std::optional<DetectedIntent> detect(
        const CapturedContext &read, const std::optional<ScreenStructure> &structure) override;
    QCoro::Task<std::optional<Refinement>> refine(
        std::optional<DetectedIntent> keyword, CapturedContext read, std::optional<ScreenStructure> structure) override;

private:
    ContextEngine &m_engine;
    IntentRefiner *m_refiner;
};
