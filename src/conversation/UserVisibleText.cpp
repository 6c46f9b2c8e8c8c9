#include "conversation/UserVisibleText.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

QString userVisibleText(const QString &stored)
{
    static const QRegularExpression explain(u"(?s)<quorvel_action type=\"explain\">.*?</quorvel_action>"_s);
    static const QRegularExpression document(
        u"(?s)\\n?The user has attached a document named \"([^\"]*)\":\\s*<document>.*?</document>"_s);
    static const QRegularExpression pasted(
        u"(?s)\\n?The user pasted the following content from their clipboard:\\s*<pasted>.*?</pasted>"_s);
    static const QRegularExpression screen(
        u"(?s)\\n?The following text is currently visible on the user's screen \\(([^)]*)\\):\\s*<screen>.*?</screen>"_s);
    QString text = stored;
    text.replace(explain, u"Explain selected text"_s);
    text.replace(document, u"\U0001F4CE \\1"_s);
    text.replace(pasted, u"\U0001F4CB Pasted text"_s);
    text.replace(screen, u"\U0001F5A5\uFE0F Screen: \\1"_s);
    return text.trimmed();
}
