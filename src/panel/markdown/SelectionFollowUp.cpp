#include "panel/markdown/SelectionFollowUp.h"

#include "base/text/Graphemes.h"

#include <QStringBuilder>

using namespace Qt::StringLiterals;

namespace SelectionFollowUp {

std::optional<QString> cleanedSelection(const QString &selection)
{
    // QString::trimmed removes white space and line breaks at both ends; a paragraph or line separator
    // that a text view puts into a selection counts as a line feed.
    QString s = selection.trimmed();
    s.replace(u'\n', u' ');
    s.replace(QChar::ParagraphSeparator, u' ');
    s.replace(QChar::LineSeparator, u' ');
    if (s.isEmpty())
        return std::nullopt;
    // Characters are user-perceived characters, so an emoji or an accented letter is never split.
    if (s.size() > quoteLimit && Graphemes::count(s) > quoteLimit)
        s = s.left(Graphemes::offsetAfter(s, quoteLimit)) + u'\u2026';
    return s;
}

QString explainQuery(const QString &cleaned)
{
    return u"Explain this part of your previous response: \""_s % cleaned % u"\""_s;
}

QString askQuery(const QString &cleaned)
{
    return u"Regarding \""_s % cleaned % u"\": "_s;
}

bool offersFollowUps(const QString &selection)
{
    return !selection.trimmed().isEmpty();
}

} // namespace SelectionFollowUp
