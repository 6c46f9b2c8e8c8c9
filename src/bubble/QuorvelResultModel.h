// The answer of one bubble action: sent, streamed, revealed at a steady pace and copied.
#pragma once

#include "bubble/BubbleAction.h"

#include "base/async/TaskHandle.h"
#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"

#include <QCoroAsyncGenerator>
#include <QObject>

#include <functional>
#include <optional>

class Clock;
class Pasteboard;

/// @brief Runs the model's answer for one bubble action at a time and publishes it for the card.
///
/// A new run cancels the previous one; a generation number makes every late chunk, end, error or
/// reveal step of an older run change nothing. Main thread.
class QuorvelResultModel : public QObject {
    Q_OBJECT
    /// The answer revealed so far.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    /// From the start of a run until its answer is complete, failed or cancelled.
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    /// Why the run failed; empty while there is no error.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    /// The action's card title; empty before the first run.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    /// True for 1.6 s after a copy with the flash.
    Q_PROPERTY(bool justCopied READ justCopied NOTIFY justCopiedChanged)

public:
    using StreamFactory
        = std::function<QCoro::AsyncGenerator<AssistantStreamChunk>(ChatRequest request, std::stop_token stop)>;

    struct Services {
        /// Whether requests may be made (signed in, or no account backend); unset: AuthManager.
        std::function<bool()> isSignedIn;
        /// The model to ask; unset: the routing layer's default model.
        std::function<std::optional<AIModel>()> defaultModel;
        /// The reply stream; unset: the chat entry.
        StreamFactory stream;
        /// Where copies go; none: copies do nothing.
        Pasteboard *pasteboard = nullptr;
        /// Reveal ticks and the copy flag; none: the system clock.
        Clock *clock = nullptr;
    };

    explicit QuorvelResultModel(Services services, QObject *parent = nullptr);
    ~QuorvelResultModel() override;

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool isStreaming() const { return m_isStreaming; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    [[nodiscard]] bool hasError() const { return m_errorMessage.has_value(); }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] bool justCopied() const { return m_justCopied; }

    using RevealCallback = std::function<void(const QString &revealed)>;
    using CompleteCallback = std::function<void()>;

    /// Starts a new answer; the callbacks replace earlier ones. Returns at once.
    void run(const QuorvelBubbleAction &action, const QString &selectionText, RevealCallback onReveal = {},
        CompleteCallback onComplete = {});
    /// Stops everything; text, title and error stay, the callbacks are dropped uncalled.
    void cancel();
    /// Puts the trimmed answer on the clipboard; `flash` also sets justCopied for 1.6 s.
    Q_INVOKABLE void copy(bool flash);
    /// Puts `text` (trimmed) on the clipboard the same way: the card's selected part of the answer.
    void copyText(const QString &text, bool flash);

    /// Replaces the reveal callback (the in-place path hands the stream over to the card).
    void setOnReveal(RevealCallback onReveal) { m_onReveal = std::move(onReveal); }
    void setOnComplete(CompleteCallback onComplete) { m_onComplete = std::move(onComplete); }
    /// Sets the error the card shows (an in-place write that had to give up).
    void setErrorMessage(const QString &message);

    [[nodiscard]] static QString signedOutText();
    [[nodiscard]] static QString noModelText();

Q_SIGNALS:
    void textChanged();
    void isStreamingChanged();
    void errorMessageChanged();
    void titleChanged();
    void justCopiedChanged();

private:
    QCoro::Task<void> streamBody(quint64 generation, QString prompt, AIModel model, std::stop_token stop);
    QCoro::Task<void> revealBody(quint64 generation, std::stop_token stop);
    void appendChunk(const QString &chunk);
    void stopReveal();
    void setText(const QString &text);
    void setStreaming(bool on);
    void setTitle(const QString &title);
    void setJustCopied(bool on);
    void setError(std::optional<QString> message);
    [[nodiscard]] Clock &clock() const;

    Services m_services;
    QString m_text;
    qsizetype m_textCharacters = 0;
    bool m_isStreaming = false;
    std::optional<QString> m_errorMessage;
    QString m_title;
    bool m_justCopied = false;

    TaskHandle m_copyResetTask;
    QString m_buffer;
    TaskHandle m_streamTask;
    quint64 m_requestGeneration = 0;
    TaskHandle m_revealTask;
    bool m_revealRunning = false;
    quint64 m_revealGeneration = 0;
    bool m_revealTransportFinished = false;
    RevealCallback m_onReveal;
    CompleteCallback m_onComplete;
};
