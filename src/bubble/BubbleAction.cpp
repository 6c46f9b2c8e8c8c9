#include "bubble/BubbleAction.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace BubbleText {

QString firstGraphemes(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count)
            return text.first(finder.position());
    }
    return text;
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() >= 0)
        ++seen;
    return seen;
}

bool isEligibleSelection(const QString &text)
{
    return graphemeCount(text.trimmed()) > 1;
}

} // namespace BubbleText

namespace {

QString bubbleQuoted(const QString &excerpt)
{
    return u"\"\"\"\n"_s + excerpt + u"\n\"\"\""_s;
}

// Selected text must not end the explain block early: a closing tag of the wrapper inside it
// would leave the rest of the selection outside, where title cleaning and memory learning read it.
QString bubbleNeutralizedForWrapper(QString excerpt)
{
    static const QRegularExpression closing(u"</(quorvel_action|selected_text)"_s,
        QRegularExpression::CaseInsensitiveOption);
    excerpt.replace(closing, u"<\\/\\1"_s);
    return excerpt;
}

} // namespace

QuorvelBubbleAction QuorvelBubbleAction::ask(QString question)
{
    QuorvelBubbleAction action(Kind::ask);
    action.m_question = std::move(question);
    return action;
}

std::optional<QString> QuorvelBubbleAction::title() const
{
    switch (m_kind) {
    case Kind::summarize:
        return u"Summarize"_s;
    case Kind::explain:
        return u"Explain"_s;
    case Kind::rewrite:
        return u"Rewrite"_s;
    case Kind::translate:
        return u"Translate"_s;
    case Kind::fixGrammar:
        return u"Fix grammar"_s;
    case Kind::copyMarkdown:
        return u"Copy as Markdown"_s;
    case Kind::ask:
        break;
    }
    return std::nullopt;
}

std::optional<QChar> QuorvelBubbleAction::shortcutLetter() const
{
    switch (m_kind) {
    case Kind::summarize:
        return u'S';
    case Kind::explain:
        return u'E';
    case Kind::rewrite:
        return u'R';
    case Kind::translate:
        return u'T';
    case Kind::fixGrammar:
        return u'G';
    case Kind::copyMarkdown:
        return u'C';
    case Kind::ask:
        break;
    }
    return std::nullopt;
}

std::optional<QString> QuorvelBubbleAction::keyHint() const
{
    if (const auto letter = shortcutLetter())
        return u"Alt+"_s + *letter;
    return std::nullopt;
}

QString QuorvelBubbleAction::resultTitle() const
{
    switch (m_kind) {
    case Kind::summarize:
        return u"Summary"_s;
    case Kind::explain:
        return u"Explanation"_s;
    case Kind::rewrite:
        return u"Rewrite"_s;
    case Kind::translate:
        return u"Translation"_s;
    case Kind::fixGrammar:
        return u"Corrected"_s;
    case Kind::copyMarkdown:
        return u"Markdown"_s;
    case Kind::ask:
        break;
    }
    return u"Answer"_s;
}

QString QuorvelBubbleAction::symbol() const
{
    switch (m_kind) {
    case Kind::summarize:
        return u"text.alignleft"_s;
    case Kind::explain:
        return u"lightbulb"_s;
    case Kind::rewrite:
        return u"wand.and.sparkles"_s;
    case Kind::translate:
        return u"character.bubble"_s;
    case Kind::fixGrammar:
        return u"checkmark.seal"_s;
    case Kind::copyMarkdown:
        return u"doc.on.clipboard"_s;
    case Kind::ask:
        break;
    }
    return u"sparkles"_s;
}

QString QuorvelBubbleAction::prompt(const QString &selection, const QString &language) const
{
    const QString excerpt = BubbleText::firstGraphemes(selection, BubbleText::excerptLimit);
    switch (m_kind) {
    case Kind::summarize:
        return u"Summarize the following text clearly and concisely:\n\n"_s + bubbleQuoted(excerpt);
    case Kind::rewrite:
        return u"Rewrite the following text to be clearer and more polished while preserving its original meaning "
               u"and tone. Return only the rewritten text:\n\n"_s
            + bubbleQuoted(excerpt);
    case Kind::fixGrammar:
        return u"Correct the spelling, grammar, and punctuation of the following text. Change nothing else \u2014 "
               u"keep the author's wording, tone, and formatting intact. Return only the corrected text:\n\n"_s
            + bubbleQuoted(excerpt);
    case Kind::copyMarkdown:
        return u"Convert the following text into clean, well-formed Markdown. Infer headings, lists, emphasis, "
               u"links, and code blocks from its structure; invent no content. Return only the Markdown, with no "
               u"fenced wrapper around the whole document:\n\n"_s
            + bubbleQuoted(excerpt);
    case Kind::translate:
        return u"Translate the following text into "_s + language + u". If it is already in "_s + language
            + u", translate it into English instead. Preserve tone, formatting, and any code or proper nouns. "
              u"Return only the translation, with no preamble and no note about which language you chose:\n\n"_s
            + bubbleQuoted(excerpt);
    case Kind::ask:
        return m_question + u"\n\nHere is the text I'm asking about:\n\n"_s + bubbleQuoted(excerpt);
    case Kind::explain:
        break;
    }
    return u"<quorvel_action type=\"explain\">\n"_s
           u"Explain the selected text in simple, plain language. Start with the direct meaning, then add short "
           u"supporting points only when they help. If it contains a term, concept, error, or code, say what it is "
           u"and why it matters. Do not repeat the selection or add a generic \u201CExplanation\u201D heading.\n\n"
           u"<selected_text>\n"_s
        + bubbleNeutralizedForWrapper(excerpt) + u"\n</selected_text>\n</quorvel_action>"_s;
}

QString QuorvelBubbleAction::displayText(const QString &selection) const
{
    if (m_kind == Kind::ask)
        return u"Ask about selected text"_s;
    if (m_kind != Kind::explain)
        return *title();
    static const QRegularExpression whitespace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString collapsed = QString(selection).replace(whitespace, u" "_s).trimmed();
    if (BubbleText::graphemeCount(collapsed) > BubbleText::displayLimit) {
        collapsed = BubbleText::firstGraphemes(collapsed, BubbleText::displayLimit);
        while (collapsed.endsWith(u' '))
            collapsed.chop(1);
        collapsed += u"\u2026"_s;
    }
    if (collapsed.isEmpty())
        return u"Explain selected text"_s;
    return u"Explain selected text\n\n\u201C"_s + collapsed + u"\u201D"_s;
}

QString QuorvelBubbleAction::targetLanguageName(const QLocale &locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return u"English"_s;
    // The language's own name, not a regional variant's ("British English").
    if (locale.language() == QLocale::English)
        return u"English"_s;
    const QString name = QLocale(locale.language()).nativeLanguageName();
    return name.isEmpty() ? u"English"_s : name;
}

const QList<QuorvelBubbleAction> &QuorvelBubbleAction::primaryActions()
{
    static const QList<QuorvelBubbleAction> list { Kind::summarize, Kind::explain, Kind::rewrite };
    return list;
}

const QList<QuorvelBubbleAction> &QuorvelBubbleAction::secondaryActions()
{
    static const QList<QuorvelBubbleAction> list { Kind::translate, Kind::fixGrammar, Kind::copyMarkdown };
    return list;
}

size_t qHash(const QuorvelBubbleAction &action, size_t seed)
{
    return qHashMulti(seed, action.position(), action.question());
}
