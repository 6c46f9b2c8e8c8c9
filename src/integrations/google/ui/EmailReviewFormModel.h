// The e-mail review form's state while it is shown: the fields as typed, the attached files, the
// writing run, the last refusal of Send and the field that should have focus.
#pragma once

#include "EmailReviewCard.h"
#include "integrations/google/EmailReviewFormLogic.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

/// @brief Main thread. Made by the form each time it is shown, so a form shown anew starts from
/// the card's draft with everything else at its start.
class EmailReviewFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EmailReviewCard *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY changed)
    Q_PROPERTY(QString cc READ cc WRITE setCc NOTIFY changed)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY changed)
    /// {id, filename, sizeText, symbol, help}, in the order attached.
    Q_PROPERTY(QVariantList attachments READ attachmentRows NOTIFY changed)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY changed)
    /// The writing progress replaces the form (this form's run, or the view model's).
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    /// The error line: the failed writing run's, else the attach action's first problem.
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY changed)
    Q_PROPERTY(bool toInvalid READ toInvalid NOTIFY changed)
    Q_PROPERTY(bool ccInvalid READ ccInvalid NOTIFY changed)
    Q_PROPERTY(bool subjectInvalid READ subjectInvalid NOTIFY changed)
    Q_PROPERTY(bool bodyInvalid READ bodyInvalid NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY changed)
    /// "to", "cc", "subject" or "" (the body, or no field).
    Q_PROPERTY(QString focusedField READ focusedField WRITE setFocusedField NOTIFY focusChanged)
    /// Raised by one to move keyboard focus into the body.
    Q_PROPERTY(int bodyFocusToken READ bodyFocusToken NOTIFY focusChanged)

public:
    explicit EmailReviewFormModel(QObject *parent = nullptr);
    ~EmailReviewFormModel() override;

    [[nodiscard]] EmailReviewCard *card() const { return m_card; }
    /// Loads the card's draft once; later republished drafts reload the five fields.
    void setCard(EmailReviewCard *card);

    [[nodiscard]] QString to() const { return m_to; }
    void setTo(const QString &text);
    [[nodiscard]] QString cc() const { return m_cc; }
    void setCc(const QString &text);
    [[nodiscard]] QString subject() const { return m_subject; }
    void setSubject(const QString &text);
    [[nodiscard]] QString bodyText() const { return m_body; }
    void setBodyText(const QString &text);
    [[nodiscard]] const QList<EmailAttachment> &attachments() const { return m_attachments; }
    [[nodiscard]] QVariantList attachmentRows() const;
    [[nodiscard]] bool isGenerating() const { return m_isGenerating; }
    [[nodiscard]] bool showsProgress() const;
    [[nodiscard]] QString errorLine() const;
    [[nodiscard]] QString validationMessage() const { return m_validation; }
    [[nodiscard]] bool toInvalid() const;
    [[nodiscard]] bool ccInvalid() const;
    [[nodiscard]] bool subjectInvalid() const;
    [[nodiscard]] bool bodyInvalid() const;
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] bool canGenerate() const;
    [[nodiscard]] QString focusedField() const { return m_focusedField; }
    void setFocusedField(const QString &field);
    [[nodiscard]] int bodyFocusToken() const { return m_bodyFocusToken; }

    /// The recipients as parsed, the subject and body as typed, and the attachments.
    [[nodiscard]] EmailDraft currentDraft() const;

    /// Send: the draft goes to the card when every check passes, else the first refusal shows
    /// and the focus moves to its field.
    Q_INVOKABLE void send();
    /// Writes subject and body from the current draft (nothing when it cannot).
    Q_INVOKABLE void generate();
    /// The form's first showing: the automatic writing run, at most once (when the card comes
    /// later, it runs then).
    Q_INVOKABLE void autoGenerateIfNeeded();
    Q_INVOKABLE void addAttachments(const QList<QUrl> &files);
    /// Dropped files, one at a time; false (refused) while the message is being written.
    Q_INVOKABLE bool handleDrop(const QList<QUrl> &files);
    Q_INVOKABLE void removeAttachment(const QString &id);
    /// Return in a one-line field: To to Cc, Cc to Subject, Subject into the body.
    Q_INVOKABLE void focusNext(const QString &field);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void cardChanged();
    void changed();
    void focusChanged();

private:
    void loadDraft(const EmailDraft &draft);
    /// Publishes a change of the current draft and reports it to the card.
    void draftEdited();
    QCoro::Task<void> runGenerate(EmailDraft draft);

    QPointer<EmailReviewCard> m_card;
    QString m_to;
    QString m_cc;
    QString m_subject;
    QString m_body;
    QList<EmailAttachment> m_attachments;
    bool m_isGenerating = false;
    QString m_generateError;
    QString m_attachError;
    QString m_validation;
    QString m_focusedField;
    int m_bodyFocusToken = 0;
    bool m_hasAutoGenerated = false;
    /// The form was shown before its card arrived (the deck hands the card over after loading).
    bool m_shownWithoutCard = false;
    TaskHandle m_generation;
};
