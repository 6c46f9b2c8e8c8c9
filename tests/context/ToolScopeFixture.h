// The conversation as one tool call sees it, recording labels and citations.
#pragma once

#include "base/async/ManualClock.h"
#include "conversation/ledger/ActionLedger.h"
#include "conversation/tools/ToolCallScope.h"

#include <QtCore/QObject>

class RecordingToolScope final : public QObject, public ToolCallScope {
public:
    RecordingToolScope()
        : ledgerStore(nullptr, ledgerClock)
    {
    }

    QStringList labels;
    QList<VaultCitation> citations;
    QStringList documents;
    ReviewFlows::TurnGuards guards;
    ReviewFlows cards;
    ManualClock ledgerClock;
    ActionLedger ledgerStore;

    void showProgress(const QString &label) override { labels.append(label); }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return cards; }
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    ActionLedger &ledger() override { return ledgerStore; }
    void addVaultToolCitations(const QList<VaultCitation> &added) override { citations.append(added); }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    std::optional<QUuid> requestID() const override { return QUuid(); }
    ConversationToolUse marksSoFar() const override { return {}; }
    QObject *scopeOwner() override { return this; }
};
