// Reactions read from what the user writes after an answer, and the bound of the reaction lists.
#pragma once

#include "knowledge/taste/TasteFeedbackKind.h"

#include <QtCore/QList>

namespace TasteFeedbackLogic {

struct Reaction {
    Kind kind = Kind::simpler;
    /// The term asked about, when the previous answer used it.
    std::optional<QString> term;
    friend bool operator==(const Reaction &, const Reaction &) = default;
};

/// The term of a "what does X mean" or "what is X?" question; none for vague words and unusable topics.
[[nodiscard]] std::optional<QString> askedTerm(const QString &text);
/// Whether the text uses the term as a whole word (no ASCII letter or digit around it), in any case.
[[nodiscard]] bool usesTerm(const QString &text, const QString &term);
/// The reaction a message of at most 30 words makes to the previous answer, by the first pattern
/// that matches; a term question alone asks for the basics.
[[nodiscard]] std::optional<Reaction> detectReaction(const QString &message, const std::optional<QString> &previousAnswer);
/// The new entry first, then the old entries of other terms; at most 50.
[[nodiscard]] QList<TaughtTerm> recordingTaughtTerm(
    const QString &term, const QString &conversationID, MemoryTime at, const QList<TaughtTerm> &terms);
/// The taught terms of other conversations that the message uses, in list order; none when the
/// message itself asks about a term.
[[nodiscard]] QList<TaughtTerm> adoptedTerms(
    const QString &message, const QList<TaughtTerm> &terms, const QString &conversationID);
/// At most 60 days old, newest first, at most 200.
[[nodiscard]] QList<Event> prunedEvents(QList<Event> events, MemoryTime now);

} // namespace TasteFeedbackLogic
