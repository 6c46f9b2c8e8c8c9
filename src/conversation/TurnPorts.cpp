#include "conversation/TurnPorts.h"

#include <QtCore/QRegularExpression>

#include <stdexcept>

using namespace Qt::StringLiterals;

TurnScreenSource::~TurnScreenSource() = default;
void TurnScreenSource::beginCapture(bool) { }
void TurnScreenSource::cancelCapture() { }

QCoro::Task<std::optional<CapturedContext>> TurnScreenSource::awaitCapture(std::stop_token)
{
    co_return std::nullopt;
}

bool TurnScreenSource::questionRefersToScreen(const QString &) const
{
    return false;
}

QString TurnScreenSource::firstTurnPrompt(
    const QString &question, const std::optional<CapturedContext> &, const QList<AttachedDocument> &) const
{
    return question;
}

std::optional<QString> TurnScreenSource::screenRefreshBlock(
    const std::optional<CapturedContext> &, const QString &) const
{
    return std::nullopt;
}

QString TurnScreenSource::documentBlock(const AttachedDocument &) const
{
    return {};
}

std::optional<QString> TurnScreenSource::lastTargetAppName() const
{
    return std::nullopt;
}

bool TurnScreenSource::screenCaptureGranted() const
{
    return false;
}

QCoro::Task<QList<ContextEngine::CapturableItem>> TurnScreenSource::listCapturableItems()
{
    co_return QList<ContextEngine::CapturableItem> {};
}

QCoro::Task<std::optional<CapturedContext>> TurnScreenSource::capture(ContextEngine::CapturableItem)
{
    co_return std::nullopt;
}

TurnDictationSource::~TurnDictationSource() = default;

bool TurnDictationSource::isRecording() const
{
    return false;
}

bool TurnDictationSource::isTranscribing() const
{
    return false;
}

TurnMemorySource::~TurnMemorySource() = default;

QCoro::Task<MemoryTurnRead> TurnMemorySource::read(MemoryRecallRequest, std::stop_token)
{
    co_return MemoryTurnRead {};
}

QStringList TurnMemorySource::queryTerms(const QString &text) const
{
    static const QRegularExpression separators(u"[^\\p{L}\\p{N}']+"_s);
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

QStringList TurnMemorySource::significantTerms(const QStringList &terms, bool) const
{
    return terms;
}

QStringList TurnMemorySource::vaultQueryTerms(const QString &text) const
{
    return queryTerms(text);
}

bool TurnMemorySource::vaultIsConnected() const
{
    return false;
}

bool TurnMemorySource::isMemoryRequest(const QString &) const
{
    return false;
}

bool TurnMemorySource::isBrainRecall(const QString &) const
{
    return false;
}

QString TurnMemorySource::stripInjectedContext(const QString &content) const
{
    return content;
}

TurnDocumentSource::~TurnDocumentSource() = default;

QCoro::Task<std::optional<QString>> TurnDocumentSource::passages(QString, QStringList, QSet<QString>, std::stop_token)
{
    co_return std::nullopt;
}

TurnToolDispatcher::~TurnToolDispatcher() = default;

QCoro::Task<DispatchedTool> TurnToolDispatcher::dispatch(ToolCallRequest call, ToolCallScope &)
{
    co_return unknownTool(call);
}

DispatchedTool TurnToolDispatcher::unknownTool(const ToolCallRequest &call)
{
    return { { call.id, u"Unknown tool '"_s + call.name + u"'."_s, true }, std::nullopt };
}

TurnImageGenerator::~TurnImageGenerator() = default;

QCoro::Task<QByteArray> TurnImageGenerator::generate(QString maskedPrompt, ImageProvider provider)
{
    if (provider == ImageProvider::gemini)
        co_return co_await generateImageWithGemini(std::move(maskedPrompt));
    co_return co_await generateImageWithOpenAI(std::move(maskedPrompt), u"1024x1024"_s);
}

TurnScreenSource &noScreenSource()
{
    static TurnScreenSource source;
    return source;
}

TurnMemorySource &noMemorySource()
{
    static TurnMemorySource source;
    return source;
}

TurnDocumentSource &noDocumentSource()
{
    static TurnDocumentSource source;
    return source;
}

TurnToolDispatcher &unknownToolDispatcher()
{
    static TurnToolDispatcher dispatcher;
    return dispatcher;
}

TurnImageGenerator &defaultImageGenerator()
{
    static TurnImageGenerator generator;
    return generator;
}

TurnSkillSource::~TurnSkillSource() = default;

std::optional<InvokedSkill> TurnSkillSource::skillInvoked(const QString &) const
{
    return std::nullopt;
}

TurnProjectSource::~TurnProjectSource() = default;

std::optional<QUuid> TurnProjectSource::activeProjectID() const
{
    return std::nullopt;
}

std::optional<QString> TurnProjectSource::projectPromptBlock(const std::optional<QUuid> &) const
{
    return std::nullopt;
}

void TurnProjectSource::conversationResumed(const QUuid &) {}

TurnSkillSource &noSkillSource()
{
    static TurnSkillSource source;
    return source;
}

TurnProjectSource &noProjectSource()
{
    static TurnProjectSource source;
    return source;
}

TurnEmailSender::~TurnEmailSender() = default;

QCoro::Task<QString> TurnEmailSender::send(EmailDraft)
{
    throw std::runtime_error("Connect your Google account in Settings to send e-mail from Quorvel.");
    co_return QString();
}

QCoro::Task<GeneratedEmail> TurnEmailSender::draft(EmailDraft, std::optional<QString>)
{
    throw std::runtime_error("Writing the email isn't available right now.");
    co_return GeneratedEmail {};
}

TurnEmailSender &noEmailSender()
{
    static TurnEmailSender sender;
    return sender;
}

TurnDictationSource &noDictationSource()
{
    static TurnDictationSource dictation;
    return dictation;
}
