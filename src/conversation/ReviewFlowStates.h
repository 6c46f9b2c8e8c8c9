// What the review cards show: one optional state per kind of flow, compared by value, and the
// outcomes the waiting tool calls get back.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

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
