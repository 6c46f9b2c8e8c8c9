// The subjects the review and confirmation cards carry: plain value records compared field by
// field. The services that build and carry out these writes own their rules (coding, checks,
// texts); the engine only holds them while a card is open.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

#include "knowledge/memory/MemoryChange.h"

/// @brief A Slack message awaiting review.
struct SlackMessageDraft {
    QString channelID;
    QString channelDisplayName;
    QString text;
    /// The thread being answered; none for a new message.
    std::optional<QString> threadTimestamp;
    friend bool operator==(const SlackMessageDraft &, const SlackMessageDraft &) = default;
};

/// @brief A Linear write awaiting review: a new issue, a comment or an update.
struct LinearWriteDraft {
    enum class Kind { createIssue, comment, update };
    /// A label of a new issue.
    struct LabelRef {
        QString id;
        QString name;
        std::optional<QString> color;
        friend bool operator==(const LabelRef &, const LabelRef &) = default;
    };

    Kind kind = Kind::createIssue;
    /// The issue title (create) or the new title, empty for no change (update).
    QString title;
    /// The issue description (create) or the comment text (comment).
    QString body;
    std::optional<QString> teamID;
    std::optional<QString> teamDisplayName;
    std::optional<QString> projectID;
    std::optional<QString> projectDisplayName;
    std::optional<QString> issueID;
    std::optional<QString> issueDisplayName;
    /// 0 none, 1 urgent, 2 high, 3 medium, 4 low.
    std::optional<int> priority;
    std::optional<QString> stateID;
    std::optional<QString> stateDisplayName;
    std::optional<QString> assigneeID;
    std::optional<QString> assigneeDisplayName;
    std::optional<QList<LabelRef>> labels;
    /// "yyyy-MM-dd".
    std::optional<QString> dueDate;
    /// The client-chosen id of what a create or a comment makes.
    std::optional<QString> writeID;
    std::optional<QUrl> sourceURL;
    friend bool operator==(const LinearWriteDraft &, const LinearWriteDraft &) = default;
};

namespace GoogleToolLogic {

/// @brief A guest of a calendar event.
struct Attendee {
    enum class Reply { needsAction, accepted, declined, tentative };
    QString email;
    std::optional<QString> displayName;
    Reply reply = Reply::needsAction;
    bool isSelf = false;
    bool isOrganizer = false;
    bool isOptional = false;
    bool isResource = false;
    friend bool operator==(const Attendee &, const Attendee &) = default;
};

/// @brief A Google Calendar event.
struct CalendarEvent {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> description;
    QList<Attendee> attendees;
    /// The event's page in Google Calendar.
    std::optional<QString> htmlLink;
    std::optional<QString> conferenceURL;
    friend bool operator==(const CalendarEvent &, const CalendarEvent &) = default;
};

} // namespace GoogleToolLogic

namespace VaultScaffold {

/// @brief Where a new vault goes.
struct VaultLocation {
    enum class Kind { chosen, besideConnectedVault, documents };
    Kind kind = Kind::documents;
    /// The folder the user picked; empty unless `chosen`.
    QString path;
    friend bool operator==(const VaultLocation &, const VaultLocation &) = default;
};

/// @brief A proposed new vault.
struct Plan {
    QString name;
    /// The full path of the new vault folder.
    QString path;
    VaultLocation location;
    /// The folders made inside, sorted.
    QStringList categoryFolders;
    /// No vault was connected, so the new one gets connected.
    bool becomesConnectedVault = false;
    friend bool operator==(const Plan &, const Plan &) = default;
};

} // namespace VaultScaffold

namespace VaultFolderAudit {

/// @brief Why a folder may not be removed.
struct Refusal {
    enum class Kind { userContent, vaultRoot, unsafePath, hiddenFolder };
    Kind kind = Kind::vaultRoot;
    /// For `userContent`: at most five of the files not written by the assistant, and their number.
    QStringList paths;
    int total = 0;
    friend bool operator==(const Refusal &, const Refusal &) = default;
};

/// @brief The verdict on a folder removal.
struct Verdict {
    enum class Kind { quorvelOnly, refused, empty };
    Kind kind = Kind::empty;
    /// For `quorvelOnly`: how many notes of the assistant's own the folder holds.
    int noteCount = 0;
    /// Set only for `refused`.
    std::optional<Refusal> refusal;
    friend bool operator==(const Verdict &, const Verdict &) = default;
};

struct Result {
    QString folder;
    Verdict verdict;
    /// Sorted paths of the folder's visible files.
    QStringList quorvelNotes;
    friend bool operator==(const Result &, const Result &) = default;
};

enum class TrashRoute { systemTrash, vaultTrash };

} // namespace VaultFolderAudit

namespace ObsidianWriter {

/// @brief A vault folder proposed for removal, with the audit of what it holds.
struct FolderRemoval {
    /// Vault-relative.
    QString folder;
    QString vaultName;
    VaultFolderAudit::Result audit;
    VaultFolderAudit::TrashRoute route = VaultFolderAudit::TrashRoute::systemTrash;
    bool overridesVaultSetting = false;
    friend bool operator==(const FolderRemoval &, const FolderRemoval &) = default;
};

} // namespace ObsidianWriter

/// @brief Where a note goes.
struct NoteDestination {
    enum class Kind { note, folder, notionPage, automatic, dailyNote };
    Kind kind = Kind::automatic;
    /// The vault-relative path of `note` and `folder` (empty: the vault root); the page id of
    /// `notionPage`.
    QString path;
    /// The page title of `notionPage`.
    QString title;
    friend bool operator==(const NoteDestination &, const NoteDestination &) = default;
};

/// @brief A note awaiting review.
struct NoteDraft {
    QString title;
    QString body;
    QStringList tags;
    QStringList links;
    std::optional<QString> sourceApp;
    QStringList detectedSecrets;
    bool usesScreenContext = false;
    NoteDestination destination;
    std::optional<QString> filingRationale;
    bool isProposed = false;
    friend bool operator==(const NoteDraft &, const NoteDraft &) = default;
};
