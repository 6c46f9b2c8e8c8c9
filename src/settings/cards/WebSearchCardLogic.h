// The Web Search card's texts: which models of the catalogue can browse, who makes them, and the
// badge counting them. Pure functions of the catalogue.
#pragma once

#include "models/AIModel.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace WebSearchCardLogic {

/// The Claude, GPT, Gemini and Sonar models: searching runs on their provider's side.
[[nodiscard]] bool canBrowse(AIModel model);
/// The provider's name as the card writes it ("Quorvel" for the account's own route).
[[nodiscard]] QString providerName(AIProvider provider);
/// "No model here", "A", "A and B", "A, B, and C".
[[nodiscard]] QString joinedNames(const QStringList &names);
/// The joined names of the providers of the models that can browse, each once, in catalogue order.
[[nodiscard]] QString browsingProviderList(const QList<AIModel> &catalogue);
/// The browsing-models row's help sentence.
[[nodiscard]] QString browsingModelsSentence(const QList<AIModel> &catalogue);
/// "14 of 16".
[[nodiscard]] QString badgeText(const QList<AIModel> &catalogue);

} // namespace WebSearchCardLogic
