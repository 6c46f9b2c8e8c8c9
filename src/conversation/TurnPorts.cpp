#include "conversation/TurnPorts.h"

using namespace Qt::StringLiterals;

TurnScreenSource::~TurnScreenSource() = default;
void TurnScreenSource::beginCapture(bool) { }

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

TurnMemorySource::~TurnMemorySource() = default;

QCoro::Task<MemoryTurnRead> TurnMemorySource::read(QString, std::stop_token)
{
    co_return MemoryTurnRead {};
}

TurnDocumentSource::~TurnDocumentSource() = default;

QCoro::Task<std::optional<QString>> TurnDocumentSource::passages(QString, QStringList, std::stop_token)
{
    co_return std::nullopt;
}

TurnToolDispatcher::~TurnToolDispatcher() = default;

QCoro::Task<DispatchedTool> TurnToolDispatcher::dispatch(ToolCallRequest call)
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
