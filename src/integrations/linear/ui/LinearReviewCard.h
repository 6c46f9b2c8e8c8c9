// The Linear write card of the approval deck: what it draws of the Linear review flow (the
// remembered flow while the deck fades out), and the user's decisions handed to the review flow.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ApprovalDeckModel;
class SpotlightViewModel;

/// @brief Main thread; one per approval deck. The card follows the flow it is handed alone.
class LinearReviewCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The approval panel makes the Linear card")

    /// "review", "submitting" or "failed".
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    /// "createIssue", "comment" or "update".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    /// The kind's own title ("Create an issue", …), for the working view.
    Q_PROPERTY(QString kindTitle READ kindTitle NOTIFY changed)
    Q_PROPERTY(bool showsHairline READ showsHairline NOTIFY changed)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY changed)
    Q_PROPERTY(QStringList changeLines READ changeLines NOTIFY changed)
    /// The draft's title and body, the form's starting texts.
    Q_PROPERTY(QString draftTitle READ draftTitle NOTIFY changed)
    Q_PROPERTY(QString draftBody READ draftBody NOTIFY changed)
    /// "Create", "Comment" or "Apply".
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)

public:
    /// Where the decisions go; unset parts do nothing (tests and previews set their own).
    struct Actions {
        std::function<void(const LinearWriteDraft &)> submit;
        std::function<void(const LinearWriteDraft &)> draftChanged;
        std::function<void()> cancel;
    };

    /// The flow shown: the deck's displayed one.
    LinearReviewCard(SpotlightViewModel &viewModel, ApprovalDeckModel &deck, QObject *parent = nullptr);
    /// A card over a flow handed in (previews and tests of the screens).
    explicit LinearReviewCard(Actions actions, QObject *parent = nullptr);

    /// Shows `flow` (the deck-less card).
    void setFlow(const LinearFlowState &flow);
    /// The flow drawn; review of an empty create draft when there is none.
    [[nodiscard]] LinearFlowState flow() const;

    [[nodiscard]] QString stage() const;
    [[nodiscard]] QString kind() const;
    [[nodiscard]] QString headerTitle() const;
    [[nodiscard]] QString kindTitle() const;
    [[nodiscard]] bool showsHairline() const;
    [[nodiscard]] bool closeEnabled() const;
    [[nodiscard]] QString message() const { return flow().message; }
    [[nodiscard]] QString reviewTitle() const;
    [[nodiscard]] QStringList changeLines() const;
    [[nodiscard]] QString draftTitle() const { return flow().subject.title; }
    [[nodiscard]] QString draftBody() const { return flow().subject.body; }
    [[nodiscard]] QString submitLabel() const;

    /// The short form's submit is enabled for these edited texts.
    Q_INVOKABLE bool canSubmitForm(const QString &title, const QString &body) const;
    /// The form's submit: the draft with the edited texts trimmed.
    Q_INVOKABLE void submitForm(const QString &title, const QString &body);
    /// Every edit of the form: the draft with the untrimmed texts.
    Q_INVOKABLE void formEdited(const QString &title, const QString &body);
    /// Try Again: the failed draft, unchanged.
    Q_INVOKABLE void retry();
    /// Every edit of the composer.
    void draftEdited(const LinearWriteDraft &draft);
    /// The composer's Create issue.
    void submit(const LinearWriteDraft &draft);
    /// Discard and the close control; run after the current event, so the card finishes its own
    /// handling of the click first. Ignored while submitting.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    void refresh();
    [[nodiscard]] LinearWriteDraft withTexts(const QString &title, const QString &body) const;

    QPointer<ApprovalDeckModel> m_deck;
    Actions m_actions;
    LinearFlowState m_flow = LinearFlowState::approval({});
};
