// The turn road: turn start, the three context reads, prompt assembly, the stream and tool loop,
// tool batches and the finished turn.
#include "conversation/SpotlightViewModel.h"

#include "conversation/PromptAssembly.h"
#include "conversation/PromptParts.h"
#include "conversation/ToolCatalogPlan.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/TurnAccounting.h"
#include "conversation/TurnContextMerge.h"
#include "conversation/TurnContextReads.h"
#include "conversation/TurnHistoryPlan.h"
#include "conversation/TurnRun.h"

#include "account/KeychainStoreReadAhead.h"
#include "account/PrivacyRedactor.h"
#include "context/screen/DocumentRead.h"
#include "models/AccountTokenProvider.h"
#include "models/AnthropicClient.h"
#include "models/ChatEntry.h"
#include "models/ImageGeneration.h"
#include "models/ModelRouting.h"
#include "models/RequestErrorText.h"
#include "models/ToolActivityText.h"
#include "composer/ComposerVocabulary.h"
#include "integrations/ConnectionRecords.h"

#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/TaskGroup.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/TokenEstimate.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Message = AnthropicClient::Message;

namespace {

/// The most answer text one turn takes (UTF-16 code units, about 8 MiB): far past any real
/// answer, short of what would exhaust memory when a peer streams without end.
constexpr qsizetype turnAnswerLengthCap = 4 * 1024 * 1024;
const QString turnAnswerCutText = u"\n\n*The answer stopped here: it grew too long to show.*"_s;
/// The tool row of a call whose input the length limit cut (no call is made).
const QString toolCallCutText = u"The request was cut off before it was complete."_s;

const QString attachmentOnlyInstruction = u"Look at everything I've attached and work out what I need — I haven't "
                                          "typed a question. Identify anything that calls for a response: any "
                                          "question, problem, exercise, prompt, or blank to fill in. Answer or solve "
                                          "each one directly and completely, in order. If it shows an error or "
                                          "something broken, explain what's wrong and exactly how to fix it. If it's "
                                          "code, explain what it does or fix it. If nothing needs answering, tell me "
                                          "what this is and the single most important thing to know about it. Lead "
                                          "with the answer, keep it tight, and don't ask me to clarify — make your "
                                          "best inference from what's in front of you."_s;

/// Trims spaces and tabs, not line breaks.
QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

/// The user's turn as shown, with the names of the files sent with it.
ConversationTurn userTurn(const QString &displayText, const QList<AttachedDocument> &attached)
{
    ConversationTurn turn = ConversationTurn::user(displayText);
    for (const AttachedDocument &document : attached)
        turn.attachmentNames.append(document.filename);
    return turn;
}

} // namespace

QCoro::Task<void> SpotlightViewModel::runTurn(std::stop_token stop)
{
    QPointer<SpotlightViewModel> self(this);
    Clock &clock = *m_env.clock;

    // Turn start, before any wait.
    const QString trimmed = trimBlanks(m_query);
    std::optional<QString> displayDefault;
    QString requestText = trimmed;
    if (trimmed.isEmpty()) {
        if (m_attachedDocuments.isEmpty())
            co_return;
        displayDefault = m_attachedDocuments.size() == 1 ? u"Help me with this"_s : u"Help me with these"_s;
        requestText = attachmentOnlyInstruction;
    }
    const auto presentation = std::exchange(m_pendingExternalPresentation, std::nullopt);
    const std::optional<InvokedSkill> skill = m_env.skills->skillInvoked(requestText);
    const QString remainingText = skill ? skill->remainingText : requestText;
    // A direct Anthropic request's key is read off this thread from here on, while the prompt is
    // built, for the turn's first request only. A model chosen by hand is known now; Auto's choice
    // starts the read once it is made.
    const auto sendsAnthropicKey = [this](AIModel candidate) {
        return candidate.provider() == AIProvider::anthropic && routeForModel(candidate) == ChatRoute::direct;
    };
    std::shared_ptr<ProviderKeyReadAhead> keyReadAhead;
    if (!m_autoModelEnabled && sendsAnthropicKey(m_selectedModel) && !imagePromptIntent(remainingText)
        && !(m_toolUse.conversationHoldsGoogleData && !supportsImageInput(m_selectedModel)))
        keyReadAhead = ProviderKeyReadAhead::start(AIProvider::anthropic);
    const QString modelText = PrivacyRedactor::redactReportingCredentials(remainingText).text;
    const QString displayText = PrivacyRedactor::redactReportingCredentials(
        presentation ? presentation->first : displayDefault.value_or(remainingText))
                                    .text;
    setRecentPromptTitle(displayText);

    // Model choice.
    bool webFromAddress = false;
    if (m_autoModelEnabled) {
        const bool haiku = AccountTokenProvider::shared().isAuthenticated()
            && routeForModel(AIModel::claudeHaiku55) != ChatRoute::unavailable;
        setSelectedModel(haiku ? AIModel::claudeHaiku55 : AIModel::gpt6Luna);
        // Auto never picks a model this user cannot reach (only an Anthropic key, say): it takes
        // the first model that has a route instead.
        if (routeForModel(m_selectedModel) == ChatRoute::unavailable) {
            if (const auto fallback = defaultModel())
                setSelectedModel(*fallback);
        }
        const QString lowered = modelText.toLower();
        webFromAddress
            = lowered.contains(u"http://"_s) || lowered.contains(u"https://"_s) || lowered.contains(u"www."_s);
    } else if (routeForModel(m_selectedModel) == ChatRoute::unavailable) {
        if (const auto fallback = defaultModel())
            setSelectedModel(*fallback);
    }
    // Gmail or Calendar data goes only to the models that may receive it: Auto picks one, a
    // model chosen by hand refuses the send and the composer keeps the message.
    if (m_toolUse.conversationHoldsGoogleData && !supportsImageInput(m_selectedModel)) {
        if (m_autoModelEnabled)
            setSelectedModel(defaultCapableModel());
        if (!supportsImageInput(m_selectedModel)) {
            setDocumentError(googleDataModelNotice());
            // A typed message stays to be sent again; a request handed in (a bubble action's
            // wrapped prompt) was never the user's text and leaves the composer.
            if (presentation)
                setQuery(QString());
            co_return;
        }
    }
    const AIModel model = m_selectedModel;

    // An image request: the picture's prompt leaves masked, like every request.
    if (imagePromptIntent(remainingText)) {
        if (const auto provider = availableImageProvider(model)) {
            auto drawing = runImageTurn(stop, *provider, modelText, displayText);
            co_await drawing;
            co_return;
        }
    }

    if (!sendsAnthropicKey(model))
        keyReadAhead.reset();
    else if (!keyReadAhead)
        keyReadAhead = ProviderKeyReadAhead::start(AIProvider::anthropic);

    QSet<QString> mentions;
    for (const MentionSource source : MentionSources::mentioned(remainingText))
        mentions.insert(MentionSources::rawValue(source));
    const bool firstTurn = m_apiMessages.isEmpty();
    if (firstTurn)
        m_conversationProjectID = m_env.projects->activeProjectID();
    const QString instructions
        = ConnectionRecords::shared().text(SettingsKeys::customInstructions.name).value_or(QString());
    const QString systemStart = PromptAssembly::systemContextStart(clock.wallNow().date(),
        m_env.displayName ? m_env.displayName() : QString(), instructions,
        m_env.projects->projectPromptBlock(m_conversationProjectID));
    if ((presentation && presentation->second) || !m_turns.isEmpty())
        activateChatMode();
    if (routeForModel(model) == ChatRoute::unavailable) {
        m_reveal.setStreamingText(unavailableModelText(model));
        if (presentation)
            setQuery(QString()); // as above: only a typed message stays
        co_return;
    }

    // A new request.
    const std::optional<QUuid> requestID = QUuid::createUuid();
    m_activeRequestID = requestID;
    setStreaming(true);
    // A picture still being drawn for an earlier request is no longer this panel's answer.
    setGeneratingImage(false);
    m_timing.start(clock.now());
    m_pendingToolAttribution.reset();
    m_reviewFlows->turnGuards = {};
    m_vaultToolCitations.clear();
    m_reveal.reset();
    m_reveal.setStreamingText(QString());
    setQuery(QString());
    setSearchWasPaused(false);
    setCurrentSources({});
    setLiveContexts({});
    if (presentation)
        appendTurn(userTurn(displayText, m_attachedDocuments));
    const auto isCurrent = [&] { return self && !stop.stop_requested() && m_activeRequestID == requestID; };

    const bool webSearch = (m_webSearchEnabled || webFromAddress) && model.acceptsImages();
    bool imageAttached = false;
    for (const AttachedDocument &document : m_attachedDocuments)
        imageAttached = imageAttached || document.image.has_value();
    TurnScreenSource &screen = *m_env.screen;
    const int score = mathProblemScore(modelText);
    bool earlyMath = score >= 2 || (imageAttached && score > 0);
    if (score >= 2 && !imageAttached)
        screen.beginCapture(true);
    else if (!firstTurn && screen.questionRefersToScreen(modelText))
        screen.beginCapture(false);

    const bool isCompose = TurnPlan::isComposeRequest(modelText);
    TurnContextReads::Plan readPlan;
    readPlan.modelText = modelText;
    readPlan.isCompose = isCompose;
    readPlan.previousUserExcerpt = TurnContextReads::previousUserExcerpt(m_apiMessages, *m_env.memory);
    readPlan.vaultForced = std::exchange(m_forceVaultRecall, false);
    readPlan.vaultRecall = TurnContextReads::vaultRecallRuns(
        *m_env.memory, modelText, readPlan.vaultForced, Settings::shared().value(SettingsKeys::obsidianRecallEnabled));
    readPlan.memoryWaitsForScreen
        = TurnContextReads::memoryWaitsForScreen(*m_env.memory, modelText, isCompose, readPlan.vaultForced);
    QStringList documentIDs = m_conversationDocumentIDs;
    for (const AttachedDocument &document : m_attachedDocuments) {
        if (document.indexed && !documentIDs.contains(document.indexed->id))
            documentIDs.append(document.indexed->id);
        if (document.indexed)
            readPlan.freshDocumentIDs.insert(document.indexed->id);
    }
    readPlan.documentIDs = documentIDs;

    // The three context reads run together as children of the turn and are awaited in order.
    auto reading = TurnContextReads::read(readPlan, &screen, m_env.memory, m_env.documents, &clock, stop);
    const std::shared_ptr<TurnContextReads::Results> reads = co_await reading;
    if (!isCurrent()) {
        if (self)
            endTurnIfCurrent(requestID);
        co_return;
    }
    // The learned answer style, with the reaction this request carries.
    if (m_env.taste) {
        TasteTurnRequest tasteRequest { modelText, std::nullopt, std::nullopt,
            m_loadedSessionID.value_or(m_newSessionID), m_pendingTasteReaction };
        for (auto it = m_apiMessages.crbegin(); it != m_apiMessages.crend(); ++it) {
            if (!tasteRequest.previousAnswer && it->role == u"assistant"_s)
                tasteRequest.previousAnswer = it->content;
            if (!tasteRequest.topicText && it->role == u"user"_s)
                tasteRequest.topicText = m_env.memory->stripInjectedContext(it->content);
        }
        m_pendingTasteReaction.reset();
        const TasteTurnText taste = m_env.taste->turnText(tasteRequest, m_tasteOverride);
        reads->memory.tasteInstructions = taste.text;
        if (taste.announce && m_env.taste->shouldAnnounce() && !m_showsTasteNotice) {
            m_showsTasteNotice = true;
            Q_EMIT showsTasteNoticeChanged();
        }
    }
    // Each mark at the end of its read, in the order the reads are awaited.
    const auto memoryAt = std::max(reads->screenEndedAt, reads->memoryEndedAt);
    m_timing.markTurn(u"screen"_s, reads->screenEndedAt);
    m_timing.markTurn(u"memory+vault"_s, memoryAt);
    m_timing.markTurn(u"documents"_s, std::max(memoryAt, reads->documentsEndedAt));

    const std::optional<CapturedContext> &captured = reads->screen;
    const bool isMath = earlyMath
        || mathProblemSignals(
            modelText, captured ? std::optional(ScreenSample { captured->appName, captured->ocrText }) : std::nullopt);
    const bool longScreen
        = captured && captured->source == CapturedContext::Source::accessibility && captured->ocrText.size() > 1499;
    const TurnPlan plan(modelText, isMath, longScreen);
    if (firstTurn) {
        // Counts and the application's name only: the screen text never reaches the log.
        if (!captured || captured->isBlank())
            qCInfo(lcScreenContext, "No screen context attached to this request (capture returned empty or nil).");
        else
            qCDebug(lcScreenContext, "Screen context attached to request: %lld chars from %s.",
                qlonglong(captured->ocrText.size()), qUtf8Printable(captured->appName));
    }

    const QList<AttachedDocument> attached = m_attachedDocuments;
    setAttachedDocuments({});
    m_conversationDocumentIDs = documentIDs;
    QString attachedText;
    for (const AttachedDocument &document : attached)
        attachedText += screen.documentBlock(document);
    const QString requestPart = truncateToTokenBudget(modelText, 6000);
    QString questionPart;
    std::optional<QString> refreshBlock;
    if (isMath) {
        questionPart = attachedText.isEmpty() ? requestPart : attachedText + u"\n\n"_s + requestPart;
    } else if (firstTurn) {
        questionPart = screen.firstTurnPrompt(modelText, captured, attached);
    } else {
        refreshBlock = screen.screenRefreshBlock(captured, modelText);
        if (refreshBlock)
            questionPart = *refreshBlock + u"\n\n"_s;
        if (!attachedText.isEmpty())
            questionPart += attachedText + u"\n\n"_s;
        questionPart += requestPart;
    }
    QStringList contentParts;
    for (const auto &part : { reads->memory.tasteInstructions, reads->memory.memoryBlock, reads->memory.brainBlock,
             reads->memory.vaultBlock, reads->passages, std::optional(questionPart) }) {
        if (part)
            contentParts.append(*part);
    }
    const QString userContent = contentParts.join(u"\n\n"_s);
    const QString historyText = attachedText.isEmpty() ? requestPart : attachedText + u"\n\n"_s + requestPart;

    const bool refersToScreen = screen.questionRefersToScreen(modelText);
    const bool visionOn = Settings::shared().value(SettingsKeys::screenshotVisionEnabled);
    const bool screenshotWanted = model.acceptsImages() && visionOn && (refersToScreen || isMath) && !imageAttached;
    QList<AnthropicClient::InlineImage> images;
    if (model.acceptsImages()) {
        for (const AttachedDocument &document : attached) {
            if (document.image)
                images.append(*document.image);
        }
    }
    const QList<AnthropicClient::InlineImage> historyImages = images;
    const int attachmentImages = int(images.size());
    const bool screenshotSent = screenshotWanted && captured && captured->screenshot;
    if (screenshotSent) {
        if (plan.screenshot == ScreenshotDetail::layout) {
            auto encoding = TurnContextReads::layoutScreenshot(*captured->screenshot);
            const AnthropicClient::InlineImage scaled = co_await encoding;
            images.append(scaled);
            if (!isCurrent()) {
                if (self)
                    endTurnIfCurrent(requestID);
                co_return;
            }
        } else {
            images.append(*captured->screenshot);
        }
    }

    // Notes, catalogs and the system context.
    PromptAssembly::NoteFacts noteFacts;
    if (skill)
        noteFacts.skillDirective = PromptParts::skillDirective(skill->name, skill->instructions);
    noteFacts.model = model;
    noteFacts.inlineAttachmentImages = attachmentImages;
    noteFacts.attachmentHasImage = imageAttached;
    noteFacts.isMath = isMath;
    noteFacts.questionRefersToScreen = refersToScreen;
    noteFacts.laterTurn = !firstTurn;
    noteFacts.screenRefreshSent = refreshBlock.has_value();
    noteFacts.screenHasText = captured && !captured->isBlank();
    noteFacts.screenRead = !captured                                 ? PromptAssembly::ScreenReadKind::none
        : captured->source == CapturedContext::Source::accessibility ? PromptAssembly::ScreenReadKind::accessibility
                                                                     : PromptAssembly::ScreenReadKind::recognition;
    noteFacts.screenshotSent = screenshotSent;
    noteFacts.webSearch = webSearch;
    noteFacts.screenshotVisionEnabled = visionOn;

    ToolTurnFacts toolFacts;
    toolFacts.query = modelText;
    toolFacts.mentions = mentions;
    toolFacts.model = model;
    toolFacts.isMath = isMath;
    toolFacts.task = plan.task;
    toolFacts.toolsAllowed = supportsClientTools(model) && !isMath;
    toolFacts.googleEligible = supportsImageInput(model);
    toolFacts.memoryTurn = mentions.contains(MentionSources::rawValue(MentionSource::memory))
        || m_env.memory->isBrainRecall(modelText) || m_env.memory->isMemoryRequest(modelText);
    toolFacts.usedThisConversation = m_toolUse;
    toolFacts.documentIDs = documentIDs;
    auto planning = planToolCatalogs(toolFacts, m_env.services);
    const ToolCatalogPlan catalogs = co_await planning;
    if (!isCurrent()) {
        if (self)
            endTurnIfCurrent(requestID);
        co_return;
    }
    QList<std::optional<QString>> systemParts { systemStart };
    systemParts.append(catalogs.systemSections);
    const std::optional<QString> systemContext = PromptParts::joinPromptParts(systemParts);
    QList<std::optional<QString>> noteParts { PromptAssembly::turnNotes(noteFacts) };
    noteParts.append(catalogs.noteParts);
    const std::optional<QString> turnNotes = PromptParts::joinPromptParts(noteParts);
    const bool openAIReasons
        = Settings::shared().value(SettingsKeys::openAIToolReasoning) && model.provider() == AIProvider::openAI;
    const ResolvedEffort effort
        = resolveReasoningEffort(catalogs.specs.has_value(), openAIReasons, m_reasoningChoice, plan);
    m_pendingToolAttribution = catalogs.attribution;

    if (!presentation)
        appendTurn(userTurn(displayText, attached));
    const QList<Message> historyCopy = m_apiMessages;
    m_timing.markTurn(u"prompt built"_s, clock.now());

    Message userMessage = Message::plain(u"user"_s, wrapWithTurnNotes(turnNotes.value_or(QString()), userContent));
    userMessage.images = images;
    QList<Message> planned = TurnHistoryPlan::planned(historyCopy, conversationSessionID(), m_env.summaries);
    planned.append(userMessage);
    const auto toolsText = catalogs.toolsText();
    const auto window = PromptParts::trimToRequestBudget(
        planned, PromptAssembly::overheadEstimate(systemContext, toolsText, int(images.size())));
    QList<Message> requestMessages(window.begin(), window.end());

    QStringList historyTexts;
    for (qsizetype i = 0; i + 1 < requestMessages.size(); ++i) {
        const Message &message = requestMessages.at(i);
        QString text = message.content;
        for (const auto &use : message.toolUses)
            text += use.inputJSON;
        for (const auto &result : message.toolResults)
            text += result.content;
        historyTexts.append(text);
    }
    QList<qsizetype> imageSizes;
    for (const auto &image : images)
        imageSizes.append(image.base64.size());
    const TurnAccounting accounting(
        { { u"system"_s, AnthropicClient::defaultSystemPrompt() }, { u"instructions"_s, systemContext },
            { u"notes"_s, turnNotes }, { u"tools"_s, toolsText }, { u"history"_s, historyTexts.join(u"\n\n"_s) },
            { u"taste"_s, reads->memory.tasteInstructions }, { u"memory"_s, reads->memory.memoryBlock },
            { u"brain"_s, reads->memory.brainBlock }, { u"vault"_s, reads->memory.vaultBlock },
            { u"documents"_s, reads->passages }, { u"turn"_s, questionPart } },
        imageSizes);
    const QJsonObject turnMeta = accounting.logFields(plan, effort.label, m_reasoningChoice, catalogs.attached);
    qCInfo(lcLatency, "Turn plan %s, reasoning %s, catalogs [%s]: %s", qUtf8Printable(rawValue(plan.task)),
        qUtf8Printable(effort.label), qUtf8Printable(catalogs.attached.join(u',')),
        qUtf8Printable(accounting.summaryText()));

    // The stream and tool loop.
    QStringList activityLabels;
    QStringList actionNotes;
    int cycles = 0;
    qsizetype answerLength = 0;
    std::exception_ptr failure;
    while (true) {
        ChatRequest request;
        request.model = m_selectedModel;
        request.system = systemContext;
        request.webSearch = webSearch;
        request.reasoning = effort.effort;
        request.turnMeta = turnMeta;
        request.keyReadAhead = std::exchange(keyReadAhead, nullptr);
        if (cycles < toolCycleLimit) {
            request.messages = requestMessages;
            request.tools = catalogs.specs;
        } else {
            // No tools are offered any more: earlier tool exchanges go as plain text, which every
            // provider accepts without tool definitions.
            request.messages = flattenToolExchanges(requestMessages);
        }
        QString cycleText;
        bool answerCut = false;
        QList<ToolCallRequest> calls;
        QStringList replayItems;
        std::optional<QString> stopReason;
        try {
            auto stream = streamChat(std::move(request), m_env.clients, clock, stop);
            auto it = co_await stream.begin();
            while (it != stream.end()) {
                if (!isCurrent()) {
                    if (self)
                        endTurnIfCurrent(requestID);
                    co_return;
                }
                const AssistantStreamChunk chunk = *it;
                if (const auto *text = chunk.get<AssistantStreamChunk::Text>()) {
                    if (!m_timing.firstTokenAt) {
                        m_timing.firstTokenAt = clock.now();
                        m_timing.logTurnTiming(m_selectedModel.displayName());
                    }
                    const qsizetype room = turnAnswerLengthCap - answerLength;
                    if (text->text.size() > room) {
                        // Keeps what fits, says why it ends, and drops the stream (its transfer
                        // is aborted): the turn ends as an answer.
                        const QString kept = text->text.first(std::max<qsizetype>(room, 0));
                        cycleText += kept;
                        m_reveal.append(kept + turnAnswerCutText);
                        // Shown at once: the paced reveal would take most of an hour to draw it.
                        m_reveal.flush();
                        answerLength = turnAnswerLengthCap;
                        answerCut = true;
                        break;
                    }
                    answerLength += text->text.size();
                    cycleText += text->text;
                    m_reveal.append(text->text);
                } else if (const auto *source = chunk.get<AssistantStreamChunk::Source>()) {
                    const bool known = std::any_of(m_currentSources.cbegin(), m_currentSources.cend(),
                        [&](const WebSource &s) { return s.url == source->source.url; });
                    if (!known) {
                        auto sources = m_currentSources;
                        sources.append(source->source);
                        setCurrentSources(sources);
                    }
                } else if (const auto *started = chunk.get<AssistantStreamChunk::ToolUseStarted>()) {
                    setActiveToolStatus(toolProgressLabel(started->name));
                } else if (const auto *call = chunk.get<AssistantStreamChunk::ToolCall>()) {
                    calls.append(call->request);
                } else if (const auto *reason = chunk.get<AssistantStreamChunk::StopReason>()) {
                    stopReason = reason->reason;
                } else if (const auto *item = chunk.get<AssistantStreamChunk::ReplayItem>()) {
                    replayItems.append(item->json);
                } else if (chunk.kind() == AssistantStreamChunk::Kind::webSearchStarted) {
                    m_reveal.flush();
                    setSearchingWeb(true);
                } else if (chunk.kind() == AssistantStreamChunk::Kind::searchPaused) {
                    setSearchWasPaused(true);
                } else if (chunk.get<AssistantStreamChunk::ToolCallCut>()) {
                    // The announced call is not made: its row ends with the reason.
                    setActiveToolStatus(std::nullopt);
                    activityLabels.append(toolCallCutText);
                }
                co_await ++it;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!isCurrent()) {
            if (self)
                endTurnIfCurrent(requestID);
            co_return;
        }
        if (failure)
            break;
        if (answerCut || stopReason != u"tool_use"_s || calls.isEmpty()) {
            auto draining = m_reveal.awaitDrain();
            co_await draining;
            if (!isCurrent()) {
                if (self)
                    endTurnIfCurrent(requestID);
                co_return;
            }
            break;
        }

        // A tool cycle.
        Message assistant = Message::plain(u"assistant"_s, cycleText);
        for (const ToolCallRequest &call : calls)
            assistant.toolUses.append({ call.id, call.name, call.inputJSON });
        assistant.replayItems = replayItems;
        requestMessages.append(assistant);

        auto running = runToolCalls(calls, catalogs.offeredToolNames, requestID, stop);
        const auto ran = co_await running;
        if (!ran || !isCurrent()) {
            if (self)
                endTurnIfCurrent(requestID);
            co_return;
        }
        const QList<std::optional<DispatchedTool>> &slots = *ran;

        Message results = Message::plain(u"user"_s, QString());
        QList<TurnContext> contexts = m_liveContexts;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const ToolCallRequest &call = calls.at(i);
            const DispatchedTool done
                = slots.at(i).value_or(DispatchedTool { { call.id, u"This tool did not run."_s, true }, std::nullopt });
            if (const auto label = sourceLabel(call.name); label && m_pendingToolAttribution)
                m_pendingToolAttribution->recordRead(*label, !done.result.isError, done.incompleteRead);
            results.toolResults.append(done.result);
            if (done.activity)
                actionNotes.append(*done.activity);
            const QStringList activities = done.activity ? QStringList { *done.activity } : QStringList();
            if (const auto source = TurnContext::sourceForTool(call.name)) {
                TurnContext row;
                row.source = *source;
                if (done.capture) {
                    row.source = done.capture->source;
                    row.items = done.capture->items;
                    row.corrections = done.capture->corrections;
                }
                if (!done.result.isError && (!activities.isEmpty() || !row.items.isEmpty()))
                    contexts = TurnContextLogic::merge(row.source, activities, row.items, row.corrections, contexts);
            } else if (done.fanOutCaptures.isEmpty()) {
                activityLabels.append(activities);
            } else if (!done.result.isError) {
                // A search across sources: its reads become context rows, its line only an action note.
                for (const TurnContext &read : done.fanOutCaptures)
                    contexts
                        = TurnContextLogic::merge(read.source, read.activities, read.items, read.corrections, contexts);
            }
        }
        setLiveContexts(contexts);
        setActiveToolStatus(std::nullopt);
        requestMessages.append(results);
        ++cycles;
        if (!cycleText.isEmpty())
            m_reveal.append(u"\n\n"_s);
    }

    FinishedTurnParts parts;
    parts.activityLabels = activityLabels;
    parts.actionNotes = actionNotes;
    parts.historyCopy = historyCopy;
    parts.historyText = historyText;
    parts.historyImages = historyImages;
    parts.memory = reads->memory;
    parts.failure = failure;
    finishTurn(std::move(parts));
}
