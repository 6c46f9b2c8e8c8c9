// The suggestion source over the context engine: the form structure of the application behind
// the panel. The keyword pass and the on-device refinement come with the suggestions feature.
#pragma once

#include "conversation/TurnIntentSource.h"

class ContextEngine;

class ContextIntentSource final : public TurnIntentSource {
public:
    /// A source over `engine`, which outlives it.
    explicit ContextIntentSource(ContextEngine &engine);
    /// The source over `ContextEngine::shared()`, made on first use.
    static ContextIntentSource &shared();

    QCoro::Task<std::optional<ScreenStructure>> readScreenStructure() override;

private:
    ContextEngine &m_engine;
};
