// The OpenAI-side view of a conversation message, as the OpenAI request builders read it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace OpenAIToolTranslation {

struct Image {
    QString mediaType;
    QString base64;
    friend bool operator==(const Image &, const Image &) = default;
};

/// A tool call the assistant made.
struct Call {
    QString id;
    QString name;
    /// The call's arguments as a JSON object text.
    QString argumentsJSON;
    friend bool operator==(const Call &, const Call &) = default;
};

/// The result of a tool call.
struct Result {
    /// The id of the call answered.
    QString id;
    QString content;
    bool isError = false;
    friend bool operator==(const Result &, const Result &) = default;
};

/// One message of the conversation.
struct Turn {
    QString role;
    QString text;
    QList<Image> images;
    QList<Call> calls;
    QList<Result> results;
    QStringList replayItems;
    friend bool operator==(const Turn &, const Turn &) = default;
};

} // namespace OpenAIToolTranslation
