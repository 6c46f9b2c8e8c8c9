/*
 * Guesses from the text on screen, the application's name and the form structure what the user is
 * looking at. The text and name are lowered once, then a fixed sequence of rules scores them
 * against phrase and application tables. The first rule to reach its threshold wins, and scores
 * are not compared between rules, so their order is part of the result. The hand-written scanners
 * for addresses, file locations and words work on the original text and keep no state.
 */
#include "suggestions/ScreenIntentLogic.h"

#include <QtCore/QStringList>

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace ScreenIntentLogic {

namespace {

using Kind = DetectedIntent::Kind;

// Entries must be lower-case, because they are searched for inside lowered text and names. An
// application may stand in several tables, as "teams" does under chat and meetings; the order of
// the rules then decides. Trailing spaces are part of a phrase: "var " does not match "variable".
struct Vocabulary {
    QStringList developerApps { u"terminal"_s, u"iterm"_s, u"warp"_s, u"xcode"_s, u"code"_s, u"vscode"_s,
        u"cursor"_s, u"zed"_s, u"intellij"_s, u"pycharm"_s, u"webstorm"_s, u"goland"_s, u"android studio"_s,
        u"console"_s, u"nova"_s, u"fleet"_s, u"sublime text"_s, u"datagrip"_s, u"rubymine"_s, u"phpstorm"_s };
    QStringList chatApps { u"slack"_s, u"discord"_s, u"messages"_s, u"imessage"_s, u"whatsapp"_s, u"telegram"_s,
        u"signal"_s, u"messenger"_s, u"teams"_s, u"google chat"_s, u"wechat"_s, u"line"_s, u"skype"_s };
    QStringList mailApps { u"mail"_s, u"outlook"_s, u"spark"_s, u"airmail"_s, u"thunderbird"_s, u"superhuman"_s,
        u"missive"_s, u"canary"_s, u"mimestream"_s, u"postbox"_s, u"newton"_s, u"hey"_s };
    QStringList meetingApps { u"calendar"_s, u"fantastical"_s, u"cron"_s, u"notion calendar"_s, u"zoom"_s,
        u"meet"_s, u"teams"_s, u"webex"_s };
    QStringList codeApps { u"xcode"_s, u"code"_s, u"vscode"_s, u"visual studio"_s, u"cursor"_s, u"zed"_s,
        u"nova"_s, u"sublime text"_s, u"atom"_s, u"intellij"_s, u"pycharm"_s, u"webstorm"_s, u"goland"_s,
        u"clion"_s, u"rider"_s, u"phpstorm"_s, u"android studio"_s, u"terminal"_s, u"iterm"_s, u"neovim"_s,
        u"vim"_s, u"emacs"_s, u"fleet"_s, u"rubymine"_s, u"datagrip"_s };
    QStringList readingApps { u"preview"_s, u"pages"_s, u"word"_s, u"google docs"_s, u"docs"_s, u"notion"_s,
        u"safari"_s, u"chrome"_s, u"arc"_s, u"firefox"_s, u"edge"_s, u"books"_s, u"acrobat"_s,
        u"adobe acrobat"_s, u"notes"_s, u"obsidian"_s, u"bear"_s, u"pdf expert"_s, u"skim"_s, u"kindle"_s,
        u"readwise"_s };

    QStringList errorPhrases { u"error:"_s, u"exception"_s, u"traceback"_s, u"stack trace"_s, u"fatal error"_s,
        u"panic:"_s, u"segmentation fault"_s, u"uncaught"_s, u"unhandled"_s, u"nullpointerexception"_s,
        u"undefined is not"_s, u"cannot read propert"_s, u"referenceerror"_s, u"typeerror"_s, u"syntaxerror"_s,
        u"command not found"_s, u"no such file"_s, u"permission denied"_s, u"build failed"_s,
        u"compilation failed"_s, u"fatal:"_s, u"errno"_s, u"throw new"_s, u"warning: "_s, u"deprecated"_s,
        u"expected "_s, u"unexpected token"_s };
    QStringList chatPhrases { u"typing\u2026"_s, u"is typing"_s, u"online"_s, u"last seen"_s, u"react to"_s,
        u"reply"_s, u"sent you"_s, u"new message"_s, u"today"_s, u"yesterday"_s, u"delivered"_s, u"read"_s,
        u"@channel"_s, u"@here"_s, u"@everyone"_s, u"added you to"_s, u"started a call"_s };
    QStringList emailPhrases { u"reply all"_s, u"forward"_s, u"subject:"_s, u"unsubscribe"_s, u"inbox"_s,
        u"compose"_s, u"sent from my"_s, u"best regards"_s, u"kind regards"_s, u"warm regards"_s, u"sincerely"_s,
        u"wrote:"_s, u"cc:"_s, u"bcc:"_s, u"fwd:"_s, u"re:"_s };
    QStringList meetingPhrases { u"rsvp"_s, u"accept"_s, u"decline"_s, u"maybe"_s, u"going?"_s, u"agenda"_s,
        u"meeting"_s, u"invite"_s, u"video call"_s, u"join with google meet"_s, u"join zoom meeting"_s,
        u"starts at"_s, u"all day"_s };
    QStringList codePhrases { u"func "_s, u"def "_s, u"class "_s, u"import "_s, u"return "_s, u"var "_s, u"let "_s,
        u"const "_s, u"public "_s, u"private "_s, u"static "_s, u"void "_s, u"function "_s, u"=>"_s, u"();"_s,
        u"});"_s, u"#include"_s, u"#define"_s, u"println"_s, u"console.log"_s, u"if ("_s, u"for ("_s,
        u"while ("_s, u"</"_s, u"/>"_s, u"</div>"_s, u"struct "_s, u"enum "_s };
};

// Built once, on first use (a function-local static is thread-safe).
const Vocabulary &vocabulary()
{
    static const Vocabulary tables;
    return tables;
}

// A fragment may match anywhere, so "visual studio code" is found through "code". An empty name
// matches nothing, as no table holds an empty fragment.
bool matchesAny(const QString &lowerName, const QStringList &fragments)
{
    for (const QString &fragment : fragments) {
        if (lowerName.contains(fragment))
            return true;
    }
    return false;
}

// Counts how many different phrases occur, not how often: "error:" on ten lines is one hit.
// Phrases that overlap each count, so "fatal error:" gives two, for "fatal error" and "error:".
int hits(const QString &lowerText, const QStringList &phrases)
{
    int count = 0;
    for (const QString &phrase : phrases) {
        if (lowerText.contains(phrase))
            ++count;
    }
    return count;
}

// [A-Z] under case-insensitive matching also takes the long s and the Kelvin sign, which fold into it.
bool isAddressLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\u017F' || c == u'\u212A';
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isLocalPartChar(char16_t c)
{
    return isAddressLetter(c) || isAsciiDigit(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

bool isDomainChar(char16_t c)
{
    return isAddressLetter(c) || isAsciiDigit(c) || c == u'.' || c == u'-';
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// \w as the ICU expressions read it: alphabetic, marks, decimal digits, connector punctuation, ZWNJ, ZWJ.
bool isWordCodePoint(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return true;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return true;
    const int8_t type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK
        || type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION;
}

// The code point that ends at `end` (exclusive), a surrogate pair read as one.
char32_t codePointEndingAt(QStringView text, qsizetype end)
{
    // Needs `end` to be at least 1. Half of a surrogate pair standing alone is returned as it is.
    const char16_t last = text[end - 1].unicode();
    if (QChar::isLowSurrogate(last) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode()))
        return QChar::surrogateToUcs4(text[end - 2].unicode(), last);
    return last;
}

bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::optional<DetectedIntent> formRule(const std::optional<ScreenStructure> &structure)
{
    if (!structure)
        return std::nullopt;
    const QList<ScreenField> empty = structure->emptyFillableFields();
    if (empty.size() < 3)
        return std::nullopt;
    // Several empty fields alone may be a settings page or a set of filters; a button to act on or
    // a required field must confirm the form. The required field may already be filled in.
    if (structure->actionButtons.isEmpty() && structure->requiredFields().isEmpty())
        return std::nullopt;
    // Counted among the empty fields, so the detail tells what is still to be done: five empty
    // fields of which two are required read "5 empty fields · 2 required".
    const int required = int(std::count_if(empty.cbegin(), empty.cend(), [](const ScreenField &f) { return f.isRequired; }));
    DetectedIntent intent = DetectedIntent::defaultIntent(Kind::form);
    intent.detail = formDetail(int(empty.size()), required);
    return intent;
}

} // namespace

// Counts addresses in one forward scan: a run of local-part characters, "@", then a domain ending
// in a dot and at least two letters. Repeats of the same address count again.
int emailAddressCount(QStringView text)
{
    const qsizetype n = text.size();
    int count = 0;
    qsizetype i = 0;
    while (i < n) {
        if (!isLocalPartChar(text[i].unicode())) {
            ++i;
            continue;
        }
        // Every start inside a run of local-part characters meets the same "@" and domain, so the
        // run is tried once.
        while (i < n && isLocalPartChar(text[i].unicode()))
            ++i;
        if (i >= n || text[i] != u'@')
            continue;
        const qsizetype domainStart = i + 1;
        qsizetype domainEnd = domainStart;
        while (domainEnd < n && isDomainChar(text[domainEnd].unicode()))
            ++domainEnd;
        // The greedy first part ends at the last dot that has a name before it and two letters after.
        qsizetype dot = -1;
        for (qsizetype p = domainStart + 1; p + 2 < domainEnd; ++p) {
            if (text[p] == u'.' && isAddressLetter(text[p + 1].unicode()) && isAddressLetter(text[p + 2].unicode()))
                dot = p;
        }
        if (dot < 0) {
            i = i + 1;
            continue;
        }
        qsizetype end = dot + 1;
        while (end < domainEnd && isAddressLetter(text[end].unicode()))
            ++end;
        ++count;
        i = end;
    }
    return count;
}

// Looks for a file name with a short extension, a colon and a digit, working back from each colon.
// In "main.cpp:42" the third step back reaches the "c", finds the dot before it and accepts the
// "n" in front. A time such as "10:30" fails at once, since a digit stands before the colon.
bool hasFileLocation(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype colon = 0; colon + 1 < n; ++colon) {
        if (text[colon] != u':' || !isAsciiDigit(text[colon + 1].unicode()))
            continue;
        // One to four letters, a dot, and one name character before the dot.
        for (qsizetype letters = 1; letters <= 4 && colon - letters >= 0; ++letters) {
            if (!isAsciiLetter(text[colon - letters].unicode()))
                break;
            const qsizetype dot = colon - letters - 1;
            // The dot needs a character before it, so ".c:1" does not count; the test also keeps a
            // position before the start of the text from being read.
            if (dot < 1 || text[dot] != u'.')
                continue;
            const char16_t before = text[dot - 1].unicode();
            if (before == u'.' || before == u'/' || before == u'-' || isWordCodePoint(codePointEndingAt(text, dot)))
                return true;
        }
    }
    return false;
}

int wordCount(QStringView text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only a space or a line break ends a word; a tab leaves the word open, so "a", tab, "b"
        // counts as one.
        if (u == u' ' || isLineBreak(u)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

// Rounds down in steps that grow with the number, to avoid a false look of precision: 187 becomes
// 175, 640 becomes 600 and 1730 becomes 1500.
int approximateWordCount(int words)
{
    if (words <= 199)
        return words - words % 25;
    if (words <= 999)
        return words - words % 100;
    return words - words % 500;
}

QString wordCountDetail(int words, const QLocale &locale)
{
    // The locale supplies the digit grouping, so 1730 words read "About 1,500 words on screen" in
    // American English.
    return u"About "_s + locale.toString(approximateWordCount(words)) + u" words on screen"_s;
}

QString formDetail(int empty, int required)
{
    if (required > 0)
        return QString::number(empty) + u" empty fields \u00B7 "_s + QString::number(required) + u" required"_s;
    return QString::number(empty) + u" empty fields"_s;
}

std::optional<DetectedIntent> detectScreenIntent(
    const std::optional<CapturedContext> &context, const std::optional<ScreenStructure> &structure)
{
    if (!context)
        return std::nullopt;
    const QString &text = context->ocrText;
    // Applies to forms too: without readable text nothing is suggested, even when the structure
    // describes a form.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const Vocabulary &v = vocabulary();
    const QString app = context->appName.toLower();
    const QString lower = text.toLower();
    // Taken from the original text, as the scanner accepts both cases. The chat and email rules
    // share the number.
    const int addresses = emailAddressCount(text);

    const auto rules = [&]() -> std::optional<DetectedIntent> {
        if (auto form = formRule(structure))
            return form;

        const int errorHits = hits(lower, v.errorPhrases);
        const int errorScore = errorHits + (hasFileLocation(text) ? 1 : 0) + (matchesAny(app, v.developerApps) ? 1 : 0);
        // One error phrase is required and needs support from a second phrase, a file location or
        // a developer application. "error: main.cpp:42" scores 2 and passes in any application,
        // while a file location in a terminal without a phrase does not.
        if (errorHits >= 1 && errorScore >= 2)
            return DetectedIntent::defaultIntent(Kind::error);

        if (matchesAny(app, v.chatApps)) {
            // The application gives 2 points, so a single chat phrase is enough. Phrases alone
            // cannot make a chat, since words like "today" and "read" appear everywhere. Two or
            // more addresses pass the screen on to the email rule.
            const int chatScore = 2 + hits(lower, v.chatPhrases);
            if (addresses <= 1 && chatScore >= 3)
                return DetectedIntent::defaultIntent(Kind::chat);
        }

        // A mail application with one address reaches 3. Elsewhere two addresses and one phrase
        // do, and further addresses add nothing.
        const int emailScore = hits(lower, v.emailPhrases) + (addresses >= 1 ? 1 : 0) + (addresses >= 2 ? 1 : 0)
            + (matchesAny(app, v.mailApps) ? 2 : 0);
        if (emailScore >= 3)
            return DetectedIntent::defaultIntent(Kind::email);

        // One phrase is enough in a meeting application, three are needed elsewhere. "join zoom
        // meeting" also contains "meeting" and so gives 2 on its own, one short outside such an
        // application.
        if (hits(lower, v.meetingPhrases) + (matchesAny(app, v.meetingApps) ? 2 : 0) >= 3)
            return DetectedIntent::defaultIntent(Kind::meeting);

        // Weighted like the meeting rule. An error shown in an editor does not get this far if the
        // error rule has already taken it.
        if (hits(lower, v.codePhrases) + (matchesAny(app, v.codeApps) ? 2 : 0) >= 3)
            return DetectedIntent::defaultIntent(Kind::code);

        const int words = wordCount(text);
        // Comes last because length says little about content; earlier it would claim long mails
        // and source files. A reading application halves the length needed, from 160 words to 80.
        if ((words >= 80 && matchesAny(app, v.readingApps)) || words >= 160) {
            DetectedIntent intent = DetectedIntent::defaultIntent(Kind::document);
            intent.detail = wordCountDetail(words);
            return intent;
        }
        return std::nullopt;
    };
    const std::optional<DetectedIntent> winner = rules();
    if (!winner)
        return std::nullopt;
    // Added in one place for whichever rule won, with the name as captured and not the lowered
    // copy used for matching.
    return winner->withSourceApp(context->appName);
}

} // namespace ScreenIntentLogic
