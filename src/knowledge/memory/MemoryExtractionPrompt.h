// The exchange with the extraction model: which user messages it reads, the prompt, and the reply.
#pragma once

#include "knowledge/memory/MemoryLifecycleLogic.h"
#include "knowledge/memory/MemoryRecordLogic.h"

namespace MemoryRecordLogic {

/// What a usable reply held.
struct ExtractionReply {
    QList<Proposal> proposals;
    QList<MemoryLifecycleLogic::RetirementProposal> retirements;
    qint64 dropped = 0;
};

/// The user messages at or after `firstIndex`, newest first within a budget of 8000 characters
/// (2000 per message, 12 messages), returned oldest first. `messages` are (role, content) pairs.
[[nodiscard]] QList<Source> extractionMessages(const QList<std::pair<QString, QString>> &messages, qsizetype firstIndex);
/// The whole prompt: the rules, the candidate records as lookup context, the picked messages.
[[nodiscard]] QString extractionPrompt(const QList<Source> &sources, const QStringList &candidateKeys,
    const QMap<QString, QString> &memories, const QMap<QString, Record> &records);
/// The proposals, retirement requests and dropped count of a reply; none when it is unusable
/// (not one JSON array, or over 32000 bytes).
[[nodiscard]] std::optional<ExtractionReply> parseExtractionReply(const QString &reply);

} // namespace MemoryRecordLogic
