// The read-only lookups of the provenance tools: where a note came from, and what relates to a
// subject. Both read with the privacy exclusion and through the memories remote models may see.
#include "organizer/MemoryOrganizer.h"

#include "base/text/TextHelpers.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "organizer/WorkspaceStore.h"
#include "organizer/WorkspaceToolLogic.h"
#include "vault/ObsidianParser.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> frontValue(const QHash<QString, QString> &front, const QString &key)
{
    const auto found = front.constFind(key);
    if (found == front.cend())
        return std::nullopt;
    return nonEmptyTrimmed(*found);
}

std::optional<QString> workspaceName(const WorkspaceStore *store, const std::optional<QUuid> &id)
{
    if (!store || !id)
        return std::nullopt;
    const std::optional<Workspace> workspace = store->workspace(*id);
    return workspace ? std::optional<QString>(workspace->name) : std::nullopt;
}

} // namespace

QString MemoryOrganizer::hitReasonText(const VaultHit::Reason &reason)
{
    switch (reason.kind) {
    case VaultHit::Reason::Kind::linkedFrom:
        return u"linked from "_s + reason.title;
    case VaultHit::Reason::Kind::backlinkFrom:
        return u"links to "_s + reason.title;
    case VaultHit::Reason::Kind::direct:
        return u"matched directly"_s;
    }
    return u"matched directly"_s;
}

QCoro::Task<std::optional<NoteProvenance>> MemoryOrganizer::provenance(QString pathOrTitle)
{
    if (!vaultConnected() || !m_services.writer.recall)
        co_return std::nullopt;
    auto reading = m_services.writer.recall->readVaultNote(pathOrTitle, false);
    const VaultNoteRead read = co_await reading;
    if (read.chunks.isEmpty())
        co_return std::nullopt;
    const QString path = read.chunks.first().path;
    const std::optional<QString> folder = vaultLocation();
    if (!folder || !ObsidianWriter::isInside(*folder, path))
        co_return std::nullopt;
    QFile file(QDir(*folder).filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    const ObsidianNote note = ObsidianParser::parse(text, path);

    NoteProvenance result;
    result.path = path;
    result.title = note.title;
    result.history = WorkspaceToolLogic::historyEntries(text);
    result.workspace = frontValue(note.frontmatter, u"workspace"_s);
    result.category = frontValue(note.frontmatter, u"category"_s);
    result.createdAt = frontValue(note.frontmatter, u"created"_s);
    result.sourceApp = frontValue(note.frontmatter, u"source-app"_s);
    const CloudKitManager::Placements placements
        = m_services.memories ? m_services.memories->currentPlacements() : CloudKitManager::Placements {};
    result.memoryKey = frontValue(note.frontmatter, u"quorvel-key"_s);
    if (!result.memoryKey) {
        for (auto it = placements.cbegin(); it != placements.cend(); ++it) {
            if (it->notePath == path) {
                result.memoryKey = it.key();
                break;
            }
        }
    }
    if (result.memoryKey && m_services.memories) {
        const CloudKitManager::Memories visible = m_services.memories->visibleMemories();
        const QString key = *result.memoryKey;
        if (visible.contains(key))
            result.memoryValue = visible.value(key);
        const auto placement = placements.constFind(key);
        if (placement != placements.cend())
            result.placedWorkspace = workspaceName(m_services.workspaces, placement->workspaceID);
        for (const MemoryGraphLogic::Neighbour &n :
            MemoryGraphLogic::neighbours({ key }, m_services.memories->memoryLinks(), 2, 12)) {
            if (n.key == key || !visible.contains(n.key))
                continue;
            result.related.append({ n.key, visible.value(n.key), n.reason });
        }
    }
    co_return result;
}

QCoro::Task<RelatedSummary> MemoryOrganizer::related(QString subject, int limit)
{
    RelatedSummary summary;
    if (m_services.memories) {
        const CloudKitManager::Memories visible = m_services.memories->visibleMemories();
        const CloudKitManager::Records records = m_services.memories->currentRecords();
        const QStringList seeds = MemoryRecordLogic::candidateKeys(
            subject, visible, records, m_services.memories->memoriesByRecency(), 4);
        if (!seeds.isEmpty()) {
            const CloudKitManager::Placements placements = m_services.memories->currentPlacements();
            for (const MemoryGraphLogic::Neighbour &n :
                MemoryGraphLogic::neighbours(seeds, m_services.memories->memoryLinks(), 2, limit)) {
                if (!visible.contains(n.key))
                    continue;
                RelatedSummary::Entry entry;
                const auto record = records.constFind(n.key);
                entry.title = record != records.cend() ? record->title : n.key;
                entry.detail = visible.value(n.key);
                entry.reason = n.reason;
                const auto placement = placements.constFind(n.key);
                if (placement != placements.cend()) {
                    entry.workspaceName = workspaceName(m_services.workspaces, placement->workspaceID);
                    entry.path = placement->notePath;
                }
                summary.memories.append(entry);
            }
        }
    }
    if (vaultConnected() && m_services.writer.recall) {
        auto recalling = m_services.writer.recall->recallFromVault(subject, false);
        const VaultRecallHits found = co_await recalling;
        const QList<Workspace> workspaces
            = m_services.workspaces ? m_services.workspaces->workspaces() : QList<Workspace> {};
        QSet<QString> seen;
        for (qsizetype i = 0; i < found.hits.size() && i < qsizetype(limit) * 2; ++i) {
            const VaultHit &hit = found.hits.at(i);
            if (seen.contains(hit.chunk.path))
                continue;
            seen.insert(hit.chunk.path);
            RelatedSummary::Entry entry { hit.chunk.title, ObsidianParser::prefix(hit.chunk.text, 200),
                hitReasonText(hit.reason), std::nullopt, hit.chunk.path };
            for (const Workspace &workspace : workspaces) {
                if (workspace.containsNotePath(hit.chunk.path)) {
                    entry.workspaceName = workspace.name;
                    break;
                }
            }
            summary.notes.append(entry);
            if (summary.notes.size() >= limit)
                break;
        }
    }
    co_return summary;
}
