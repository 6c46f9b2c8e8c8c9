/*
 * Supplies a turn's suggestions in steps: the engine reads the form structure, a synchronous
 * keyword pass combines it with the screen read, and a refiner works on that result
 * asynchronously. Nothing is stored between steps; the caller carries each result on.
 */
#include "context/screen/ContextIntentSource.h"

#include "context/screen/ContextEngine.h"
#include "suggestions/IntentRefiner.h"
#include "suggestions/ScreenIntentLogic.h"

ContextIntentSource::ContextIntentSource(ContextEngine &engine, IntentRefiner *refiner)
    : m_engine(engine)
    , m_refiner(refiner)
{
}

ContextIntentSource &ContextIntentSource::shared()
{
    static ContextIntentSource source(ContextEngine::shared());
    return source;
}

QCoro::Task<std::optional<ScreenStructure>> ContextIntentSource::readScreenStructure()
{
    return m_engine.readScreenStructure();
}

std::optional<DetectedIntent> ContextIntentSource::detect(
    const CapturedContext &read, const std::optional<ScreenStructure> &structure)
{
    return ScreenIntentLogic::detectScreenIntent(read, structure);
}

QCoro::Task<std::optional<TurnIntentSource::Refinement>> ContextIntentSource::refine(
    std::optional<DetectedIntent> keyword, CapturedContext read, std::optional<ScreenStructure> structure)
{
    // Resolved at the call, not in the constructor, so the shared refiner is untouched until a
    // refinement is asked for.
    IntentRefiner &refiner = m_refiner ? *m_refiner : IntentRefiner::shared();
    return refiner.refine(std::move(keyword), std::move(read), std::move(structure));
}
