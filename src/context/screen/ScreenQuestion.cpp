#include "context/screen/ScreenQuestion.h"

#include "context/screen/WordSplitting.h"

#include <QtCore/QSet>

#include <array>

namespace {

ScreenQuestion::Services &installed()
{
    static ScreenQuestion::Services services;
    return services;
}

bool holds(const std::function<bool(const QString &)> &test, const QString &text)
{
    return test && test(text);
}

const QSet<QString> &screenWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word :
            { "this", "that", "these", "those", "here", "it", "they", "them", "above", "below", "current", "currently",
                "screen", "page", "window", "tab", "document", "selection", "selected", "highlighted", "visible",
                "shown", "displayed", "summarize", "summarise", "summary", "explain", "translate", "rewrite",
                "rephrase", "fix", "debug", "review", "improve", "refactor", "continue", "reply", "respond", "follow",
                "look", "looking", "looks", "see", "seeing", "seen", "view", "viewing", "describe", "identify", "read",
                "recognize", "recognise", "picture", "image", "photo", "photos", "screenshot" })
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

constexpr std::array screenPhrases { u"the error", u"the code", u"the text", u"on my screen", u"on screen",
    u"what does" };

constexpr qsizetype shortRequestWords = 5;

} // namespace

void ScreenQuestion::setServices(Services services)
{
    installed() = std::move(services);
}

bool mentionsIntegration(const QString &text)
{
    const auto &s = installed();
    return holds(s.namesMentionSource, text) || holds(s.asksGoogleArea, text) || holds(s.mentionsTodoList, text)
        || holds(s.mentionsSlack, text) || holds(s.mentionsNotion, text) || holds(s.looksLikeGitHubRequest, text)
        || holds(s.mentionsLinear, text);
}

bool questionRefersToScreen(const QString &text)
{
    const QString lower = text.toLower();
    const QStringList words = splitIntoWords(lower);
    if (words.size() < shortRequestWords && !mentionsIntegration(text))
        return true;
    const auto &math = installed().mathProblemScore;
    if (math && math(text) >= 2)
        return true;
    for (const QString &word : words) {
        if (screenWords().contains(word))
            return true;
    }
    for (const auto phrase : screenPhrases) {
        if (lower.contains(QStringView(phrase)))
            return true;
    }
    return false;
}
