// Writing into the user's vault: reviewed notes (a new note, a section appended to a note or to
// the daily note, or a folder chosen beside similar notes), and the audited removal of a folder
// into a trash. Every path is checked to stay inside the vault before a folder is made or a byte
// written; a new note never replaces a file.
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "vault/VaultRecallLogic.h"
#include "vault/notes/NoteDestinationLogic.h"
#include "vault/notes/VaultFolderRules.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class ObsidianIndexer;
class ObsidianVault;
class VaultRecall;

namespace ObsidianWriter {

/// The one error of the writer; what() is the sentence shown to the user.
class WriteError : public std::exception {
public:
    enum class Kind { unwritable, refused, noVault, notAVaultDestination };
    WriteError(Kind kind, QString detail = {});
    [[nodiscard]] static WriteError unwritable(QString detail) { return { Kind::unwritable, std::move(detail) }; }
    [[nodiscard]] static WriteError refused(QString sentence) { return { Kind::refused, std::move(sentence) }; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }
    /// A short label of the kind for the log ("unwritable"); what() may hold note and folder names.
    [[nodiscard]] const char *label() const noexcept;
    /// The label of a write error, else "unexpected error" (for a log line that catches anything).
    [[nodiscard]] static const char *labelOf(const std::exception &error) noexcept;

private:
    Kind m_kind;
    QString m_detail;
    QByteArray m_utf8;
};

/// The objects the writer works with; `shared()` is the application's.
struct Services {
    ObsidianVault *vault = nullptr;
    /// Refreshed after a write; none refreshes nothing.
    ObsidianIndexer *indexer = nullptr;
    /// Finds similar notes for automatic filing; none files at the fallback.
    VaultRecall *recall = nullptr;
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    [[nodiscard]] static Services shared();
};

/// The vault-relative path checked and resolved against the vault folder: no absolute, "~" or ".."
/// part, and the deepest existing ancestor (and the target when it exists), links followed, inside
/// the vault. Gives the resolved absolute path; throws `unwritable` "<path> isn't inside the vault".
[[nodiscard]] QString resolveInside(const QString &vaultFolder, const QString &relative);
/// The same check without throwing.
[[nodiscard]] bool isInside(const QString &vaultFolder, const QString &relative);

/// The vault folder of an operation: an existing workspace vault, else the connected vault.
[[nodiscard]] std::optional<QString> vaultRoot(const Services &services, const std::optional<QString> &workspaceVault);
[[nodiscard]] NoteDestinationLogic::DailyNoteSettings dailyNoteSettings(const QString &vaultFolder);
/// The connected vault's daily-notes folder; empty without a vault or a setting.
[[nodiscard]] QString dailyNotesFolder(const Services &services);
/// The vault-relative path a save to `destination` writes at `moment`.
[[nodiscard]] QString resolvedNotePath(const NoteDestination &destination, const std::optional<QString> &title,
    const QDateTime &moment, const QString &vaultFolder, const QTimeZone &zone, bool logGone = true);
/// Where a save would write now; none for Notion and automatic destinations and without a vault.
[[nodiscard]] std::optional<QString> previewPath(
    const Services &services, const NoteDestination &destination, const QString &title);

/// What automatic filing chose for one note.
struct Filing {
    NoteDestination destination;
    QStringList tags;
    QStringList similarTitles;
};
/// Files beside the similar notes among `hits` (the daily-notes folder never wins); the fallback
/// without a vault.
[[nodiscard]] Filing autoFile(const Services &services, const QList<VaultHit> &hits, const QStringList &tags,
    const NoteDestination &fallback);
/// Recalls similar notes for `text` first.
[[nodiscard]] QCoro::Task<Filing> autoFile(Services services, QString text, QStringList tags, NoteDestination fallback);

/// Saves a reviewed note to its destination (the saved default when none) and gives the
/// vault-relative path written.
[[nodiscard]] QCoro::Task<QString> saveDraft(Services services, QString body, std::optional<QString> title,
    QStringList tags, QStringList links, std::optional<NoteDestination> destination);

/// Writes the organizer's complete note as a new note in `folder` of the workspace vault (the
/// connected one when none) and gives its path.
[[nodiscard]] QString writeOrganizedNote(const Services &services, const QString &text, const QString &folder,
    const QString &title, const std::optional<QString> &workspaceVault, const QDateTime &date);
/// Appends the organizer's section to a note it filed; gives the note's normalised path.
[[nodiscard]] QString appendOrganizedSection(const Services &services, const QString &section, const QString &notePath,
    const std::optional<QString> &workspaceVault);
/// Moves a note into another folder under a free name; gives its new path.
[[nodiscard]] QString move(const Services &services, const QString &notePath, const QString &targetFolder,
    const std::optional<QString> &workspaceVault, const QDateTime &date);

/// The files of a folder for the audit; none when it can't be listed. Links are never followed.
[[nodiscard]] std::optional<QList<VaultFolderAudit::Entry>> folderEntries(const QString &folder, const QString &vaultFolder);
/// Audits a folder for removal; a refused folder is planned without touching the disk.
[[nodiscard]] QCoro::Task<FolderRemoval> planFolderRemoval(
    Services services, QString folder, std::optional<QString> workspaceVault);
/// Audits the folder again and moves it to the vault's ".trash" or to the system Trash; never
/// deletes.
[[nodiscard]] QCoro::Task<FolderRemoval> removeFolder(
    Services services, QString folder, std::optional<QString> workspaceVault);

} // namespace ObsidianWriter

namespace VaultScaffold {
/// The plan for the application's connected vault and Documents folder.
[[nodiscard]] std::variant<Plan, Refusal> plan(const ObsidianWriter::Services &services, const QString &name,
    const VaultLocation &location);
/// Makes the vault folder (exclusively: one that appeared since the plan is refused and nothing is
/// written into it), ".obsidian/app.json" and the category folders; connects it when the plan
/// says so.
[[nodiscard]] QCoro::Task<void> create(ObsidianWriter::Services services, Plan plan);
} // namespace VaultScaffold
