/*
 * Turns an ended conversation into stored memories. `run` masks the messages, asks a model on the
 * chosen route for proposals and retirements, validates them against a snapshot of the store,
 * saves the accepted records and then deletes the memories they replace or retire. Saving comes
 * before deleting, and both come before the results go to MemoryHandoffs, first as a conversation
 * and then as items to organize. The handoffs object is a replaceable hook whose base version does
 * nothing, so extraction works without one installed.
 */
#include "knowledge/memory/MemoryExtractionJob.h"

#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryExtractionPrompt.h"
#include "knowledge/memory/MemoryLifecycleLogic.h"

#include "account/PrivacyRedactor.h"
#include "base/Logging.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/OnDeviceLanguageModel.h"
#include "models/local/LocalLLMTier.h"

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Record;

namespace {

// Not owned. Null means that shared() falls back to its built-in default.
MemoryHandoffs *installedMemoryHandoffs = nullptr;

// Rethrows to recover the exception's type, so `error` must not be null.
QString extractionErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"The request failed."_s;
    }
}

// Tells an honest empty answer from a broken one. No proposals, no retirements and 3 dropped
// entries is unusable, while an empty array with 0 dropped is a valid "nothing to learn". One good
// proposal beside 2 dropped ones is usable too.
bool extractionReplyUsable(const std::optional<MemoryRecordLogic::ExtractionReply> &reply)
{
    return reply && !(reply->proposals.isEmpty() && reply->retirements.isEmpty() && reply->dropped > 0);
}

} // namespace

// Clears the hook only if this object is the installed one, so destroying another instance does
// not uninstall it.
MemoryHandoffs::~MemoryHandoffs()
{
    if (installedMemoryHandoffs == this)
        installedMemoryHandoffs = nullptr;
}

QCoro::Task<void> MemoryHandoffs::ingestConversation(QList<Record>, QString, QString)
{
    co_return;
}

QCoro::Task<void> MemoryHandoffs::organize(QList<MemoryExtractedItem>, QString)
{
    co_return;
}

MemoryHandoffs &MemoryHandoffs::shared()
{
    static MemoryHandoffs defaults;
    return installedMemoryHandoffs ? *installedMemoryHandoffs : defaults;
}

// Takes no ownership. Passing null brings back the default that does nothing.
void MemoryHandoffs::setShared(MemoryHandoffs *handoffs)
{
    installedMemoryHandoffs = handoffs;
}

namespace MemoryExtractionJob {

QString extractorLabel(BackgroundRoute route)
{
    if (route == BackgroundRoute::onDevice)
        return LocalLLMTiers::displayName(LocalLLMTiers::current());
    return u"AIService background routing"_s;
}

// The on-device model counts as available only when the setting says it is installed and the
// object exists.
BackgroundRoute knowledgeRoute(OnDeviceLanguageModel *onDevice)
{
    return backgroundRoute(Settings::shared().value(SettingsKeys::localLLMInstalled) && onDevice);
}

// `onDevice` is dereferenced on the on-device route and must not be null there. `maxTokens`
// applies to that route only, `clients` and `stop` only to the other.
QCoro::Task<QString> askOnRoute(BackgroundRoute route, OnDeviceLanguageModel *onDevice, QString prompt, int maxTokens,
    ChatClients clients, std::stop_token stop)
{
    if (route == BackgroundRoute::onDevice) {
        QString reply = co_await onDevice->generate(std::move(prompt), maxTokens, 0.0f);
        co_return reply;
    }
    QString reply = co_await completeInBackground(
        std::move(prompt), AIModel::gpt56Luna, std::move(clients), systemClock(), std::move(stop));
    co_return reply;
}

// `store` is held by reference across each wait, so the caller must keep it alive until the task
// ends.
QCoro::Task<void> run(EndedConversationMemoryInput input, CloudKitManager &store, ChatClients clients, std::stop_token stop)
{
    // Stops when mail was read, when there are fewer than two messages, or when nothing is new: 6
    // processed of 6 returns here, 4 of 6 goes on.
    if (input.readMail || input.messages.size() < 2 || input.processedCount >= input.messages.size())
        co_return;

    OnDeviceLanguageModel *onDevice = OnDeviceLanguageModel::shared();
    const BackgroundRoute route = knowledgeRoute(onDevice);
    if (route == BackgroundRoute::none) {
        qCInfo(lcMemory, "Memory extraction %s.", "skipped — no model reachable");
        co_return;
    }

    // Masking comes first because the prompt and the title are both built from this list, not from
    // the raw messages.
    QList<std::pair<QString, QString>> masked;
    masked.reserve(input.messages.size());
    for (const AnthropicClient::Message &message : std::as_const(input.messages))
        masked.append({ message.role, PrivacyRedactor::redact(message.content) });

    const QList<MemoryRecordLogic::Source> sources
        = MemoryRecordLogic::extractionMessages(masked, std::max<qsizetype>(0, input.processedCount));
    if (sources.isEmpty())
        co_return;

    // One snapshot serves the candidates, the prompt, the validation and the retirements, so the
    // reply is judged against the same memories the model was shown.
    const CloudKitManager::Memories memories = store.currentMemories();
    const CloudKitManager::Records records = store.currentRecords();
    QStringList texts;
    for (const MemoryRecordLogic::Source &source : sources)
        texts.append(source.text);
    const QStringList candidates
        = MemoryRecordLogic::candidateKeys(texts.join(u'\n'), memories, records, store.memoriesByRecency(), 20);
    const QString prompt = MemoryRecordLogic::extractionPrompt(sources, candidates, memories, records);
    const QString extractor = extractorLabel(route);

    std::optional<MemoryRecordLogic::ExtractionReply> reply;
    // Two attempts at most, the second with a reminder of the format. Only an unusable answer is
    // retried; a call that throws ends the run.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString asked = attempt == 0
            ? prompt
            : prompt + u"\nYour previous response was not a valid JSON array. Return only the specified array, or []."_s;
        QString answer;
        std::exception_ptr failure;
        try {
            answer = co_await askOnRoute(route, onDevice, asked, 2400, clients, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qCWarning(lcMemory, "Memory extraction model call failed: %s", qPrintable(extractionErrorText(failure)));
            co_return;
        }
        reply = MemoryRecordLogic::parseExtractionReply(answer);
        if (extractionReplyUsable(reply))
            break;
        // Clears a reply that parsed but lost all its entries; otherwise the check after the loop
        // would accept it.
        reply.reset();
    }
    if (!reply) {
        qCWarning(lcMemory, "Memory extraction rejected: invalid JSON after two attempts.");
        co_return;
    }

    const MemoryRecordLogic::ValidationResult validation = MemoryRecordLogic::validateProposals(reply->proposals,
        sources, input.conversationID, candidates, memories, records, extractor, MemoryTime::now());
    qCInfo(lcMemory, "Memory extraction: %lld accepted, %lld rejected, %lld invalid relationships.",
        qlonglong(validation.records.size()), qlonglong(reply->dropped + validation.rejected),
        qlonglong(validation.invalidRelationships));

    // Saved one after another and before the deletions, so a replacement is written before the
    // memory it replaces goes away.
    for (const Record &record : validation.records) {
        QStringList links;
        for (const MemoryRecordLogic::Relationship &relationship : record.relationships)
            links.append(relationship.target);
        const QString source = u"extracted"_s;
        const std::optional<Record> typed = record;
        co_await store.saveMemory(record.key, record.summary, source, links, typed);
    }

    // Memories without a record, which replacedKeys takes separately from the recorded ones.
    CloudKitManager::Memories plain;
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        if (!records.contains(it.key()))
            plain.insert(it.key(), it.value());
    }
    const QStringList replaced = MemoryLifecycleLogic::replacedKeys(validation.records, records, plain);
    const QStringList retired = MemoryLifecycleLogic::retiredKeys(
        reply->retirements, sources, input.conversationID, candidates, memories, records);
    // A key that is both replaced and retired is deleted once, and a key just saved is spared.
    // With a and b replaced, b and c retired and c saved again, only a and b are deleted.
    QSet<QString> doomed(replaced.begin(), replaced.end());
    doomed.unite(QSet<QString>(retired.begin(), retired.end()));
    for (const Record &record : validation.records)
        doomed.remove(record.key);
    // A QSet has no fixed order; sorting makes the order of deletion repeatable.
    QStringList ordered(doomed.begin(), doomed.end());
    std::sort(ordered.begin(), ordered.end());
    for (const QString &key : std::as_const(ordered))
        co_await store.deleteMemory(key);
    if (!replaced.isEmpty() || !retired.isEmpty())
        qCInfo(lcMemory, "Memory lifecycle: %lld replaced, %lld retired.", qlonglong(replaced.size()),
            qlonglong(retired.size()));

    // The title is the first user message in its masked form, without injected context. It stays
    // empty if no user message exists.
    QString title;
    for (const auto &[role, content] : std::as_const(masked)) {
        if (role == u"user"_s) {
            title = MemoryRecordLogic::stripInjectedContext(content);
            break;
        }
    }
    // The reference is used across both waits below, so an installed object has to live until they
    // finish. Both handoffs are called even when no record was accepted.
    MemoryHandoffs &handoffs = MemoryHandoffs::shared();
    const QList<Record> accepted = validation.records;
    co_await handoffs.ingestConversation(accepted, input.conversationID, title);

    // Read after the saves and deletions, so each item carries the links the store holds now, not
    // the ones proposed in its record.
    const CloudKitManager::Links links = store.memoryLinks();
    QList<MemoryExtractedItem> items;
    for (const Record &record : validation.records) {
        MemoryExtractedItem item;
        item.key = record.key;
        item.title = record.title;
        item.summary = record.summary;
        item.proposedCategory = record.category;
        item.links = links.value(record.key);
        item.sourceApp = input.sourceApp;
        item.sourceDomain = input.sourceDomain;
        item.detectedSecrets = input.detectedSecrets;
        item.record = record;
        items.append(std::move(item));
    }
    const QString defaultCategory = u"reference"_s;
    co_await handoffs.organize(std::move(items), defaultCategory);
}

} // namespace MemoryExtractionJob
