// An image request: the picture drawn from the masked prompt becomes the answer.
#include "conversation/SpotlightViewModel.h"

#include "models/ImageGeneration.h"
#include "models/RequestErrorText.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

void SpotlightViewModel::activateChatMode()
{
    if (m_isInChatMode)
        return;
    setInChatMode(true);
    // Posted from the event loop, after this turn start has run.
    QMetaObject::invokeMethod(
        &EventBus::shared(), [] { EventBus::shared().post(EventNames::chatModeActivated); }, Qt::QueuedConnection);
}

QCoro::Task<void> SpotlightViewModel::runImageTurn(
    std::stop_token stop, ImageProvider provider, QString modelText, QString displayText)
{
    QPointer<SpotlightViewModel> self(this);
    Clock &clock = *m_env.clock;
    const std::optional<QUuid> requestID = QUuid::createUuid();
    m_activeRequestID = requestID;
    // A picture asked for after an earlier turn continues the conversation in the chat layout.
    if (!m_turns.isEmpty())
        activateChatMode();
    setStreaming(true);
    setGeneratingImage(true);
    m_query.clear();
    Q_EMIT queryChanged();
    appendTurn(ConversationTurn::user(displayText));
    const auto started = clock.now();
    const QList<Message> kept = m_apiMessages;
    ConversationTurn answer;
    answer.role = ConversationTurn::Role::assistant;
    answer.modelName = provider == ImageProvider::gemini ? u"gemini-2.5-flash-image"_s : u"gpt-image-1"_s;
    try {
        auto drawing = m_env.images->generate(modelText, provider);
        QByteArray png = co_await drawing;
        if (!self || stop.stop_requested() || m_activeRequestID != requestID)
            co_return;
        answer.content = u"Here's the image you asked for."_s;
        answer.generatedImage = GeneratedImage { QUuid::createUuid(), png, displayText };
        answer.thinkingSeconds = TurnTiming::seconds(started, clock.now());
        appendTurn(answer);
        // The picture itself never enters the model-facing history; the request as the user saw it does.
        QList<Message> messages = kept;
        messages.append(Message::plain(u"user"_s, displayText));
        Message said = Message::plain(
            u"assistant"_s, answer.content + u" [Generated an image for: "_s + displayText + u"]"_s);
        said.display = std::make_shared<const StoredTurnDisplay>(answer.storedDisplay());
        messages.append(said);
        setApiMessages(messages);
    } catch (const std::exception &error) {
        if (!self || stop.stop_requested() || m_activeRequestID != requestID)
            co_return;
        answer.content = u"**Couldn't create the image.** "_s + errorMessageFromDescription(error);
        appendTurn(answer);
    }
    setGeneratingImage(false);
    endTurnIfCurrent(requestID);
    co_return;
}
