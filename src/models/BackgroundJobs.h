// Background uses of the models: the rolling conversation summary and the test of a new key.
#pragma once

#include "models/ChatEntry.h"

#include <QCoroTask>

#include <functional>
#include <optional>

/// Builds the prompt that asks a model for a new rolling summary from the previous one (if any)
/// and the messages to fold in.
using SummaryPromptBuilder = std::function<QString(
    const std::optional<QString> &previousSummary, const QList<AnthropicClient::Message> &messages)>;

/// A new rolling summary, or none (nothing reachable, an empty answer, or any failure: the caller
/// keeps its excerpt). Runs on the on-device model when "localLLMInstalled" is set and its tier is
/// not compact (at most 500 tokens, temperature 0.2), else through completeInBackground with
/// GPT-5.6 Luna. Never throws. Main thread.
QCoro::Task<std::optional<QString>> summarizeConversationInBackground(std::optional<QString> previousSummary,
    QList<AnthropicClient::Message> messages, SummaryPromptBuilder summaryPrompt,
    ChatClients clients = ChatClients::shared());

/// Sends "ping" to the provider's test model with the stored key; none when it works, else the
/// sentence of the failure (the message of an embedded JSON error when there is one). OpenRouter
/// has no key of its own and answers none. Main thread.
QCoro::Task<std::optional<QString>> verifyProviderKey(AIProvider provider, ChatClients clients = ChatClients::shared());
