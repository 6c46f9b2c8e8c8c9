#include "context/screen/ContextIntentSource.h"

#include "context/screen/ContextEngine.h"

ContextIntentSource::ContextIntentSource(ContextEngine &engine)
    : m_engine(engine)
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
