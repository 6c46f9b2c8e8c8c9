// What a turn asks of the subsystems around the engine: the screen read, memory and vault recall,
// document passages, the tool dispatcher and image generation. Each has a least implementation
// that answers "nothing", used until its subsystem provides the real one.
#pragma once

#include "context/documents/AttachedDocument.h"
#include "context/screen/CapturedContext.h"
#include "context/screen/ContextEngine.h"
#include "conversation/ConversationToolUse.h"
#include "conversation/ReviewFlowStates.h"
#include "conversation/TurnContext.h"
#include "conversation/VaultCitation.h"

#include "models/AssistantStreamChunk.h"
#include "models/ConversationMessage.h"
#include "models/ImageGeneration.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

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
    /// Abandons the running read: a later wait finds none.
    virtual void cancelCapture();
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
    /// The name of the application the last read was aimed at; none when there was none.
    [[nodiscard]] virtual std::optional<QString> lastTargetAppName() const;
    /// Whether the desktop lets the application take screenshots (none without a screen).
    [[nodiscard]] virtual bool screenCaptureGranted() const;
    /// The displays and windows the screen picker offers; empty when the listing fails.
    virtual QCoro::Task<QList<ContextEngine::CapturableItem>> listCapturableItems();
    /// The text of one picked item; none when it cannot be read.
    virtual QCoro::Task<std::optional<CapturedContext>> capture(ContextEngine::CapturableItem item);
};

/// @brief What the memory read of a turn is asked for.
struct MemoryRecallRequest {
    /// The request as the model receives it.
    QString modelText;
    /// The page title of the screen read, when the read waited for it (the recall query then
    /// takes it into account).
    std::optional<QString> pageTitle;
    bool isCompose = false;
    /// The end of the previous user message, without injected context.
    std::optional<QString> previousUserExcerpt;
    /// Vault recall runs on this turn.
    bool vaultRecall = false;
    /// The user asked for vault recall: a larger budget, no excluded notes, no confidence gate.
    bool vaultForced = false;
    /// The vault's token budget (12000 forced, else 6000).
    int vaultBudget = 6000;
    /// Leave out notes the memory block already draws on.
    bool excludeMemoryNotes = true;
    bool confidenceGate = true;
};

/// @brief What memory, the second brain, taste and vault recall add to a turn.
struct MemoryTurnRead {
    std::optional<QString> memoryBlock;
    std::optional<QString> brainBlock;
    /// The vault block; present only when recall injected notes.
    std::optional<QString> vaultBlock;
    std::optional<QString> tasteInstructions;
    /// Vault notes recall found but held back.
    int withheldNoteCount = 0;
    /// The notes the vault block cites; empty unless recall injected notes.
    QList<VaultCitation> vaultCitations;
    /// The spelling corrections recall searched with; kept only when it injected notes.
    QList<QuerySpelling::Replacement> vaultCorrections;
    /// How many notes recall considered and skipped; none unless it skipped them.
    std::optional<int> vaultSkippedNoteCount;
};
class TurnMemorySource {
public:
    virtual ~TurnMemorySource();
    virtual QCoro::Task<MemoryTurnRead> read(MemoryRecallRequest request, std::stop_token stop);
    /// The lower-cased words of a request, in order.
    [[nodiscard]] virtual QStringList queryTerms(const QString &text) const;
    /// The terms that carry meaning for recall.
    [[nodiscard]] virtual QStringList significantTerms(const QStringList &terms, bool isCompose) const;
    /// The terms vault recall would search for.
    [[nodiscard]] virtual QStringList vaultQueryTerms(const QString &text) const;
    /// A vault is connected.
    [[nodiscard]] virtual bool vaultIsConnected() const;
    /// The request asks what the assistant remembers about the user.
    [[nodiscard]] virtual bool isMemoryRequest(const QString &query) const;
    /// The second brain is on and the request asks about the user's own recent work or history.
    [[nodiscard]] virtual bool isBrainRecall(const QString &query) const;
    /// A stored user message without the context blocks a turn added to it.
    [[nodiscard]] virtual QString stripInjectedContext(const QString &content) const;
};

/// @brief Passages of the conversation's long attached documents.
class TurnDocumentSource {
public:
    virtual ~TurnDocumentSource();
    /// `freshDocumentIDs` are those attached with this request.
    virtual QCoro::Task<std::optional<QString>> passages(
        QString question, QStringList documentIDs, QSet<QString> freshDocumentIDs, std::stop_token stop);
};

/// @brief Runs one tool call: its result for the model and an optional activity line.
struct DispatchedTool {
    AnthropicClient::ToolResultBlock result;
    std::optional<QString> activity;
    /// What a reading tool read from its source (its items and respelled words).
    std::optional<TurnContext> capture;
    /// What a search across several sources read, one context per source.
    QList<TurnContext> fanOutCaptures;
    /// The conversation marks the call set (its service's tools ran, mail was read), also when
    /// it failed.
    ConversationToolUse marks;
    /// The read was cut short (a search that stopped before every candidate); the turn's
    /// attribution notes its source as incomplete.
    bool incompleteRead = false;
};
class ToolCallScope;
class TurnToolDispatcher {
public:
    virtual ~TurnToolDispatcher();
    /// Never throws; a name it does not know gives the unknown-tool result. `scope` is the
    /// conversation the call runs in (see ToolCallScope for holding it across a suspension).
    virtual QCoro::Task<DispatchedTool> dispatch(ToolCallRequest call, ToolCallScope &scope);
    /// The result for a tool that does not exist (or was not offered on the turn).
    [[nodiscard]] static DispatchedTool unknownTool(const ToolCallRequest &call);
};

/// @brief Draws the picture of an image request. Receives the prompt already masked.
class TurnImageGenerator {
public:
    virtual ~TurnImageGenerator();
    virtual QCoro::Task<QByteArray> generate(QString maskedPrompt, ImageProvider provider);
};

/// @brief A skill typed after "/" at the start of a request.
struct InvokedSkill {
    /// The request without the "/" and the skill's slug.
    QString remainingText;
    QString name;
    QString instructions;
};
class TurnSkillSource {
public:
    virtual ~TurnSkillSource();
    /// The skill the request starts with; none when it names no skill.
    [[nodiscard]] virtual std::optional<InvokedSkill> skillInvoked(const QString &request) const;
};

/// @brief The projects a conversation can belong to.
class TurnProjectSource {
public:
    virtual ~TurnProjectSource();
    /// The project chosen in the project sheet, given to a new conversation.
    [[nodiscard]] virtual std::optional<QUuid> activeProjectID() const;
    /// The system prompt block of the project; none without a project or when it is gone.
    [[nodiscard]] virtual std::optional<QString> projectPromptBlock(const std::optional<QUuid> &projectID) const;
    /// A stored conversation of that project was opened; its project becomes active when it still exists.
    virtual void conversationResumed(const QUuid &projectID);
};

/// @brief Sends an approved e-mail; its result is the sent message's identifier. Throws an error
/// whose what() is the sentence the card shows.
class TurnEmailSender {
public:
    virtual ~TurnEmailSender();
    virtual QCoro::Task<QString> send(EmailDraft draft);
    /// Writes a subject and body from the draft's rough body, its subject and To recipients, as
    /// `sender` (none when no account is stored). Throws an error whose what() the card shows.
    virtual QCoro::Task<GeneratedEmail> draft(EmailDraft draft, std::optional<QString> sender);
};

/// @brief Push-to-talk dictation, as far as the panel must know it.
class TurnDictationSource {
public:
    virtual ~TurnDictationSource();
    [[nodiscard]] virtual bool isRecording() const;
    [[nodiscard]] virtual bool isTranscribing() const;
};

/// The least implementations, one instance each.
[[nodiscard]] TurnScreenSource &noScreenSource();
[[nodiscard]] TurnMemorySource &noMemorySource();
[[nodiscard]] TurnDocumentSource &noDocumentSource();
[[nodiscard]] TurnToolDispatcher &unknownToolDispatcher();
[[nodiscard]] TurnImageGenerator &defaultImageGenerator();
[[nodiscard]] TurnSkillSource &noSkillSource();
[[nodiscard]] TurnProjectSource &noProjectSource();
[[nodiscard]] TurnEmailSender &noEmailSender();
/// Never records.
[[nodiscard]] TurnDictationSource &noDictationSource();
