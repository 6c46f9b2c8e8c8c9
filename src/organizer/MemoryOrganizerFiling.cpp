// Filing a plan: a new organized note, or a dated section added to a note that already exists,
// and the placement of the item's memory afterwards.
#include "organizer/MemoryOrganizer.h"

#include "knowledge/memory/CloudKitManager.h"
#include "organizer/WorkspaceStore.h"
#include "vault/ObsidianVault.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;
using OrganizedNoteLogic::ConflictResolution;

namespace {

/// The text of a vault file: UTF-8, else ISO Latin 1; none when it cannot be read.
std::optional<QString> readNoteText(const QString &absolutePath)
{
    QFile file(absolutePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool isCheckablePath(const QString &path)
{
    if (path.startsWith(u'/'))
        return false;
    return !path.split(u'/').contains(u".."_s);
}

} // namespace

// --- Filing -----------------------------------------------------------------------------------

QString MemoryOrganizer::addedSection(const OrganizationPlan &plan, const QString &headingWord, const QString &day,
    const std::optional<QString> &bodyLine, bool withSupersedes, const QMap<QString, QString> &targets)
{
    QStringList lines { u"## "_s + headingWord + day, QString(), bodyLine.value_or(plan.item.summary).trimmed() };
    // The writer ends the note with one line break after the section.
    if (bodyLine) // a superseding section carries nothing else
        return lines.join(u'\n');
    if (withSupersedes && plan.conflict && !plan.conflict->existingClaim.isEmpty()) {
        lines.append(QString());
        lines.append(u"Supersedes: "_s + OrganizedNoteLogic::singleLine(plan.conflict->existingClaim));
    }
    const QString related = OrganizedNoteLogic::relatedLine(plan.links);
    if (!related.isEmpty()) {
        lines.append(QString());
        lines.append(related);
    }
    if (plan.item.record)
        lines.append(OrganizedNoteLogic::recordSection(*plan.item.record, targets));
    else if (plan.item.sourceEvidence && !plan.item.sourceEvidence->isEmpty())
        lines.append(OrganizedNoteLogic::evidenceSection(*plan.item.sourceEvidence));
    return lines.join(u'\n');
}

QString MemoryOrganizer::writeNewNote(const OrganizationPlan &plan) const
{
    OrganizedNoteLogic::NoteContent content;
    content.title = plan.title;
    content.summary = plan.item.summary;
    content.category = plan.category;
    content.workspaceName = plan.workspaceName;
    content.tags = plan.tags;
    content.links = plan.links;
    content.memoryKey = plan.item.key;
    content.sourceApp = plan.item.sourceApp;
    content.occurredAt = plan.item.occurredAt;
    if (!plan.reasons.isEmpty())
        content.filingReason = u"Filed into "_s + plan.workspaceName + u" — "_s + plan.reasons.first();
    content.record = plan.item.record;
    content.sourceEvidence = plan.item.sourceEvidence;
    content.relationshipTargets = relationshipTargets();
    const QDateTime moment = now();
    return ObsidianWriter::writeOrganizedNote(m_services.writer, OrganizedNoteLogic::noteMarkdown(content, moment),
        plan.destinationFolder, plan.title, plan.vaultPath, moment);
}

QCoro::Task<std::optional<QString>> MemoryOrganizer::file(
    OrganizationPlan plan, std::optional<ConflictResolution> resolution)
{
    if (resolution == ConflictResolution::keep)
        co_return std::nullopt;
    const QString day = OrganizedNoteLogic::dayStamp(now());
    const std::optional<QString> target
        = plan.conflict ? std::optional<QString>(plan.conflict->path) : plan.existingNotePath;
    QString written;
    const char *failure = nullptr;
    try {
        if (resolution == ConflictResolution::update || resolution == ConflictResolution::merge) {
            if (!target) {
                written = writeNewNote(plan);
            } else {
                const bool update = resolution == ConflictResolution::update;
                written = ObsidianWriter::appendOrganizedSection(m_services.writer,
                    addedSection(plan, update ? u"Updated — "_s : u"Also — "_s, day, std::nullopt, update,
                        relationshipTargets()),
                    *target, plan.vaultPath);
            }
        } else if (resolution == ConflictResolution::archive) {
            if (target) {
                try {
                    (void)ObsidianWriter::appendOrganizedSection(m_services.writer,
                        addedSection(plan, u"Superseded — "_s, day, u"Superseded by "_s + plan.title + u"."_s, false, {}),
                        *target, plan.vaultPath);
                } catch (const std::exception &) {
                    // The old note is gone or unreachable: the new note is still written.
                }
            }
            written = writeNewNote(plan);
        } else {
            if (!plan.conflict && plan.item.record && target && isCheckablePath(*target)) {
                const std::optional<QString> folder = plan.vaultPath ? plan.vaultPath : vaultLocation();
                const std::optional<QString> text = folder && ObsidianWriter::isInside(*folder, *target)
                    ? readNoteText(QDir(*folder).filePath(*target))
                    : std::nullopt;
                if (text && text->contains(MemoryRecordLogic::organizedRecordBlock(*plan.item.record))) {
                    const QString path = *target;
                    if (m_services.memories) {
                        auto placing = m_services.memories->updatePlacement(
                            MemoryPlacement { plan.workspaceID, MemoryCategories::rawName(plan.category), path },
                            plan.item.record->key);
                        co_await placing;
                    }
                    co_return path;
                }
            }
            if (plan.existingNotePath)
                written = ObsidianWriter::appendOrganizedSection(m_services.writer,
                    addedSection(plan, u"Also — "_s, day, std::nullopt, false, relationshipTargets()),
                    *plan.existingNotePath, plan.vaultPath);
            else
                written = writeNewNote(plan);
        }
    } catch (const std::exception &error) {
        failure = ObsidianWriter::WriteError::labelOf(error);
    }
    if (failure) {
        // The plan's title and the note's path are the user's text (the error's sentence holds
        // them): only the kind of failure is logged.
        qCCritical(lcWorkspaces, "Organized write FAILED (%s).", failure);
        co_return std::nullopt;
    }
    if (!plan.item.key.isEmpty() && m_services.memories) {
        auto placing = m_services.memories->updatePlacement(
            MemoryPlacement { plan.workspaceID, MemoryCategories::rawName(plan.category), written }, plan.item.key);
        co_await placing;
    }
    qCInfo(lcWorkspaces, "Organized one item into a note.");
    co_return written;
}

