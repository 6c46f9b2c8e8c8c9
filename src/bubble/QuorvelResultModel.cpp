/*
 * Runs one model request at a time and turns its uneven stream into steadily growing text. run()
 * stops older work, checks sign-in and model and starts streamBody(), which passes text pieces
 * through appendChunk() into m_buffer. revealBody() moves them from there to m_text tick by tick
 * and calls the reveal callback. When the stream ends, streamBody() waits for the reveal to drain
 * before it ends the streaming state and calls the completion callback. Requests and reveals each
 * have a generation number, so that a coroutine left over from earlier work can tell that it is
 * out of date.
 */
#include "bubble/QuorvelResultModel.h"

#include "bubble/BubbleLogging.h"
#include "bubble/RevealPacing.h"

#include "account/AuthManager.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "models/ChatEntry.h"
#include "models/ModelRouting.h"
#include "platform/insert/InsertPlatform.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QuorvelResultModel::QuorvelResultModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.isSignedIn) {
        m_services.isSignedIn = [] {
            const AuthManager &auth = AuthManager::shared();
            return auth.isAuthenticated() || !auth.isBackendConfigured();
        };
    }
    if (!m_services.defaultModel)
        m_services.defaultModel = [] { return ::defaultModel(); };
    if (!m_services.stream) {
        Clock *clock = m_services.clock;
        // Captures just the clock pointer, not the model; a null one becomes the system clock at
        // each call.
        m_services.stream = [clock](ChatRequest request, std::stop_token stop) {
            return streamChat(std::move(request), ChatClients::shared(), clock ? *clock : systemClock(), stop);
        };
    }
}

QuorvelResultModel::~QuorvelResultModel()
{
    // Dropped before the members are destroyed, so nothing that runs during teardown can call back
    // through them.
    m_onReveal = {};
    m_onComplete = {};
}

QString QuorvelResultModel::signedOutText()
{
    return u"Sign in to Quorvel to use this."_s;
}

QString QuorvelResultModel::noModelText()
{
    return u"No model is available right now. Add an API key in Settings to use this."_s;
}

Clock &QuorvelResultModel::clock() const
{
    return m_services.clock ? *m_services.clock : systemClock();
}

void QuorvelResultModel::run(const QuorvelBubbleAction &action, const QString &selectionText, RevealCallback onReveal,
    CompleteCallback onComplete)
{
    // Has to come before the new callbacks are stored, because it drops both. It also raises
    // m_requestGeneration, so each run moves that number on by two.
    cancel();
    const quint64 generation = ++m_requestGeneration;
    m_buffer.clear();
    setText(QString());
    setError(std::nullopt);
    setTitle(action.resultTitle());
    setStreaming(true);
    m_onReveal = std::move(onReveal);
    m_onComplete = std::move(onComplete);

    // A refusal is complete before run() returns: the error is set, streaming is off and the
    // completion callback has run. The callback is called through a copy because it may start
    // another run, which replaces the member while it is executing.
    const auto refuse = [this](const QString &message) {
        setError(message);
        setStreaming(false);
        if (m_onComplete) {
            const CompleteCallback done = m_onComplete;
            done();
        }
    };
    if (!m_services.isSignedIn()) {
        qCInfo(lcBubble) << "Answer refused: signed out";
        refuse(signedOutText());
        return;
    }
    const std::optional<AIModel> model = m_services.defaultModel();
    if (!model) {
        qCInfo(lcBubble) << "Answer refused: no model";
        refuse(noModelText());
        return;
    }
    QString prompt = action.prompt(selectionText);
    m_streamTask = TaskHandle::start([this, generation, prompt = std::move(prompt), model = *model](
                                         std::stop_token stop) { return streamBody(generation, prompt, model, stop); });
}

QCoro::Task<void> QuorvelResultModel::streamBody(quint64 generation, QString prompt, AIModel model, std::stop_token stop)
{
    QPointer<QuorvelResultModel> self(this);
    // Tested after a suspension, during which the model may have been destroyed or a newer run
    // started. `self` comes first because the generation is read from the model.
    const auto current = [&] { return self && m_requestGeneration == generation && !stop.stop_requested(); };
    ChatRequest request;
    AnthropicClient::Message message;
    message.role = u"user"_s;
    message.content = std::move(prompt);
    request.messages = { message };
    request.model = model;
    std::optional<QString> failure;
    int chunks = 0;
    try {
        auto stream = m_services.stream(std::move(request), stop);
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            if (!current())
                co_return;
            // Chunks of other kinds are passed over and do not count.
            if (const auto *piece = (*it).get<AssistantStreamChunk::Text>()) {
                ++chunks;
                appendChunk(piece->text);
            }
            co_await ++it;
        }
    } catch (const CancelledError &) {
        // Cancellation is no failure: it sets no error and does not call the completion callback.
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!current())
        co_return;
    if (failure) {
        qCInfo(lcBubble) << "Answer failed after" << chunks << "chunks";
        // Text already revealed stays and the waiting rest is dropped. This also clears
        // m_revealRunning, so the wait for the reveal below is skipped.
        stopReveal();
        setError(*failure);
    }
    // Finish: the reveal drains in larger steps and ends on its first empty tick.
    m_revealTransportFinished = true;
    if (m_revealRunning)
        co_await m_revealTask.join();
    if (!self)
        co_return;
    m_revealTransportFinished = false;
    // The model may have been cancelled or run again during the wait, so this is tested once more
    // before the end is reported.
    if (m_requestGeneration != generation || stop.stop_requested())
        co_return;
    qCInfo(lcBubble) << "Answer complete:" << m_text.size() << "units" << (failure ? "after an error" : "");
    setStreaming(false);
    // Called after a failed stream too; hasError() tells the two ends apart.
    if (m_onComplete) {
        const CompleteCallback done = m_onComplete;
        done();
    }
}

void QuorvelResultModel::appendChunk(const QString &chunk)
{
    m_buffer += chunk;
    // One running reveal serves all chunks that arrive meanwhile. If it ended because the stream
    // paused, the next chunk starts a new one with a new generation.
    if (m_revealRunning)
        return;
    const quint64 generation = ++m_revealGeneration;
    m_revealRunning = true;
    m_revealTask = TaskHandle::start([this, generation](std::stop_token stop) { return revealBody(generation, stop); });
}

QCoro::Task<void> QuorvelResultModel::revealBody(quint64 generation, std::stop_token stop)
{
    QPointer<QuorvelResultModel> self(this);
    Clock &clk = clock();
    auto deadline = clk.now() + RevealPacing::firstDelay;
    int emptyTicks = 0;
    try {
        while (true) {
            co_await clk.sleep(deadline - clk.now(), stop);
            if (!self || stop.stop_requested())
                break;
            const auto tickStart = clk.now();
            if (!m_buffer.isEmpty()) {
                // Counted and cut in graphemes, so an emoji or letter made of several code points
                // is not shown in parts. The removal below needs the piece's UTF-16 length
                // instead, while m_textCharacters adds up graphemes.
                const int waiting = int(BubbleText::graphemeCount(m_buffer));
                const int n = RevealPacing::revealStep(waiting, m_revealTransportFinished);
                const QString piece = BubbleText::firstGraphemes(m_buffer, n);
                m_buffer.remove(0, piece.size());
                m_textCharacters += n;
                setText(m_text + piece);
                if (m_onReveal) {
                    // Called through a copy because the callback may replace itself with
                    // setOnReveal(). It may also destroy the model, hence the test of `self` right
                    // after it.
                    const RevealCallback reveal = m_onReveal;
                    reveal(m_text);
                    if (!self)
                        co_return;
                }
                emptyTicks = 0;
            } else {
                // Once the stream has ended, the first empty tick ends the loop and lets
                // streamBody() go on. While it still runs, two empty ticks in a row are allowed
                // and the third ends the reveal.
                if (m_revealTransportFinished)
                    break;
                if (++emptyTicks > RevealPacing::maxEmptyTicks)
                    break;
            }
            const auto step = RevealPacing::interval(int(m_textCharacters));
            // Counted from the start of the tick, so the time spent revealing does not slow the
            // pace. A tick that overran is not made up for: begun at 100 ms with a 16 ms step and
            // done at 120, it puts the next at 136, not at 116.
            deadline = tickStart + step;
            if (deadline <= clk.now())
                deadline = clk.now() + step;
            if (stop.stop_requested())
                break;
        }
    } catch (const CancelledError &) {
    }
    // A stopped reveal may resume after a newer one has started. If it cleared the flag then,
    // appendChunk() would start a second loop on the same buffer.
    if (self && m_revealGeneration == generation)
        m_revealRunning = false;
}

void QuorvelResultModel::stopReveal()
{
    ++m_revealGeneration;
    m_revealTransportFinished = false;
    m_revealTask.cancel();
    m_revealTask = TaskHandle();
    m_revealRunning = false;
    m_buffer.clear();
}

void QuorvelResultModel::cancel()
{
    ++m_requestGeneration;
    m_streamTask.cancel();
    m_streamTask = TaskHandle();
    stopReveal();
    m_copyResetTask.cancel();
    m_copyResetTask = TaskHandle();
    setJustCopied(false);
    m_onReveal = {};
    m_onComplete = {};
    // Comes last, so a slot on isStreamingChanged finds the tasks stopped and the callbacks gone.
    setStreaming(false);
}

void QuorvelResultModel::copy(bool flash)
{
    copyText(m_text, flash);
}

void QuorvelResultModel::copyText(const QString &text, bool flash)
{
    const QString trimmed = text.trimmed();
    // An answer of nothing but white space leaves the clipboard and the flag as they are.
    if (trimmed.isEmpty())
        return;
    if (m_services.pasteboard)
        m_services.pasteboard->writeText(trimmed, false);
    if (!flash)
        return;
    setJustCopied(true);
    // A second copy starts the time again: copies at 0 and 1 s clear the flag at 2.6 s.
    m_copyResetTask.cancel();
    m_copyResetTask = TaskHandle::start([this](std::stop_token stop) -> QCoro::Task<void> {
        QPointer<QuorvelResultModel> self(this);
        co_await clock().sleep(1600ms, stop);
        if (self && !stop.stop_requested())
            setJustCopied(false);
    });
}

void QuorvelResultModel::setErrorMessage(const QString &message)
{
    setError(message);
}

void QuorvelResultModel::setText(const QString &text)
{
    // Done before the comparison, so the count behind the tick interval returns to zero even when
    // the text was already empty.
    if (text.isEmpty())
        m_textCharacters = 0;
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void QuorvelResultModel::setStreaming(bool on)
{
    if (m_isStreaming == on)
        return;
    m_isStreaming = on;
    Q_EMIT isStreamingChanged();
}

void QuorvelResultModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void QuorvelResultModel::setJustCopied(bool on)
{
    if (m_justCopied == on)
        return;
    m_justCopied = on;
    Q_EMIT justCopiedChanged();
}

void QuorvelResultModel::setError(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}
