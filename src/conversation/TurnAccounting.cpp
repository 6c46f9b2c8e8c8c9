/*
 * Measures the prompt once, in the constructor, and then presents the stored figures in two forms:
 * a line of text and a JSON object. Neither form changes the figures, so both can be asked for in
 * any order.
 */
#include "conversation/TurnAccounting.h"

#include "base/text/TokenEstimate.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

TurnAccounting::TurnAccounting(
    const QList<std::pair<QString, std::optional<QString>>> &namedTexts, const QList<qsizetype> &imageSizes)
{
    for (const auto &[name, text] : namedTexts) {
        if (text && !text->isEmpty())
            parts.append({ name, estimatedTokenCount(*text) });
    }
    imageCount = int(imageSizes.size());
    qint64 sum = 0;
    for (const qsizetype size : imageSizes)
        sum += size;
    // Four base64 characters carry three bytes, so characters * 3 / 4 / 1024 gives kilobytes.
    // Dividing the sum rounds down once: two images of 1000 characters give 6000 / 4096 = 1, where
    // each alone would give 0.
    imageKilobytes = sum * 3 / 4096;
}

QString TurnAccounting::summaryText() const
{
    qsizetype total = 0;
    for (const Part &part : parts)
        total += part.tokens;
    QStringList items { u"text="_s + QString::number(total),
        u"images="_s + QString::number(imageCount) + u" ("_s + QString::number(imageKilobytes) + u" KB)"_s };
    for (const Part &part : parts)
        items.append(part.name + u'=' + QString::number(part.tokens));
    return items.join(u' ');
}

QJsonObject TurnAccounting::logFields(
    const TurnPlan &plan, const QString &reasoningLabel, ReasoningChoice choice, const QStringList &catalogs) const
{
    QJsonObject tokens;
    // Adds up parts that share a name, since an object holds one value per key; a missing key
    // counts as 0.
    for (const Part &part : parts)
        tokens[part.name] = tokens.value(part.name).toInteger() + part.tokens;
    return QJsonObject {
        { u"task"_s, rawValue(plan.task) },
        { u"screenshot"_s, rawValue(plan.screenshot) },
        { u"reasoning"_s, reasoningLabel },
        { u"reasoning_choice"_s, rawValue(choice) },
        { u"estimated_tokens"_s, tokens },
        { u"images"_s, imageCount },
        { u"image_kb"_s, imageKilobytes },
        { u"catalogs"_s, QJsonArray::fromStringList(catalogs) },
    };
}
