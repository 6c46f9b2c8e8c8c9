/*
 * Holds the e-mail form's fields as typed and builds a draft from them whenever one is needed.
 * Fields are loaded from the card's flow, and edits go back to the card through draftEdited(). A
 * writing run is a coroutine owned by m_generation; it can resume after the form is gone, so it
 * checks a QPointer before touching members. A refused Send fills m_validation, which also
 * switches on the marks for an empty subject or body.
 */
#include "EmailReviewFormModel.h"

#include "base/async/Cancellation.h"
#include "integrations/google/EmailAttachments.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace {

QString fieldName(EmailReviewForm::Field field)
{
    switch (field) {
    case EmailReviewForm::Field::to:
        return u"to"_s;
    case EmailReviewForm::Field::cc:
        return u"cc"_s;
    case EmailReviewForm::Field::subject:
        return u"subject"_s;
    }
    return {};
}

} // namespace

EmailReviewFormModel::EmailReviewFormModel(QObject *parent)
    : QObject(parent)
{
}

EmailReviewFormModel::~EmailReviewFormModel()
{
    // A form that closes has no use for the text still being written.
    m_generation.cancel();
}

void EmailReviewFormModel::setCard(EmailReviewCard *card)
{
    if (card == m_card)
        return;
    if (m_card)
        disconnect(m_card, nullptr, this, nullptr);
    m_card = card;
    if (card) {
        loadDraft(card->flow().subject);
        // Only a replaced draft reloads the fields. A plain changed() is just forwarded, so typed
        // text survives a change of stage.
        connect(card, &EmailReviewCard::draftReplaced, this, [this] {
            if (m_card)
                loadDraft(m_card->flow().subject);
        });
        connect(card, &EmailReviewCard::changed, this, &EmailReviewFormModel::changed);
    }
    Q_EMIT cardChanged();
    Q_EMIT changed();
    // Catches up on a showing that came before the card. It has to follow loadDraft(), since the
    // run starts from the loaded fields, and the exchange clears the flag so that another card
    // does not trigger it again.
    if (card && std::exchange(m_shownWithoutCard, false))
        autoGenerateIfNeeded();
}

// Sets the members directly instead of through the setters, so that loading a draft is not
// reported back to the card as an edit. Two recipients become one line joined by a comma and a
// space, which currentDraft() parses again.
void EmailReviewFormModel::loadDraft(const EmailDraft &draft)
{
    m_to = draft.to.join(u", "_s);
    m_cc = draft.cc.join(u", "_s);
    m_subject = draft.subject;
    m_body = draft.body;
    m_attachments = draft.attachments;
    Q_EMIT changed();
}

void EmailReviewFormModel::draftEdited()
{
    Q_EMIT changed();
    if (m_card)
        m_card->draftChanged(currentDraft());
}

// An unchanged text returns early, so a field that echoes the value it was just given does not
// count as an edit. The other text setters do the same.
void EmailReviewFormModel::setTo(const QString &text)
{
    if (text == m_to)
        return;
    m_to = text;
    draftEdited();
}

void EmailReviewFormModel::setCc(const QString &text)
{
    if (text == m_cc)
        return;
    m_cc = text;
    draftEdited();
}

void EmailReviewFormModel::setSubject(const QString &text)
{
    if (text == m_subject)
        return;
    m_subject = text;
    draftEdited();
}

void EmailReviewFormModel::setBodyText(const QString &text)
{
    if (text == m_body)
        return;
    m_body = text;
    draftEdited();
}

QVariantList EmailReviewFormModel::attachmentRows() const
{
    QVariantList rows;
    for (const EmailAttachment &attachment : m_attachments) {
        const QString size = EmailAttachments::byteCountText(attachment.byteCount);
        rows.append(QVariantMap { { u"id"_s, attachment.id }, { u"filename"_s, attachment.filename },
            { u"sizeText"_s, size }, { u"symbol"_s, EmailAttachments::symbolName(attachment) },
            { u"help"_s, QString(attachment.filename + u" — "_s + size) } });
    }
    return rows;
}

bool EmailReviewFormModel::showsProgress() const
{
    return m_isGenerating || (m_card && m_card->isDrafting());
}

QString EmailReviewFormModel::errorLine() const
{
    return m_generateError.isEmpty() ? m_attachError : m_generateError;
}

bool EmailReviewFormModel::toInvalid() const
{
    return EmailReviewForm::toIsInvalid(EmailReviewForm::parseRecipients(m_to), !m_validation.isEmpty());
}

bool EmailReviewFormModel::ccInvalid() const
{
    return EmailReviewForm::ccIsInvalid(EmailReviewForm::parseRecipients(m_cc));
}

bool EmailReviewFormModel::subjectInvalid() const
{
    // Stays quiet until Send has been refused. From then on a subject of nothing but spaces is
    // marked, even if the refusal was about another field.
    return !m_validation.isEmpty() && m_subject.trimmed().isEmpty();
}

bool EmailReviewFormModel::bodyInvalid() const
{
    return !m_validation.isEmpty() && !EmailReviewForm::hasMessageContent(m_body, m_attachments);
}

QString EmailReviewFormModel::summaryText() const
{
    return EmailReviewForm::summaryText(
        EmailReviewForm::parseRecipients(m_to), EmailReviewForm::parseRecipients(m_cc), m_attachments);
}

bool EmailReviewFormModel::canGenerate() const
{
    return EmailReviewForm::canGenerate(m_isGenerating, m_body, m_subject);
}

void EmailReviewFormModel::setFocusedField(const QString &field)
{
    if (field == m_focusedField)
        return;
    m_focusedField = field;
    Q_EMIT focusChanged();
}

EmailDraft EmailReviewFormModel::currentDraft() const
{
    return { EmailReviewForm::parseRecipients(m_to), EmailReviewForm::parseRecipients(m_cc), m_subject, m_body,
        m_attachments };
}

void EmailReviewFormModel::send()
{
    // The run will overwrite subject and body, so nothing is sent until it has ended.
    if (m_isGenerating)
        return;
    const EmailDraft draft = currentDraft();
    if (const auto refusal = EmailReviewForm::sendRefusal(draft)) {
        m_validation = refusal->message;
        // A refusal may name no field; the focus then stays where it is.
        if (refusal->focus)
            setFocusedField(fieldName(*refusal->focus));
        Q_EMIT changed();
        return;
    }
    m_validation.clear();
    Q_EMIT changed();
    if (m_card)
        m_card->send(draft);
}

void EmailReviewFormModel::generate()
{
    if (!m_card || !canGenerate())
        return;
    // Raised before the start: should a run end within start(), raising the flag afterwards would
    // leave it stuck at true.
    m_isGenerating = true;
    m_generateError.clear();
    Q_EMIT changed();
    QPointer<EmailReviewFormModel> self(this);
    const EmailDraft draft = currentDraft();
    // The lambda is not a coroutine itself. It only returns the task of runGenerate(), which has
    // its own copy of the draft, so the captures need not outlive the call.
    m_generation = TaskHandle::start([self, draft](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runGenerate(draft);
    });
}

QCoro::Task<void> EmailReviewFormModel::runGenerate(EmailDraft draft)
{
    QPointer<EmailReviewFormModel> self(this);
    QPointer<EmailReviewCard> card = m_card;
    std::optional<GeneratedEmail> written;
    QString failure;
    try {
        if (card) {
            auto writing = card->generate(std::move(draft));
            written = co_await writing;
        }
    } catch (const CancelledError &) {
        // The draft was closed or written again meanwhile: nothing to show.
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The form may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (written) {
        // Recipients and attachments stay as they are.
        m_subject = written->subject;
        m_body = written->body;
    }
    m_generateError = failure;
    // Reached after success, error and cancel alike, so the form does not stay locked.
    m_isGenerating = false;
    Q_EMIT changed();
}

void EmailReviewFormModel::autoGenerateIfNeeded()
{
    if (!m_card) {
        m_shownWithoutCard = true;
        return;
    }
    if (!m_card->autoGenerate() || m_hasAutoGenerated)
        return;
    // Set before the attempt, so a run that generate() declines is not tried again either.
    m_hasAutoGenerated = true;
    generate();
}

void EmailReviewFormModel::addAttachments(const QList<QUrl> &files)
{
    EmailReviewForm::AttachResult added = EmailReviewForm::addAttachments(m_attachments, files);
    // Must be compared before the next line moves the list away.
    const bool grew = added.attachments != m_attachments;
    m_attachments = std::move(added.attachments);
    m_attachError = added.firstProblem.value_or(QString());
    // Only the refusal for missing content is settled by a file; one about a recipient, for
    // example, stays.
    if (!m_attachments.isEmpty() && m_validation == EmailReviewForm::noContentMessage)
        m_validation.clear();
    // When no file was added, changed() still shows the problem, but the card gets no edit to
    // record.
    if (grew)
        draftEdited();
    else
        Q_EMIT changed();
}

bool EmailReviewFormModel::handleDrop(const QList<QUrl> &files)
{
    if (showsProgress())
        return false;
    for (const QUrl &url : files)
        if (url.isLocalFile())
            addAttachments({ url });
    return true;
}

void EmailReviewFormModel::removeAttachment(const QString &id)
{
    m_attachments.removeIf([&id](const EmailAttachment &attachment) { return attachment.id == id; });
    m_attachError.clear();
    draftEdited();
}

void EmailReviewFormModel::focusNext(const QString &field)
{
    if (field == u"to"_s) {
        setFocusedField(u"cc"_s);
    } else if (field == u"cc"_s) {
        setFocusedField(u"subject"_s);
    } else if (field == u"subject"_s) {
        // The body has no field name, so the name is cleared and the counter raised. A new number
        // lets a repeated request be noticed although the name was already empty.
        m_focusedField.clear();
        ++m_bodyFocusToken;
        Q_EMIT focusChanged();
    }
}

void EmailReviewFormModel::cancel()
{
    if (m_card)
        m_card->cancel();
}
