/*
 * Holds the decisions behind the e-mail review form as functions of the field values, without
 * state of their own. Recipient text is parsed into lists, which the red-row checks, the summary
 * and sendRefusal then work on. Adding attachments is the one part that touches the file system,
 * through EmailAttachments.
 */
#include "integrations/google/EmailReviewFormLogic.h"

#include "base/text/TextHelpers.h"
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/GoogleEventInputs.h"

#include <QtCore/QRegularExpression>

#include <QtCore/QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// True for an empty list, so callers that need at least one address must test for that separately.
bool allValid(const QStringList &addresses)
{
    return std::all_of(addresses.cbegin(), addresses.cend(), &EmailReviewForm::isValidAddress);
}

} // namespace

namespace EmailReviewForm {

QStringList parseRecipients(const QString &text)
{
    static const QRegularExpression separators(u"[,;\n]"_s);
    QStringList recipients;
    QSet<QString> seen;
    for (const QString &piece : text.split(separators)) {
        const QString address = piece.trimmed();
        if (address.isEmpty())
            continue;
        // The lower-case key serves the comparison only; the list keeps the address as typed.
        const QString key = address.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        recipients.append(address);
    }
    return recipients;
}

bool isValidAddress(const QString &address)
{
    // The same rule as the mail tools' inputs.
    return GoogleToolLogic::isValidAddress(address);
}

bool hasMessageContent(const QString &body, const QList<EmailAttachment> &attachments)
{
    return !body.trimmed().isEmpty() || !attachments.isEmpty();
}

bool canGenerate(bool isGenerating, const QString &body, const QString &subject)
{
    // Blank subjects are judged by spaces and tabs, as in the prompt builder, so a subject that
    // enables Generate also gets its block in the prompt.
    return !isGenerating && (!body.trimmed().isEmpty() || !trimmedOfSpacesAndTabs(subject).isEmpty());
}

QString summaryText(const QStringList &to, const QStringList &cc, const QList<EmailAttachment> &attachments)
{
    if (to.isEmpty())
        return u"Add a recipient to send."_s;
    QString text = u"Sends to "_s + to.first();
    // Counts everyone but the first To address: two To and one Cc give "and 2 others". The early
    // return above keeps this from going below zero.
    const qsizetype others = to.size() + cc.size() - 1;
    if (others >= 1)
        text += u" and %1 other%2"_s.arg(others).arg(others == 1 ? u""_s : u"s"_s);
    if (!attachments.isEmpty()) {
        qint64 total = 0;
        for (const EmailAttachment &attachment : attachments)
            total += attachment.byteCount;
        const qsizetype files = attachments.size();
        text += u" with %1 file%2 (%3)"_s.arg(files)
                    .arg(files == 1 ? u""_s : u"s"_s)
                    .arg(EmailAttachments::byteCountText(total));
    }
    return text + u" via Gmail."_s;
}

bool toIsInvalid(const QStringList &to, bool refusalShown)
{
    // An empty list passes allValid, so a form not yet filled in stays neutral until a refusal is
    // shown.
    return !allValid(to) || (to.isEmpty() && refusalShown);
}

bool ccIsInvalid(const QStringList &cc)
{
    return !allValid(cc);
}

std::optional<Refusal> sendRefusal(const EmailDraft &draft)
{
    // Has to come before the address check, which an empty list would pass.
    if (draft.to.isEmpty())
        return Refusal { noRecipientMessage, Field::to };
    if (!allValid(draft.to))
        return Refusal { badToMessage, Field::to };
    if (!allValid(draft.cc))
        return Refusal { badCcMessage, Field::cc };
    // One trim for the check and its message: a subject of blanks or line breaks alone is empty.
    if (draft.subject.trimmed().isEmpty())
        return Refusal { noSubjectMessage, Field::subject };
    // No single one-line field is to blame here, so the refusal names no focus.
    if (!hasMessageContent(draft.body, draft.attachments))
        return Refusal { noContentMessage, std::nullopt };
    return std::nullopt;
}

AttachResult addAttachments(QList<EmailAttachment> current, const QList<QUrl> &files)
{
    // The by-value list grows as files are accepted, so duplicates and the limit are checked
    // against files from this same call too. A file that does not fit is skipped without ending
    // the loop: with 20 MB attached, a 10 MB file is refused and a 5 MB file after it still goes
    // in.
    AttachResult result;
    for (const QUrl &url : files) {
        // Tested before the file is looked at, so an attached file that has since vanished raises
        // no problem when it is chosen again.
        const bool attached
            = std::any_of(current.cbegin(), current.cend(), [&url](const EmailAttachment &a) { return a.url == url; });
        if (attached)
            continue;
        EmailAttachment attachment;
        try {
            attachment = EmailAttachments::make(url);
        } catch (const EmailAttachments::AttachmentError &error) {
            // Later problems do not replace the first one.
            if (!result.firstProblem)
                result.firstProblem = error.description();
            continue;
        }
        if (!EmailAttachments::fitsLimit(current, attachment)) {
            if (!result.firstProblem)
                result.firstProblem = EmailAttachments::AttachmentError(
                    EmailAttachments::AttachmentError::Kind::wouldExceedLimit, attachment.filename)
                                          .description();
            continue;
        }
        current.append(std::move(attachment));
    }
    result.attachments = std::move(current);
    return result;
}

} // namespace EmailReviewForm
