// What the review cards show: one optional state per kind of flow, compared by value, and the
// outcomes the waiting tool calls get back.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

/// @brief A file attached to an e-mail draft.
struct EmailAttachment {
    QString id;
    QUrl url;
    QString filename;
    QString mimeType;
    qint64 byteCount = 0;
    friend bool operator==(const EmailAttachment &, const EmailAttachment &) = default;
};

/// @brief An e-mail the user approves, edits or dismisses before it is sent.
struct EmailDraft {
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
    QList<EmailAttachment> attachments;
    friend bool operator==(const EmailDraft &, const EmailDraft &) = default;
};

/// @brief The subject and body the e-mail drafter wrote from a rough note.
struct GeneratedEmail {
    QString subject;
    QString body;
    friend bool operator==(const GeneratedEmail &, const GeneratedEmail &) = default;
};

/// @brief The shape the review flows share: the subject shown for approval, the approved write
/// running, and a failure that keeps its subject so the card can run it again.
///
/// Two states are equal when they are at the same stage with equal subjects (and, failed, equal
/// messages).
template <typename Subject> struct StagedFlow {
    enum class Stage { approval, running, failed };
    Stage stage = Stage::approval;
    Subject subject;
    /// The failure's sentence; empty at the other stages.
    QString message;

    [[nodiscard]] static StagedFlow approval(Subject subject) { return { Stage::approval, std::move(subject), {} }; }
    [[nodiscard]] static StagedFlow running(Subject subject) { return { Stage::running, std::move(subject), {} }; }
    [[nodiscard]] static StagedFlow failed(QString message, Subject subject)
    {
        return { Stage::failed, std::move(subject), std::move(message) };
    }
    friend bool operator==(const StagedFlow &, const StagedFlow &) = default;
};

/// The e-mail review: approval is "review", running is "sending".
using EmailFlowState = StagedFlow<EmailDraft>;
/// The Slack post review: "review", "posting", "failed".
using SlackPostFlowState = StagedFlow<SlackMessageDraft>;
/// The Linear write review: "review", "submitting", "failed".
using LinearFlowState = StagedFlow<LinearWriteDraft>;
/// The calendar-event deletion: "confirm", "deleting", "failed".
using CalendarDeleteFlowState = StagedFlow<GoogleToolLogic::CalendarEvent>;
/// The vault-folder deletion: "confirm", "deleting", "failed".
using FolderDeleteFlowState = StagedFlow<ObsidianWriter::FolderRemoval>;
/// The new-vault confirmation: "confirm", "creating", "failed".
using VaultCreateFlowState = StagedFlow<VaultScaffold::Plan>;

/// @brief The vault-note review: a draft being made, shown, written, written or failed.
struct NoteFlowState {
    enum class Stage { review, saving, done, failed, drafting };
    Stage stage = Stage::drafting;
    /// The draft of "review" and "saving"; of "failed" when something could be drafted.
    std::optional<NoteDraft> draft;
    /// Where "done" wrote the note.
    QString path;
    /// The failure's sentence.
    QString message;
    /// "done" wrote a Notion page (`path` is its address), not a note of the vault.
    bool inNotion = false;

    [[nodiscard]] static NoteFlowState review(NoteDraft draft) { return { Stage::review, std::move(draft), {}, {} }; }
    [[nodiscard]] static NoteFlowState saving(NoteDraft draft) { return { Stage::saving, std::move(draft), {}, {} }; }
    [[nodiscard]] static NoteFlowState done(QString path) { return { Stage::done, std::nullopt, std::move(path), {} }; }
    [[nodiscard]] static NoteFlowState doneInNotion(QString address)
    {
        return { Stage::done, std::nullopt, std::move(address), {}, true };
    }
    [[nodiscard]] static NoteFlowState failed(QString message, std::optional<NoteDraft> draft)
    {
        return { Stage::failed, std::move(draft), {}, std::move(message) };
    }
    [[nodiscard]] static NoteFlowState drafting() { return {}; }
    friend bool operator==(const NoteFlowState &, const NoteFlowState &) = default;
};

/// @brief What the tool call waiting on an e-mail review gets back.
struct EmailReviewOutcome {
    enum class Kind { sent, failed, cancelled };
    Kind kind = Kind::cancelled;
    QString messageID;
    /// The names of the attached files that went out.
    QStringList attachments;
    /// Why it failed.
    QString message;

    [[nodiscard]] static EmailReviewOutcome sent(QString messageID, QStringList attachments)
    {
        return { Kind::sent, std::move(messageID), std::move(attachments), {} };
    }
    [[nodiscard]] static EmailReviewOutcome failed(QString message)
    {
        return { Kind::failed, {}, {}, std::move(message) };
    }
    [[nodiscard]] static EmailReviewOutcome cancelled() { return {}; }
    friend bool operator==(const EmailReviewOutcome &, const EmailReviewOutcome &) = default;
};

/// @brief What the tool call waiting on a Slack post review gets back.
struct SlackPostOutcome {
    enum class Kind { posted, failed, cancelled };
    Kind kind = Kind::cancelled;
    std::optional<QString> permalink;
    QString channel;
    /// Why it failed.
    QString message;

    [[nodiscard]] static SlackPostOutcome posted(std::optional<QString> permalink, QString channel)
    {
        return { Kind::posted, std::move(permalink), std::move(channel), {} };
    }
    [[nodiscard]] static SlackPostOutcome failed(QString message)
    {
        return { Kind::failed, {}, {}, std::move(message) };
    }
    [[nodiscard]] static SlackPostOutcome cancelled() { return {}; }
    friend bool operator==(const SlackPostOutcome &, const SlackPostOutcome &) = default;
};

/// @brief What the tool call waiting on a Linear write review gets back.
struct LinearWriteOutcome {
    enum class Kind { written, failed, cancelled };
    Kind kind = Kind::cancelled;
    QString receipt;
    /// Why it failed.
    QString message;

    [[nodiscard]] static LinearWriteOutcome written(QString receipt)
    {
        return { Kind::written, std::move(receipt), {} };
    }
    [[nodiscard]] static LinearWriteOutcome failed(QString message) { return { Kind::failed, {}, std::move(message) }; }
    [[nodiscard]] static LinearWriteOutcome cancelled() { return {}; }
    friend bool operator==(const LinearWriteOutcome &, const LinearWriteOutcome &) = default;
};

/// @brief A deletion's answer: "deleted" with what was removed, or "cancelled".
template <typename Subject> struct DeleteOutcome {
    std::optional<Subject> deletedSubject;

    [[nodiscard]] bool isCancelled() const { return !deletedSubject; }
    [[nodiscard]] static DeleteOutcome deleted(Subject subject) { return { std::move(subject) }; }
    [[nodiscard]] static DeleteOutcome cancelled() { return {}; }
    friend bool operator==(const DeleteOutcome &, const DeleteOutcome &) = default;
};

using CalendarDeleteOutcome = DeleteOutcome<GoogleToolLogic::CalendarEvent>;
/// Deleted carries the removal actually carried out.
using FolderDeleteOutcome = DeleteOutcome<ObsidianWriter::FolderRemoval>;

/// @brief "created" with the plan and the name of the workspace added for it, or "cancelled".
struct VaultCreateOutcome {
    std::optional<VaultScaffold::Plan> created;
    std::optional<QString> workspaceName;

    [[nodiscard]] bool isCancelled() const { return !created; }
    [[nodiscard]] static VaultCreateOutcome createdWith(VaultScaffold::Plan plan, std::optional<QString> workspace)
    {
        return { std::move(plan), std::move(workspace) };
    }
    [[nodiscard]] static VaultCreateOutcome cancelled() { return {}; }
    friend bool operator==(const VaultCreateOutcome &, const VaultCreateOutcome &) = default;
};

/// @brief "saved" with the written note's path, or "discarded".
struct NoteReviewOutcome {
    std::optional<QString> savedPath;

    [[nodiscard]] bool isDiscarded() const { return !savedPath; }
    [[nodiscard]] static NoteReviewOutcome saved(QString path) { return { std::move(path) }; }
    [[nodiscard]] static NoteReviewOutcome discarded() { return {}; }
    friend bool operator==(const NoteReviewOutcome &, const NoteReviewOutcome &) = default;
};
