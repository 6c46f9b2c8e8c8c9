/*
 * Supplies the default intent source, whose reads, detection and refinement all answer none, so a
 * subclass overrides just the steps it supports.
 */
#include "conversation/TurnIntentSource.h"

TurnIntentSource::~TurnIntentSource() = default;

QCoro::Task<std::optional<ScreenStructure>> TurnIntentSource::readScreenStructure()
{
    co_return std::nullopt;
}

std::optional<DetectedIntent> TurnIntentSource::detect(const CapturedContext &, const std::optional<ScreenStructure> &)
{
    return std::nullopt;
}

QCoro::Task<std::optional<TurnIntentSource::Refinement>> TurnIntentSource::refine(
    std::optional<DetectedIntent>, CapturedContext, std::optional<ScreenStructure>)
{
    co_return std::nullopt;
}

// The instance is created on the first call and shared by all callers, who get a reference and
// must not delete it.
TurnIntentSource &noIntentSource()
{
    static TurnIntentSource intents;
    return intents;
}
