// What a tool executor may reach of the conversation while it runs one call.
#pragma once

#include "conversation/ConversationToolUse.h"
#include "conversation/ReviewFlowStates.h"
#include "conversation/ReviewFlows.h"
#include "conversation/VaultCitation.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <QCoroTask>

#include <optional>

class ActionLedger;

/// @brief Where the conversation's material came from: the application and web domain it was
/// started over and the kinds of secret found in it (labels, never values).
struct ToolConversationSource {
    std::optional<QString> app;
    std::optional<QString> domain;
    QStringList detectedSecrets;
};

/// @brief The conversation as one tool call sees it; the panel's view model implements it.
///
/// Main thread only. An executor that suspends must not keep the reference across the
/// suspension: hold a `ToolScopeRef` and ask it again afterwards (the view model may be gone).
class ToolCallScope {
public:
    virtual ~ToolCallScope();

    /// Shows the tool's progress label ("Checking your calendar…"); does nothing while a batch of
    /// reading calls shows its group label.
    virtual void showProgress(const QString &label) = 0;
    /// The proposals the running model response may still make; the turn clears them.
    [[nodiscard]] virtual ReviewFlows::TurnGuards &turnGuards() = 0;
    /// The review and confirmation cards with their request steps (each clears the progress label
    /// before its card shows, then waits for the user).
    [[nodiscard]] virtual ReviewFlows &reviewCards() = 0;
    /// The e-mail review's request step: refused at once while another draft is open.
    [[nodiscard]] virtual QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft draft) = 0;
    /// Where the outward actions are recorded.
    [[nodiscard]] virtual ActionLedger &ledger() = 0;
    /// Vault notes a tool cited, added once per path in order of first citation.
    virtual void addVaultToolCitations(const QList<VaultCitation> &citations) = 0;
    /// The long documents the conversation refers to.
    [[nodiscard]] virtual const QStringList &conversationDocumentIDs() const = 0;
    /// The request the call belongs to; none once it is no longer the running one.
    [[nodiscard]] virtual std::optional<QUuid> requestID() const = 0;
    /// What the conversation's tools marked before this call (its own marks travel in its result).
    [[nodiscard]] virtual ConversationToolUse marksSoFar() const = 0;
    /// The object whose life bounds the scope.
    [[nodiscard]] virtual QObject *scopeOwner() = 0;
    /// The conversation's source; none by default.
    [[nodiscard]] virtual ToolConversationSource conversationSource() const { return {}; }
    /// A card waits on the user's decision (the time it waits counts toward no tool's deadline);
    /// false by default.
    [[nodiscard]] virtual bool isWaitingForUser() const { return false; }
};

/// @brief A scope held across a suspension: none once its owner is gone.
class ToolScopeRef {
public:
    explicit ToolScopeRef(ToolCallScope &scope)
        : m_owner(scope.scopeOwner())
        , m_scope(&scope)
    {
    }
    [[nodiscard]] ToolCallScope *get() const { return m_owner ? m_scope : nullptr; }
    explicit operator bool() const { return !m_owner.isNull(); }

private:
    QPointer<QObject> m_owner;
    ToolCallScope *m_scope;
};
