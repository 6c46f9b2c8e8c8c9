// The long-document tools of a turn and the per-message passage read, over the shared library.
#pragma once

#include "context/documents/DocumentToolLogic.h"

#include "conversation/TurnPorts.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"

class DocumentLibrary;
class ToolDispatcher;

/// @brief The "documents" catalog (priority 3) while the conversation has long documents.
class DocumentToolService : public TurnToolService {
public:
    [[nodiscard]] std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
};

/// @brief Runs search_document and read_document_pages off the main thread. Main thread.
class DocumentToolExecutor : public ToolExecutor {
public:
    explicit DocumentToolExecutor(DocumentLibrary &library);

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

    /// Decodes the input and asks the library, on a worker thread.
    static QCoro::Task<DocumentToolLogic::Answer> runDocumentTool(
        DocumentLibrary &library, QString inputJSON, DocumentToolLogic::Tool kind, QStringList documentIDs);

private:
    DocumentLibrary &m_library;
};

/// @brief The excerpts of each message, read from the library on a worker thread.
class LibraryDocumentSource : public TurnDocumentSource {
public:
    explicit LibraryDocumentSource(DocumentLibrary &library);
    QCoro::Task<std::optional<QString>> passages(
        QString question, QStringList documentIDs, QSet<QString> freshDocumentIDs, std::stop_token stop) override;

    /// Over DocumentLibrary::shared().
    [[nodiscard]] static LibraryDocumentSource &shared();

private:
    DocumentLibrary &m_library;
};

namespace DocumentTools {
/// Registers the document executor (dispatch order 5) and the documents catalog.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);
} // namespace DocumentTools
