/*
 * Connects the document tools and the passage lookup to a conversation turn, leaving the work to
 * the document library on worker threads. The service offers the tool specs only when the
 * conversation has documents; the executor then runs a call by parsing its JSON on a worker,
 * asking the library and wrapping the answer for the dispatcher. Executor and passage source hold
 * references to the library, which must outlive them and their running work.
 */
#include "context/documents/DocumentTools.h"

#include "context/documents/DocumentLibrary.h"

#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

std::optional<ClientToolBudget::Catalog> DocumentToolService::catalog(const ToolTurnFacts &facts)
{
    if (facts.documentIDs.isEmpty())
        return std::nullopt;
    return ClientToolBudget::Catalog { u"documents"_s, 3, DocumentToolLogic::toolSpecs() };
}

DocumentToolExecutor::DocumentToolExecutor(DocumentLibrary &library)
    : m_library(library)
{
}

QStringList DocumentToolExecutor::toolNames() const
{
    return { u"search_document"_s, u"read_document_pages"_s };
}

QCoro::Task<DocumentToolLogic::Answer> DocumentToolExecutor::runDocumentTool(
    DocumentLibrary &library, QString inputJSON, DocumentToolLogic::Tool kind, QStringList documentIDs)
{
    // The strings and ids are copied into the lambda, but the library is captured by reference and
    // must live until the work ends. Input that does not parse becomes an error answer for the
    // model.
    auto work = QtConcurrent::run([&library, inputJSON, kind, documentIDs]() -> DocumentToolLogic::Answer {
        const std::optional<ToolInput> input = ToolInput::parse(inputJSON);
        if (!input)
            return { ToolInput::invalidInputText, true };
        return library.runTool(kind, input->object(), documentIDs);
    });
    co_return co_await work;
}

QCoro::Task<DispatchedTool> DocumentToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    // Index 0 means search and any other value means reading pages.
    const DocumentToolLogic::Tool kind
        = toolIndex(call.name) == 0 ? DocumentToolLogic::Tool::search : DocumentToolLogic::Tool::read;
    scope.showProgress(kind == DocumentToolLogic::Tool::search ? u"Searching the document…"_s : u"Reading pages…"_s);
    // Taken from the scope before the worker starts, so the worker gets its own list and does not
    // touch the scope.
    const QStringList documentIDs = scope.conversationDocumentIDs();
    auto running = runDocumentTool(m_library, call.inputJSON, kind, documentIDs);
    const DocumentToolLogic::Answer answer = co_await running;
    DispatchedTool dispatched;
    dispatched.result = { call.id, answer.text, answer.isError };
    if (!answer.isError)
        dispatched.activity
            = kind == DocumentToolLogic::Tool::search ? u"Searched the document"_s : u"Read document pages"_s;
    co_return dispatched;
}

LibraryDocumentSource::LibraryDocumentSource(DocumentLibrary &library)
    : m_library(library)
{
}

LibraryDocumentSource &LibraryDocumentSource::shared()
{
    static LibraryDocumentSource source(DocumentLibrary::shared());
    return source;
}

QCoro::Task<std::optional<QString>> LibraryDocumentSource::passages(
    QString question, QStringList documentIDs, QSet<QString> freshDocumentIDs, std::stop_token stop)
{
    // A stop request counts only up to this point; once the worker has started, the read runs to
    // its end.
    if (documentIDs.isEmpty() || stop.stop_requested())
        co_return std::nullopt;
    DocumentLibrary *library = &m_library;
    auto work = QtConcurrent::run([library, question, documentIDs, freshDocumentIDs] {
        return library->passagesBlock(question, documentIDs, freshDocumentIDs);
    });
    co_return co_await work;
}

namespace DocumentTools {

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // Static because the turn services keep its address after this function returns.
    static DocumentToolService service;
    dispatcher.add(ToolOrder::documents, std::make_unique<DocumentToolExecutor>(DocumentLibrary::shared()));
    services.services.append(&service);
}

} // namespace DocumentTools
