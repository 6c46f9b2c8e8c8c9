#include "models/PerplexityClient.h"

#include "models/AnthropicClient.h"

using namespace Qt::StringLiterals;

namespace PerplexityClient {

const QString &webSearchSystemPrompt()
{
    static const QString text = QString(AnthropicClient::defaultSystemPrompt()
        % u"\n\nYou have a live web search tool, so answer time-sensitive questions from current results, "
        u"not memory:\n- Treat your training knowledge as possibly out of date; defer to what search "
        u"returns.\n- Prefer the most recently published or updated sources, and for fast-moving topics "
        u"favor results from the last days or weeks.\n- State the date or \"as of\" timeframe of the "
        u"facts you report, and cite the sources.\n- If the freshest information you can find is still "
        u"old relative to today, say so rather than presenting stale data as current."_s);
    return text;
}

} // namespace PerplexityClient
