#include "context/screen/ContextBlocks.h"

#include "account/PrivacyRedactor.h"
#include "base/text/TokenEstimate.h"
#include "context/screen/ScreenQuestion.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

constexpr qsizetype questionBudget = 6000;
constexpr qsizetype documentBudget = 10000;
constexpr qsizetype screenLines = 1000;
constexpr qsizetype screenBudget = 10000;
constexpr qsizetype messageBudget = 24000;
constexpr qsizetype rereadLines = 300;
constexpr qsizetype rereadBudget = 3000;
constexpr qsizetype projectFilesBudget = 14000;

bool isHorizontalSpace(QChar c)
{
    return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != QChar(0x85) && c != QChar(0x2028)
        && c != QChar(0x2029);
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView trimmedHorizontally(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

bool screenApplies(const std::optional<CapturedContext> &context, const QString &question)
{
    return context && !context->isBlank() && questionRefersToScreen(question);
}

} // namespace

QString ContextBlocks::leadLine(CapturedContext::Source source)
{
    switch (source) {
    case CapturedContext::Source::accessibility:
        return QStringLiteral("Text-only transcription of the active page, main content first, including content "
                              "below the fold. It can't show images, rendered math, charts, diagrams, or "
                              "handwriting, so something missing from it may still be on their screen:");
    case CapturedContext::Source::screenOCR:
        break;
    }
    return QStringLiteral("The following text is currently visible on their screen:");
}

QString ContextBlocks::condensedScreenText(const QString &text, qsizetype maxLines, qsizetype tokenBudget)
{
    QStringList kept;
    QSet<QStringView> seen;
    qsizetype lineStart = 0;
    const QStringView all(text);
    for (qsizetype i = 0; i <= all.size() && kept.size() < maxLines; ++i) {
        if (i < all.size() && !isNewline(all.at(i)))
            continue;
        const QStringView line = trimmedHorizontally(all.mid(lineStart, i - lineStart));
        lineStart = i + 1;
        if (line.isEmpty() || seen.contains(line))
            continue;
        seen.insert(line);
        kept.append(line.toString());
    }
    return truncateToTokenBudget(kept.join(u'\n'), tokenBudget);
}

QString ContextBlocks::promptBlock(const AttachedDocument &document)
{
    if (document.indexed)
        return DocumentSearchLogic::indexedDocumentNote(*document.indexed);
    const QString text = PrivacyRedactor::redact(truncateToTokenBudget(document.text, documentBudget));
    switch (document.kind) {
    case AttachedDocument::Kind::file:
        return QStringLiteral("\nThe user has attached a document named \"") + document.filename
            + QStringLiteral("\":\n<document>\n") + text + QStringLiteral("\n</document>");
    case AttachedDocument::Kind::pasted:
        return QStringLiteral("\nThe user pasted the following content from their clipboard:\n<pasted>\n") + text
            + QStringLiteral("\n</pasted>");
    case AttachedDocument::Kind::screen:
        return QStringLiteral("\nThe following text is currently visible on the user's screen (") + document.filename
            + QStringLiteral("):\n<screen>\n") + text + QStringLiteral("\n</screen>");
    case AttachedDocument::Kind::image:
        break;
    }
    return QStringLiteral("\nThe user has attached an image named \"") + document.filename
        + QStringLiteral("\" to their message.");
}

QString ContextBlocks::composeUserMessage(
    const QString &question, const std::optional<CapturedContext> &context, const QList<AttachedDocument> &documents)
{
    const QString cutQuestion = truncateToTokenBudget(question, questionBudget);
    QString documentText;
    for (const auto &document : documents)
        documentText += promptBlock(document);

    if (screenApplies(context, question)) {
        const QString opening = QStringLiteral("The user is working in ") + context->appName + QStringLiteral(". ")
            + leadLine(context->source) + QStringLiteral("\n\n<screen>\n");
        const QString closing = documentText + QStringLiteral("\nTheir request:\n") + cutQuestion;
        const QString screen = condensedScreenText(context->ocrText, screenLines, screenBudget);
        QString message = opening + screen + QStringLiteral("\n</screen>\n") + closing;
        const qsizetype total = estimatedTokenCount(message);
        if (total > messageBudget) {
            const qsizetype budget = total >= 32744 ? 1000 : 33744 - total;
            message = opening + truncateToTokenBudget(screen, budget)
                + QStringLiteral("\n</screen>\nSome app context was omitted to fit the input budget.\n") + closing;
        }
        return message;
    }
    if (documentText.isEmpty())
        return cutQuestion;
    return QStringLiteral("Answer the user's question:") + documentText + QStringLiteral("\n") + cutQuestion;
}

std::optional<QString> ContextBlocks::rereadNotice(
    const std::optional<CapturedContext> &context, const QString &question)
{
    if (!screenApplies(context, question))
        return std::nullopt;
    const QString screen = condensedScreenText(context->ocrText, rereadLines, rereadBudget);
    if (screen.isEmpty())
        return std::nullopt;
    return QStringLiteral("The user's screen has been re-read for this question. ") + context->appName
        + QStringLiteral(" is now showing the following, which supersedes any screen content earlier in this "
                         "conversation. ")
        + leadLine(context->source) + QStringLiteral("\n\n<screen>\n") + screen + QStringLiteral("\n</screen>");
}

std::optional<QString> ContextBlocks::projectBlock(const std::optional<Project> &project)
{
    if (!project)
        return std::nullopt;
    QStringList parts;
    const QString instructions = project->instructions.trimmed();
    if (!instructions.isEmpty())
        parts.append(QStringLiteral("Follow these project instructions:\n") + instructions);
    if (!project->files.isEmpty()) {
        QStringList files;
        for (const auto &file : project->files)
            files.append(QStringLiteral("<file name=\"") + file.filename + QStringLiteral("\">\n") + file.text
                + QStringLiteral("\n</file>"));
        const QString joined = PrivacyRedactor::redact(truncateToTokenBudget(files.join(u"\n\n"), projectFilesBudget));
        parts.append(QStringLiteral("Reference these project files where relevant:\n<project_files>\n") + joined
            + QStringLiteral("\n</project_files>"));
    }
    if (parts.isEmpty())
        return std::nullopt;
    return QStringLiteral("The user is working inside the \"") + project->name + QStringLiteral("\" project.\n\n")
        + parts.join(u"\n\n");
}
