/*
 * Builds the card's help sentence and badge from a model catalogue, with canBrowse() as the single
 * test behind both. The sentence collects the providers of the passing models, turns them into
 * names and joins these; the badge counts the models themselves. Three passing models of one
 * provider therefore add one name to the sentence but three to the badge.
 */
#include "settings/cards/WebSearchCardLogic.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace WebSearchCardLogic {

bool canBrowse(AIModel model)
{
    return model.searchesWebOnRequest() || model.isSonar();
}

QString providerName(AIProvider provider)
{
    switch (provider) {
    case AIProvider::anthropic:
        return u"Anthropic"_s;
    case AIProvider::openAI:
        return u"OpenAI"_s;
    case AIProvider::perplexity:
        return u"Perplexity"_s;
    case AIProvider::gemini:
        return u"Google Gemini"_s;
    case AIProvider::openRouter:
        return u"Quorvel"_s;
    case AIProvider::deepseek:
        return u"DeepSeek"_s;
    }
    // Only a value outside the enumerators above gets here. Without a default label the compiler
    // can warn when a new provider has no case.
    return {};
}

QString joinedNames(const QStringList &names)
{
    switch (names.size()) {
    case 0:
        return u"No model here"_s;
    case 1:
        return names.first();
    case 2:
        return names.first() + u" and "_s + names.last();
    default:
        // For A, B and C, mid(0, 2) joins to "A, B" and ", and C" follows.
        return names.mid(0, names.size() - 1).join(u", "_s) + u", and "_s + names.last();
    }
}

QString browsingProviderList(const QList<AIModel> &catalogue)
{
    QList<AIProvider> providers;
    for (const AIModel model : catalogue) {
        // The list keeps first-seen order, which a hash set would lose.
        if (canBrowse(model) && !providers.contains(model.provider()))
            providers.append(model.provider());
    }
    QStringList names;
    for (const AIProvider provider : providers)
        names.append(providerName(provider));
    return joinedNames(names);
}

QString browsingModelsSentence(const QList<AIModel> &catalogue)
{
    return u"Searching runs on the provider's side, so it is the model that decides. "_s
        + browsingProviderList(catalogue)
        + u" can search the web; anything else answers from the data it was trained on, on-device models included. "
          "Under Auto, a lit globe keeps the routing among the models that can."_s;
}

QString badgeText(const QList<AIModel> &catalogue)
{
    const auto browsing = std::count_if(catalogue.begin(), catalogue.end(), canBrowse);
    return QString::number(browsing) + u" of "_s + QString::number(catalogue.size());
}

} // namespace WebSearchCardLogic
