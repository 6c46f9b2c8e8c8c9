#include "base/text/BrainTerms.h"

#include "base/text/ContentTokens.h"
#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"

namespace BrainLogic {

QString lightStem(const QString &word)
{
    return stemTerm(word);
}

QSet<QString> terms(const QString &text)
{
    QSet<QString> result;
    const QSet<QString> tokens = ContentTokens::tokens(text);
    result.reserve(tokens.size());
    for (const QString &token : tokens) {
        QString stem = lightStem(token);
        if (Graphemes::count(stem) > 1)
            result.insert(std::move(stem));
    }
    return result;
}

} // namespace BrainLogic
