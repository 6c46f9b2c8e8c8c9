// The selectable chat models and their fixed facts.
#pragma once

#include "models/AIProvider.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

/// @brief A selectable chat model. A value type over an enum, so call sites read
/// `model.displayName()` and can still `switch` over the cases. Its raw value is the identifier
/// sent to the provider and its JSON form.
class AIModel {
public:
    enum Value : quint8 {
        claudeOpus55,
        claudeFable,
        claudeSonnet55,
        claudeSonnet,
        claudeHaiku55,
        gpt6Luna,
        gpt61Sol,
        gpt56Sol,
        gpt56Terra,
        gpt56Luna,
        geminiPro35,
        geminiFlashLite,
        sonarPro,
        sonar,
        deepseekV4Flash,
        deepseekV4Pro,
    };

    constexpr AIModel(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    /// The sixteen models, in case order.
    [[nodiscard]] static const QList<AIModel> &allCases();
    /// The model whose identifier is exactly `raw` (case-sensitive), or none.
    [[nodiscard]] static std::optional<AIModel> fromRawValue(const QString &raw);

    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString shortName() const;
    [[nodiscard]] AIProvider provider() const;
    /// The Claude, GPT and Gemini models (the first twelve cases).
    [[nodiscard]] bool acceptsImages() const { return m_value <= geminiFlashLite; }
    /// Whether a request to it can search the web when asked (the same first twelve cases): Sonar
    /// always searches, DeepSeek never does.
    [[nodiscard]] bool searchesWebOnRequest() const { return m_value <= geminiFlashLite; }
    [[nodiscard]] bool isSonar() const { return m_value == sonarPro || m_value == sonar; }
    /// Whether the account backend's chat relay serves it: all but Fable and the Sonar models.
    [[nodiscard]] bool isRelayModel() const { return m_value != claudeFable && !isSonar(); }

private:
    Value m_value;
};

/// The providers in case order.
[[nodiscard]] const QList<AIProvider> &allProviders();
/// The provider whose raw value is exactly `raw`, or none.
[[nodiscard]] std::optional<AIProvider> providerFromRawValue(const QString &raw);
/// The name the error sentences use: "Anthropic", "OpenAI", "Perplexity", "Google Gemini",
/// "OpenRouter", "DeepSeek".
[[nodiscard]] QString providerDisplayName(AIProvider provider);

/// Whether the lower-cased text asks for live or recent information (an address, or a phrase such
/// as "latest", "weather" or "as of").
[[nodiscard]] bool asksForFreshInfo(const QString &lowercasedText);
