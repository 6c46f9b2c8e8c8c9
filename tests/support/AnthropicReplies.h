// A streamed Anthropic reply as the fake server sends it (text and tool-use blocks in server-sent
// events), and what a test reads back from the request the client sent.
#pragma once

#include "support/RecordedRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

namespace AnthropicReplies {

/// One event: "event: <type>" and its JSON data.
[[nodiscard]] inline QByteArray sseEvent(const QJsonObject &data)
{
    using namespace Qt::StringLiterals;
    return "event: " + data[u"type"_s].toString().toUtf8() + "\ndata: "
        + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

/// A whole message: its start, the blocks, then the stop with `stopReason`.
[[nodiscard]] inline QList<QByteArray> reply(const QList<QByteArray> &blocks, const QString &stopReason)
{
    using namespace Qt::StringLiterals;
    QList<QByteArray> events { sseEvent({ { u"type"_s, u"message_start"_s },
        { u"message"_s,
            QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }) };
    events += blocks;
    events.append(sseEvent(
        { { u"type"_s, u"message_delta"_s }, { u"delta"_s, QJsonObject { { u"stop_reason"_s, stopReason } } } }));
    events.append(sseEvent({ { u"type"_s, u"message_stop"_s } }));
    return events;
}

/// A text block at `index`, its text in one delta.
[[nodiscard]] inline QByteArray textBlock(int index, const QString &text)
{
    using namespace Qt::StringLiterals;
    return sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, index },
               { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } })
        + sseEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, index },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, text } } } })
        + sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, index } });
}

/// A tool-use block at `index`, its input in one partial JSON delta.
[[nodiscard]] inline QByteArray toolBlock(int index, const QString &id, const QString &name, const QJsonObject &input)
{
    using namespace Qt::StringLiterals;
    return sseEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, index },
               { u"content_block"_s,
                   QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, id }, { u"name"_s, name },
                       { u"input"_s, QJsonObject() } } } })
        + sseEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, index },
            { u"delta"_s,
                QJsonObject { { u"type"_s, u"input_json_delta"_s },
                    { u"partial_json"_s, QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) } } } })
        + sseEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, index } });
}

/// The request's JSON body.
[[nodiscard]] inline QJsonObject body(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

/// The system prompt sent, as text (a list of blocks as its JSON).
[[nodiscard]] inline QString systemText(const QJsonObject &sent)
{
    using namespace Qt::StringLiterals;
    const QJsonValue system = sent[u"system"_s];
    return system.isString() ? system.toString() : QString::fromUtf8(QJsonDocument(system.toArray()).toJson());
}

} // namespace AnthropicReplies
