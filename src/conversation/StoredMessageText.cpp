#include "conversation/StoredMessageText.h"

#include "models/ToolActivityText.h"

#include <QtCore/QRegularExpression>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

QString displayTextForStoredUserMessage(const QString &content)
{
    static const std::array<std::pair<QRegularExpression, QString>, 4> rules { {
        { QRegularExpression(u"(?s)<quorvel_action type=\"explain\">.*?</quorvel_action>"_s),
            u"Explain selected text"_s },
        { QRegularExpression(
              u"(?s)\\n?The user has attached a document named \"([^\"]*)\":\\s*<document>.*?</document>"_s),
            u"\U0001F4CE \\1"_s },
        { QRegularExpression(
              u"(?s)\\n?The user pasted the following content from their clipboard:\\s*<pasted>.*?</pasted>"_s),
            u"\U0001F4CB Pasted text"_s },
        { QRegularExpression(u"(?s)\\n?The following text is currently visible on the user's screen "
                             "\\(([^)]*)\\):\\s*<screen>.*?</screen>"_s),
            u"\U0001F5A5\uFE0F Screen: \\1"_s },
    } };
    QString text = content;
    for (const auto &[pattern, replacement] : rules)
        text.replace(pattern, replacement);
    return text.trimmed();
}

QString screenSecretWarningText(const QStringList &labels)
{
    return u"Heads up \u2014 "_s + (labels.size() == 1 ? u"what looks like a"_s : u"what look like"_s) + u' '
        + joinedList(labels)
        + u" on your screen. It's been hidden from the AI, but double-check before sharing your screen."_s;
}
