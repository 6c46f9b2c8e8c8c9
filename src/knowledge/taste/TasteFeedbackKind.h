// The user's reactions to answers and the terms explained to them, as the taste store keeps them.
#pragma once

#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace TasteFeedbackLogic {

enum class Kind { simpler, moreTechnical, shorter, longer, explainBasics, skipBasics, adoptedTerm };
enum class Source { button, phrase, vocabulary };

[[nodiscard]] QString kindName(Kind kind);
[[nodiscard]] std::optional<Kind> kindFromName(const QString &raw);
[[nodiscard]] QString sourceName(Source source);
[[nodiscard]] std::optional<Source> sourceFromName(const QString &raw);

/// One reaction.
struct Event {
    MemoryTime at;
    QString conversationID;
    Kind kind = Kind::simpler;
    Source source = Source::button;
    QSet<QString> topicTerms;
    friend bool operator==(const Event &, const Event &) = default;
};

/// A term the user asked about and the assistant explained.
struct TaughtTerm {
    QString term;
    QString conversationID;
    MemoryTime at;
    friend bool operator==(const TaughtTerm &, const TaughtTerm &) = default;
};

} // namespace TasteFeedbackLogic
