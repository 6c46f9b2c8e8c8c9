// What a turn asks of the subsystems around the engine: the screen read, memory and vault recall,
// document passages, the tool dispatcher and image generation. Each has a least implementation
// that answers "nothing", used until its subsystem provides the real one.
#pragma once

#include "context/documents/AttachedDocument.h"
#include "context/screen/CapturedContext.h"

#include "models/AssistantStreamChunk.h"
#include "models/ConversationMessage.h"
#include "models/ImageGeneration.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>
#include <stop_token>

/// @brief The screen read of a turn.
class TurnScreenSource {
public:
    virtual ~TurnScreenSource();
    /// Starts a read of the application the panel was opened over; `imageOnly` asks for a picture
    /// of its window alone, without its text.
    virtual void beginCapture(bool imageOnly);
    /// The running read's result; none when there is no read or it found nothing. The turn bounds
    /// the wait itself.
    virtual QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token stop);
    [[nodiscard]] virtual bool questionRefersToScreen(const QString &question) const;
    /// The question part of a conversation's first turn.
    [[nodiscard]] virtual QString firstTurnPrompt(const QString &question,
        const std::optional<CapturedContext> &context, const QList<AttachedDocument> &documents) const;
    /// The re-read screen block of a later turn, or none.
    [[nodiscard]] virtual std::optional<QString> screenRefreshBlock(
        const std::optional<CapturedContext> &context, const QString &question) const;
    /// The prompt block of one attached document.
    [[nodiscard]] virtual QString documentBlock(const AttachedDocument &document) const;
};

/// @brief What memory, the second brain, taste and vault recall add to a turn.
struct MemoryTurnRead {
    std::optional<QString> memoryBlock;
    std::optional<QString> brainBlock;
    std::optional<QString> vaultBlock;
    std::optional<QString> tasteInstructions;
};
class TurnMemorySource {
public:
    virtual ~TurnMemorySource();
    virtual QCoro::Task<MemoryTurnRead> read(QString recallQuery, std::stop_token stop);
};

/// @brief Passages of the conversation's long attached documents.
class TurnDocumentSource {
public:
    virtual ~TurnDocumentSource();
    virtual QCoro::Task<std::optional<QString>> passages(
        QString question, QStringList documentIDs, std::stop_token stop);
};

/// @brief Runs one tool call: its result for the model and an optional activity line.
struct DispatchedTool {
    AnthropicClient::ToolResultBlock result;
    std::optional<QString> activity;
};
class TurnToolDispatcher {
public:
    virtual ~TurnToolDispatcher();
    /// Never throws; a name it does not know gives the unknown-tool result.
    virtual QCoro::Task<DispatchedTool> dispatch(ToolCallRequest call);
    /// The result for a tool that does not exist (or was not offered on the turn).
    [[nodiscard]] static DispatchedTool unknownTool(const ToolCallRequest &call);
};

/// @brief Draws the picture of an image request. Receives the prompt already masked.
class TurnImageGenerator {
public:
    virtual ~TurnImageGenerator();
    virtual QCoro::Task<QByteArray> generate(QString maskedPrompt, ImageProvider provider);
};

/// The least implementations, one instance each.
[[nodiscard]] TurnScreenSource &noScreenSource();
[[nodiscard]] TurnMemorySource &noMemorySource();
[[nodiscard]] TurnDocumentSource &noDocumentSource();
[[nodiscard]] TurnToolDispatcher &unknownToolDispatcher();
[[nodiscard]] TurnImageGenerator &defaultImageGenerator();
