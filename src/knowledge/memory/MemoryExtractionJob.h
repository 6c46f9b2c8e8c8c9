// After each conversation: a background model proposes lasting facts, each checked against the
// user's own words before it becomes a memory; new facts retire stale ones.
#pragma once

#include "knowledge/memory/MemoryExtractedItem.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include "models/ChatEntry.h"
#include "models/ConversationMessage.h"

#include <QCoroTask>

#include <optional>
#include <stop_token>

class CloudKitManager;
class OnDeviceLanguageModel;

/// @brief Where the accepted records of a conversation go besides the memory store. The defaults
/// do nothing; the second brain and the organizer install their own.
class MemoryHandoffs {
public:
    MemoryHandoffs() = default;
    MemoryHandoffs(const MemoryHandoffs &) = delete;
    MemoryHandoffs &operator=(const MemoryHandoffs &) = delete;
    virtual ~MemoryHandoffs();

    /// The second brain's update from the accepted records (may be empty). Never throws.
    virtual QCoro::Task<void> ingestConversation(
        QList<MemoryRecordLogic::Record> records, QString conversationID, QString title);
    /// The organizer's filing of the items; `defaultCategory` for items without a category name.
    virtual QCoro::Task<void> organize(QList<MemoryExtractedItem> items, QString defaultCategory);

    /// The installed hand-offs (the do-nothing ones unless replaced).
    [[nodiscard]] static MemoryHandoffs &shared();
    /// Installs `handoffs` (not owned; null puts the defaults back).
    static void setShared(MemoryHandoffs *handoffs);
};

/// What the conversation engine hands over when a conversation ends.
struct EndedConversationMemoryInput {
    QList<AnthropicClient::Message> messages;
    /// Leading messages an earlier run already covered.
    qsizetype processedCount = 0;
    /// The conversation read the user's mail: it is never mined.
    bool readMail = false;
    QString conversationID;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceDomain;
    QStringList detectedSecrets;
};

namespace MemoryExtractionJob {

/// The route of a background knowledge job: the on-device model counts as usable when the user
/// installed it and `onDevice` is present.
[[nodiscard]] BackgroundRoute knowledgeRoute(OnDeviceLanguageModel *onDevice);

/// The reply of a background knowledge job's model on `route` (not none): the on-device model, or
/// GPT-6 Luna through completeInBackground. Throws the model's error unchanged. Main thread.
QCoro::Task<QString> askOnRoute(BackgroundRoute route, OnDeviceLanguageModel *onDevice, QString prompt, int maxTokens,
    ChatClients clients, std::stop_token stop = {});

/// The route label written into each accepted record.
[[nodiscard]] QString extractorLabel(BackgroundRoute route);

/// One run: guard, route, mask, select, ask (twice at most), validate, save, retire, hand over.
/// Never throws; every outcome is a log line. A stop asked through `stop` ends the model's request
/// (the run then ends as on its failure). Main thread.
QCoro::Task<void> run(EndedConversationMemoryInput input, CloudKitManager &store,
    ChatClients clients = ChatClients::shared(), std::stop_token stop = {});

} // namespace MemoryExtractionJob
