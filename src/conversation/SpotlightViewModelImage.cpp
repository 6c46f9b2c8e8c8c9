// An image request: the picture drawn from the masked prompt becomes the answer.
#include "conversation/SpotlightViewModel.h"

#include "models/ImageGeneration.h"
#include "models/RequestErrorText.h"

#include "base/async/Clock.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

QCoro::Task<void> SpotlightViewModel::runImageTurn(
    std::stop_token stop, ImageProvider provider, QString modelText, QString displayText)
{
    QPointer<SpotlightViewModel> self(this);
    Clock &clock = *m_env.clock;
    const std::optional<QUuid> requestID = QUuid::createUuid();
    m_activeRequestID = requestID;
    setStreaming(true);
    setGeneratingImage(true);
    m_query.clear();
    Q_EMIT queryChanged();
    appendTurn(ConversationTurn::user(displayText));
    const auto started = clock.now();
    ConversationTurn answer;
    answer.role = ConversationTurn::Role::assistant;
    try {
        auto drawing = m_env.images->generate(modelText, provider);
        QByteArray png = co_await drawing;
        if (!self || stop.stop_requested() || m_activeRequestID != requestID)
            co_return;
        answer.content = u"Here's the image you asked for."_s;
        answer.generatedImage = GeneratedImage { QUuid::createUuid(), png, modelText };
        answer.modelName = provider == ImageProvider::gemini ? u"gemini"_s : u"gpt-image-1"_s;
    } catch (const std::exception &error) {
        if (!self || stop.stop_requested() || m_activeRequestID != requestID)
            co_return;
        answer.content = u"**Error:** "_s + errorMessageFromDescription(error);
    }
    answer.thinkingSeconds = TurnTiming::seconds(started, clock.now());
    auto messages = m_apiMessages;
    messages.append(Message::plain(u"user"_s, modelText));
    messages.append(Message::plain(u"assistant"_s,
        answer.generatedImage ? answer.content + u"\n\n[Generated image: "_s + modelText + u"]"_s : answer.content));
    appendTurn(answer);
    setApiMessages(messages);
    setGeneratingImage(false);
    endTurnIfCurrent(requestID);
    co_return;
}
