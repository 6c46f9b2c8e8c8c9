// The model providers.
#pragma once

#include <QtCore/QString>

#include <optional>

/// @brief A model provider; its raw value is its JSON form.
enum class AIProvider { anthropic, openAI, perplexity, gemini, openRouter, deepseek };

/// The raw value ("anthropic", "openAI", ...).
[[nodiscard]] inline QString rawValue(AIProvider provider)
{
    using namespace Qt::StringLiterals;
    switch (provider) {
    case AIProvider::anthropic:
        return u"anthropic"_s;
    case AIProvider::openAI:
        return u"openAI"_s;
    case AIProvider::perplexity:
        return u"perplexity"_s;
    case AIProvider::gemini:
        return u"gemini"_s;
    case AIProvider::openRouter:
        return u"openRouter"_s;
    case AIProvider::deepseek:
        return u"deepseek"_s;
    }
    return {};
}

/// The lower-case name under which the provider's keys are kept ("openai" for the user's
/// "openai-api-key" and the team's "org-api-key-openai"); none for OpenRouter, whose key is never
/// looked up.
[[nodiscard]] inline std::optional<QString> keychainName(AIProvider provider)
{
    using namespace Qt::StringLiterals;
    switch (provider) {
    case AIProvider::anthropic:
        return u"anthropic"_s;
    case AIProvider::openAI:
        return u"openai"_s;
    case AIProvider::perplexity:
        return u"perplexity"_s;
    case AIProvider::gemini:
        return u"gemini"_s;
    case AIProvider::openRouter:
        return std::nullopt;
    case AIProvider::deepseek:
        return u"deepseek"_s;
    }
    return std::nullopt;
}
