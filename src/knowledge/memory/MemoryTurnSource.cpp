/*
 * Gathers what stored knowledge adds to a turn, in three dependent steps. One recall query is
 * built from the message and page title; the second brain reads first, the memory store next and
 * the vault last. Each step hands on what it has used, so that the next can take it into account.
 * The remaining methods forward to the spelling and memory rules or to the ports.
 */
#include "knowledge/memory/MemoryTurnSource.h"

#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryRecordLogic.h"
#include "knowledge/memory/MemoryRetrievalLogic.h"
#include "knowledge/spelling/QuerySpelling.h"

MemoryTurnSource::MemoryTurnSource(CloudKitManager &store, MemoryTurnPorts ports)
    : m_store(&store)
    , m_ports(std::move(ports))
{
}

QCoro::Task<MemoryTurnRead> MemoryTurnSource::read(MemoryRecallRequest request, std::stop_token stop)
{
    MemoryTurnRead answer;
    const QString query = QuerySpelling::recallQuery(request.modelText, request.isCompose, request.pageTitle);
    BrainTurnBlock brain;
    if (m_ports.brainBlock) {
        auto reading = m_ports.brainBlock(query, request.previousUserExcerpt, stop);
        brain = co_await reading;
    }
    answer.brainBlock = brain.block;
    answer.tasteInstructions = brain.tasteInstructions;
    // A stop leaves the answer as far as it got, here with the brain's parts filled in.
    if (stop.stop_requested())
        co_return answer;
    QSet<QString> memoryNotes;
    if (m_store) {
        const bool firstPerson = MemoryRetrievalLogic::isFirstPerson(request.modelText, request.isCompose);
        // The brain must have been read by now: its coveredKeys tell the store which memories are
        // already in the brain block.
        auto recalling = m_store->memoryContext(query, request.previousUserExcerpt, firstPerson, brain.coveredKeys);
        const std::optional<MemoryTurnContext> memory = co_await recalling;
        if (memory) {
            answer.memoryBlock = memory->block;
            memoryNotes = memory->notePaths;
        }
    }
    // The vault is read only if the request asks for it, a port is set and no stop has arrived.
    // `memoryNotes` is empty when no memory context came back.
    if (!request.vaultRecall || !m_ports.vaultRecall || stop.stop_requested())
        co_return answer;
    auto vaultReading = m_ports.vaultRecall(request, query, memoryNotes, stop);
    const MemoryTurnRead vault = co_await vaultReading;
    // Copied field by field, because assigning the whole result would overwrite the brain and
    // memory blocks set above.
    answer.vaultBlock = vault.vaultBlock;
    answer.withheldNoteCount = vault.withheldNoteCount;
    answer.vaultCitations = vault.vaultCitations;
    answer.vaultCorrections = vault.vaultCorrections;
    answer.vaultSkippedNoteCount = vault.vaultSkippedNoteCount;
    co_return answer;
}

QStringList MemoryTurnSource::queryTerms(const QString &text) const
{
    return QuerySpelling::queryTerms(text);
}

QStringList MemoryTurnSource::significantTerms(const QStringList &terms, bool isCompose) const
{
    return QuerySpelling::significantTerms(terms, isCompose);
}

QStringList MemoryTurnSource::vaultQueryTerms(const QString &text) const
{
    if (m_ports.vaultQueryTerms)
        return m_ports.vaultQueryTerms(text);
    // `false` keeps writing words such as "draft" as search terms.
    return QuerySpelling::significantTerms(QuerySpelling::queryTerms(text), false);
}

bool MemoryTurnSource::vaultIsConnected() const
{
    // The port is tested first because calling an empty std::function throws.
    return m_ports.vaultIsConnected && m_ports.vaultIsConnected();
}

bool MemoryTurnSource::isMemoryRequest(const QString &query) const
{
    return MemoryRetrievalLogic::isMemoryRequest(query);
}

bool MemoryTurnSource::isBrainRecall(const QString &query) const
{
    return m_ports.isBrainRecall && m_ports.isBrainRecall(query);
}

QString MemoryTurnSource::stripInjectedContext(const QString &content) const
{
    return MemoryRecordLogic::stripInjectedContext(content);
}
