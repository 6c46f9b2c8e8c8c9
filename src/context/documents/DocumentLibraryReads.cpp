// The reads of the library's documents for a turn: the excerpts of each message and the two tools.
#include "context/documents/DocumentLibrary.h"

#include "account/PrivacyRedactor.h"

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

using IndexList = QList<std::shared_ptr<const DocumentIndex>>;

// Ids without an index are skipped and the rest keep their order, so the result can be shorter
// than `ids`. Each id missing from the cache costs a file read and an index build here.
IndexList presentIndexes(DocumentLibrary &library, const QStringList &ids)
{
    IndexList found;
    for (const QString &id : ids) {
        if (auto index = library.index(id))
            found.append(std::move(index));
    }
    return found;
}

DocumentToolLogic::Answer toolError(const QString &text)
{
    return { text, true };
}

} // namespace

// Gathers candidates from each document, selects among them, adds outlines and openings for the
// fresh documents, and has the block composed from all three.
std::optional<QString> DocumentLibrary::passagesBlock(
    const QString &query, const QStringList &documentIDs, const QSet<QString> &freshDocumentIDs)
{
    const IndexList indexes = presentIndexes(*this, documentIDs);
    if (indexes.isEmpty())
        return std::nullopt;
    const QStringList terms = DocumentSearchLogic::queryTerms(query);
    QList<DocumentSearchLogic::Candidate> candidates;
    // The candidates of all documents go into one list before the selection, so they compete with
    // each other and its limits hold for the message as a whole, not for each document.
    for (const auto &index : indexes)
        candidates.append(index->candidates(query, DocumentToolLogic::candidatesAsked));
    const QList<DocumentSearchLogic::Candidate> selected = DocumentSearchLogic::select(candidates, terms);

    QList<DocumentSearchLogic::DocumentInfo> documents;
    QHash<QString, DocumentSearchLogic::Extras> extras;
    for (const auto &index : indexes) {
        const DocumentSearchLogic::DocumentInfo &info = index->info();
        // Every present document is listed, while only the fresh ones get an entry in `extras`.
        documents.append(info);
        if (!freshDocumentIDs.contains(info.id))
            continue;
        DocumentSearchLogic::Extras extra;
        extra.outline = index->outline();
        // Tested against the selected passages, not the raw candidates: a fresh document whose
        // candidates were all dropped still shows its opening.
        const bool matched = std::any_of(selected.cbegin(), selected.cend(),
            [&](const DocumentSearchLogic::Candidate &candidate) { return candidate.documentID == info.id; });
        if (!matched)
            extra.opening = DocumentSearchLogic::openingChunks(index->chunks());
        extras.insert(info.id, extra);
    }
    const std::optional<QString> block = DocumentSearchLogic::excerptBlock(selected, documents, extras);
    if (!block)
        return std::nullopt;
    // Redacting the finished block covers everything composed into it, not just the passages.
    return PrivacyRedactor::redact(*block);
}

// Both tools follow the same steps: load the indexes, parse the arguments, resolve the document
// name, then answer from that one index. Each failure on the way becomes an error answer.
DocumentToolLogic::Answer DocumentLibrary::runTool(
    DocumentToolLogic::Tool tool, const QJsonObject &input, const QStringList &documentIDs)
{
    const IndexList indexes = presentIndexes(*this, documentIDs);
    // Refuses only when ids were given and none of them could be loaded. An empty id list goes on,
    // and the name resolution below decides what to answer.
    if (!documentIDs.isEmpty() && indexes.isEmpty())
        return toolError(u"The attached document is no longer stored on this computer. Ask the user to attach it "
                         "again."_s);
    QList<DocumentSearchLogic::DocumentInfo> documents;
    for (const auto &index : indexes)
        documents.append(index->info());
    // The index of the document the arguments name, or the answer that refuses them.
    using Found = std::variant<std::shared_ptr<const DocumentIndex>, DocumentToolLogic::Answer>;
    // Names are resolved against the loaded documents only, and the resulting id is then matched
    // back to its index. Callers must check for the Answer alternative before taking the index.
    auto documentNamed = [&](const std::optional<QString> &name) -> Found {
        const auto resolved = DocumentToolLogic::resolve(name, documents);
        if (const auto *refused = std::get_if<DocumentToolLogic::ResolveError>(&resolved))
            return toolError(refused->text());
        const QString &id = std::get<DocumentSearchLogic::DocumentInfo>(resolved).id;
        for (const auto &index : indexes) {
            if (index->info().id == id)
                return index;
        }
        return toolError(u"Document unavailable."_s);
    };

    if (tool == DocumentToolLogic::Tool::read) {
        const std::optional<DocumentToolLogic::ReadArguments> arguments = DocumentToolLogic::readArguments(input);
        if (!arguments)
            return toolError(u"read_document_pages needs `from_page` (1 or more)."_s);
        const Found found = documentNamed(arguments->document);
        if (const auto *refusal = std::get_if<DocumentToolLogic::Answer>(&found))
            return *refusal;
        const auto &index = std::get<std::shared_ptr<const DocumentIndex>>(found);
        DocumentToolLogic::Answer answer
            = DocumentToolLogic::pagesText(index->pages(), arguments->firstPage, arguments->lastPage, index->info());
        // Only page text is redacted; an error answer is passed on as it is.
        if (!answer.isError)
            answer.text = PrivacyRedactor::redact(answer.text);
        return answer;
    }

    const std::optional<DocumentToolLogic::SearchArguments> arguments = DocumentToolLogic::searchArguments(input);
    if (!arguments)
        return toolError(u"search_document needs a non-empty `query`."_s);
    const Found found = documentNamed(arguments->document);
    if (const auto *refusal = std::get_if<DocumentToolLogic::Answer>(&found))
        return *refusal;
    const auto &index = std::get<std::shared_ptr<const DocumentIndex>>(found);
    QList<DocumentSearchLogic::Candidate> kept;
    for (const auto &candidate : index->candidates(arguments->query, DocumentToolLogic::candidatesAsked)) {
        // A passage stays if it shares words with the query or its meaning stands out enough. With
        // lexical 0, a standout of 1.9 is dropped and 2.0 is kept; with lexical 0.1 it stays even
        // without a standout. The stricter selection used for message excerpts isn't applied here.
        if (candidate.lexical > 0
            || (candidate.standout && *candidate.standout >= DocumentSearchLogic::standoutAdmission))
            kept.append(candidate);
    }
    // Best first; equal scores keep the order the index gave them. Lexical 1.0 with standout 2.0
    // scores 3.4 and goes ahead of lexical 3.0 without a standout.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
        return DocumentSearchLogic::score(a) > DocumentSearchLogic::score(b);
    });
    // Finding nothing is not an error: an empty `kept` still goes through searchResultText and is
    // returned as a normal answer.
    return { PrivacyRedactor::redact(DocumentToolLogic::searchResultText(kept, arguments->query, index->info())),
        false };
}
