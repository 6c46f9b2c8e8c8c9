// The e-mail review card of the approval deck: what it draws of the e-mail flow (the remembered
// flow while the deck fades out), and its decisions handed to the view model. The form's own state
// lives in EmailReviewFormModel, made anew each time the form is shown.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class ApprovalDeckModel;
class SpotlightViewModel;

/// @brief Main thread; one per approval deck.
class EmailReviewCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The approval panel makes the e-mail card")

    /// "review", "sending" or "failed".
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool composeMode READ composeMode NOTIFY changed)
    Q_PROPERTY(bool autoGenerate READ autoGenerate NOTIFY changed)
    Q_PROPERTY(bool isDrafting READ isDrafting NOTIFY changed)
    Q_PROPERTY(bool showsHeader READ showsHeader NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    /// The progress line while sending.
    Q_PROPERTY(QString sendingTitle READ sendingTitle NOTIFY changed)

public:
    EmailReviewCard(SpotlightViewModel &viewModel, ApprovalDeckModel &deck, QObject *parent = nullptr);

    /// The flow drawn: the deck's displayed one; review of an empty draft when it has none.
    [[nodiscard]] EmailFlowState flow() const;
    [[nodiscard]] QString stage() const;
    [[nodiscard]] QString message() const { return flow().message; }
    [[nodiscard]] bool composeMode() const;
    [[nodiscard]] bool autoGenerate() const;
    [[nodiscard]] bool isDrafting() const;
    [[nodiscard]] bool showsHeader() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString sendingTitle() const;

    /// The form's Send, and "Try Again" with the failed draft.
    void send(const EmailDraft &draft);
    /// Every edit of the form: the draft's ledger record follows it (nothing without a record).
    void draftChanged(const EmailDraft &draft);
    /// "Edit Draft": the failed draft back into review.
    void editFailed(const EmailDraft &draft);
    /// Writes subject and body; throws what the view model's generation throws.
    [[nodiscard]] QCoro::Task<GeneratedEmail> generate(EmailDraft draft);

    Q_INVOKABLE void retry();
    Q_INVOKABLE void edit();
    /// The close control, "Don't Send", and the writing progress's cancel; run after the current
    /// event, so the card finishes its own handling of the click first.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    /// The draft of the flow drawn changed (the view model republished it).
    void draftReplaced();

private:
    void refresh();

    QPointer<SpotlightViewModel> m_viewModel;
    QPointer<ApprovalDeckModel> m_deck;
    EmailFlowState m_shown;
};
