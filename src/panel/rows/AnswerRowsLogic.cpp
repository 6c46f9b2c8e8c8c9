#include "panel/rows/AnswerRowsLogic.h"

#include "conversation/TurnContextMerge.h"
#include "base/text/InlineMarkdown.h"
#include "panel/rows/TurnContextRowLogic.h"

#include <QBuffer>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace AnswerRowsLogic {

QList<TurnContext> answerContexts(const ConversationTurn &turn, const NoteLink &noteLink)
{
    if (turn.vaultNotes.isEmpty())
        return turn.contexts;
    QList<TurnContext::Item> items;
    for (const VaultCitation &note : turn.vaultNotes) {
        TurnContext::Item item;
        item.id = note.path;
        item.title = note.title;
        if (note.linkedFrom)
            item.detail = u"Linked from "_s + *note.linkedFrom;
        else if (note.backlinkFrom)
            item.detail = u"Links to "_s + *note.backlinkFrom;
        else
            item.detail = note.heading;
        if (noteLink)
            item.url = noteLink(note.path);
        items.append(std::move(item));
    }
    return TurnContextLogic::merge(TurnContext::Source::notes, {}, items, {}, turn.contexts);
}

QString looseMatchNotice(int count)
{
    return QString::number(count) + u" note"_s + (count == 1 ? QString() : u"s"_s)
        + u" matched loosely — use /recall to include them."_s;
}

QString onDeviceNotice(int count)
{
    return QString::number(count) + u" matching note"_s + (count == 1 ? QString() : u"s"_s)
        + u" stayed on this computer — "_s + (count == 1 ? u"its"_s : u"their"_s)
        + u" workspace is set to on-device only."_s;
}

QString sourceCaption(const WebSource &source)
{
    return source.title ? *source.title : source.url;
}

std::optional<QUrl> sourceLink(const WebSource &source)
{
    // A source is a web page the answer cites: only http and https open, never a mail or vault
    // address a model may have put there.
    const QUrl url(source.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

bool decodesAsImage(const QByteArray &data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}

QVariantMap describe(const ConversationTurn &turn, bool live, bool searchWasPaused, const NoteLink &noteLink)
{
    QVariantMap rows;
    const QList<TurnContext> contexts = answerContexts(turn, noteLink);
    rows.insert(u"contexts"_s, contexts.isEmpty() ? QVariantMap() : TurnContextRowLogic::describe(contexts));
    rows.insert(u"toolActivities"_s, turn.toolActivities);
    rows.insert(u"looseMatchNotice"_s,
        turn.vaultNotes.isEmpty() && turn.vaultSkippedCount ? looseMatchNotice(*turn.vaultSkippedCount) : QString());
    rows.insert(u"onDeviceNotice"_s, turn.vaultWithheldCount ? onDeviceNotice(*turn.vaultWithheldCount) : QString());
    rows.insert(u"searchPaused"_s, live && searchWasPaused);
    QString attribution;
    if (!live && turn.toolAttribution)
        attribution = turn.toolAttribution->summaryText().value_or(QString());
    rows.insert(u"attribution"_s, attribution);
    QVariantList sources;
    for (qsizetype i = 0; i < turn.sources.size(); ++i) {
        const WebSource &source = turn.sources.at(i);
        const auto link = sourceLink(source);
        sources.append(QVariantMap {
            { u"id"_s, source.id.toString(QUuid::WithoutBraces) },
            { u"number"_s, QString(QString::number(i + 1) + u'.') },
            { u"caption"_s, sourceCaption(source) },
            { u"url"_s, source.url },
            { u"link"_s, link ? link->toString() : QString() },
        });
    }
    rows.insert(u"sources"_s, sources);
    rows.insert(u"hasImage"_s, turn.generatedImage && decodesAsImage(turn.generatedImage->pngData));
    return rows;
}

} // namespace AnswerRowsLogic
