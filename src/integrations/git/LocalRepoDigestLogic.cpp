/*
 * Turns a checkout's folder into a short prompt for a language model and the model's free-form
 * reply back into a summary and an optional stack. The evidence step lists the folder and
 * condenses the first readable README, and the prompt step lays that out with a fixed one-line
 * answer format. The reply then passes through line selection, field cleaning and validation; a
 * bad summary voids the whole reply, a bad stack only itself. The fingerprint stands beside this
 * path and lets a caller tell whether a description is out of date without reading any file
 * content.
 */
#include "integrations/git/LocalRepoDigestLogic.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "integrations/git/LocalRepoScanner.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace LocalRepoDigestLogic {

namespace {

QString digestCollapseSpaces(QString text)
{
    static const QRegularExpression spaces(u" {2,}"_s);
    return text.replace(spaces, u" "_s);
}

// Names that hint at the language or framework; the prompt puts them ahead of the other names.
const QSet<QString> &digestMarkerFiles()
{
    static const QSet<QString> names {
        u"Package.swift"_s,
        u"Cargo.toml"_s,
        u"go.mod"_s,
        u"pom.xml"_s,
        u"build.gradle"_s,
        u"build.gradle.kts"_s,
        u"package.json"_s,
        u"pnpm-lock.yaml"_s,
        u"requirements.txt"_s,
        u"pyproject.toml"_s,
        u"Pipfile"_s,
        u"Gemfile"_s,
        u"composer.json"_s,
        u"mix.exs"_s,
        u"pubspec.yaml"_s,
        u"next.config.js"_s,
        u"next.config.ts"_s,
        u"vite.config.ts"_s,
        u"svelte.config.js"_s,
        u"nuxt.config.ts"_s,
        u"Dockerfile"_s,
        u"docker-compose.yml"_s,
        u"CMakeLists.txt"_s,
        u"Makefile"_s,
        u"tsconfig.json"_s,
        u"deno.json"_s,
        u"supabase"_s,
    };
    return names;
}

std::optional<QString> digestReadUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB (1 << 20 bytes), which bounds the memory a huge README can take.
    const QByteArray bytes = file.read(1 << 20);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The assignment to QString is what runs the decoder, so hasError tells something only after
    // this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

const QStringList &readmeNames()
{
    static const QStringList names { u"README.md"_s, u"readme.md"_s, u"README.markdown"_s, u"README.txt"_s, u"README"_s,
        u"readme"_s };
    return names;
}

// Collects plain prose lines until the budget, counted in UTF-16 units, is used up. Headings,
// HTML, images, badges and quotes are skipped; nothing is returned when no prose is left.
std::optional<QString> readmeExcerpt(const QString &readme, int budget)
{
    QStringList pieces;
    qsizetype remaining = budget;
    for (const QString &raw : readme.split(u'\n')) {
        const QString line = trimmedOfSpacesAndTabs(raw);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'<') || line.startsWith("!["_L1)
            || line.startsWith("[!["_L1) || line.startsWith(u'>'))
            continue;
        // The first code fence ends the excerpt, so prose after it is not used even when budget
        // remains.
        if (line.startsWith("```"_L1))
            break;
        if (line.startsWith("---"_L1) || line.startsWith("==="_L1))
            continue;
        // Table bars become spaces, so "| a | b |" ends up as "a b".
        const QString text = trimmedOfSpacesAndTabs(digestCollapseSpaces(QString(line).replace(u'|', u' ')));
        if (text.isEmpty())
            continue;
        // The joining spaces are not counted: with a budget of 500 and two lines of 300, the
        // pieces are 300 and 200 long and the result is 501. The full line length is subtracted,
        // so remaining falls to -100 and the loop stops.
        pieces.append(text.left(remaining));
        remaining -= text.size();
        if (remaining <= 0)
            break;
    }
    const QString joined = trimmedOfSpacesAndTabs(pieces.join(u' '));
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

QString prompt(const Evidence &e)
{
    QStringList lines { u"You are labelling a code repository found on a developer's computer."_s, QString(),
        u"Folder: "_s + e.folderName };
    if (e.slug)
        lines.append(u"Remote: "_s + *e.slug);
    if (!e.topLevelNames.isEmpty()) {
        QStringList names = e.topLevelNames;
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto &markers = digestMarkerFiles();
        // Marker files come first, then the rest, each group in collator order: "src", "docs",
        // "package.json" becomes "package.json, docs, src".
        std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
            const bool ma = markers.contains(a);
            const bool mb = markers.contains(b);
            if (ma != mb)
                return ma;
            return collator.compare(a, b) < 0;
        });
        lines.append(u"Files: "_s + names.mid(0, kMaxTopLevelNames).join(u", "_s));
    }
    if (e.readmeExcerpt && !e.readmeExcerpt->isEmpty())
        lines.append(u"README: "_s + *e.readmeExcerpt);
    lines.append(QString());
    lines.append(u"Answer with exactly one line in this form:"_s);
    lines.append(u"summary|stack"_s);
    lines.append(QString());
    lines.append(u"summary: what this project is, under "_s + QString::number(kSummaryLimit)
        + u" characters, no repo name, no punctuation at the end."_s);
    lines.append(u"stack: the main language or framework in two words at most, or ? if unclear."_s);
    lines.append(u"Do not explain. Do not add any other text."_s);
    return lines.join(u'\n');
}

// Strips the decoration models tend to add, in an order that matters: asterisks must go before the
// label can be seen at the start, and the label before the quotes can be seen at both ends. For
// example, **Summary:** "A notes app." loses its asterisks, then the label, then the quotes, then
// the full stop, and comes out as A notes app.
QString cleanField(const QString &field)
{
    QString text = field;
    text.replace(u'\r', u' ').replace(u'\n', u' ').remove(u'*');
    text = trimmedOfSpacesAndTabs(text);
    // Each label is tried once in this order, so "summary: stack: x" gives "x", while "stack:
    // summary: x" keeps "summary: x".
    for (const char *prefix : { "summary:", "stack:", "answer:", "description:" }) {
        const QLatin1StringView p(prefix);
        if (text.toLower().startsWith(p))
            text = trimmedOfSpacesAndTabs(text.mid(p.size()));
    }
    if (text.size() >= 2
        && ((text.startsWith(u'"') && text.endsWith(u'"')) || (text.startsWith(u'\'') && text.endsWith(u'\''))))
        text = text.mid(1, text.size() - 2);
    text = digestCollapseSpaces(text);
    while (text.endsWith(u'.') || text.endsWith(u',') || text.endsWith(u';'))
        text.chop(1);
    return trimmedOfSpacesAndTabs(text);
}

bool isNonAnswer(const QString &raw)
{
    const QString text = trimmedOfSpacesAndTabs(raw).toLower();
    if (text.isEmpty())
        return true;
    // These count only as the whole text, so "none" is a non-answer but "none of the above" is
    // not; the phrases further down match at the start.
    static const QSet<QString> words { u"?"_s, u"n/a"_s, u"na"_s, u"none"_s, u"null"_s, u"nil"_s, u"unknown"_s,
        u"unclear"_s, u"undetermined"_s };
    if (words.contains(text))
        return true;
    static const char *const prefixes[]
        = { "i cannot", "i can't", "i am unable", "i'm unable", "unable to", "cannot determine", "can't determine",
              "not enough information", "no summary", "no description", "there is no", "sorry" };
    for (const char *p : prefixes) {
        if (text.startsWith(QLatin1StringView(p)))
            return true;
    }
    return false;
}

std::optional<QString> validSummary(const QString &field)
{
    const QString text = trimmedOfSpacesAndTabs(field);
    if (text.size() < 3 || isNonAnswer(text))
        return std::nullopt;
    const QString lower = text.toLower();
    // Catches a reply that merely repeats the prompt's own wording. The limit comes from the same
    // constant as in prompt(), so both change together.
    if (lower.startsWith("summary"_L1)
        || lower.contains(u"under "_s + QString::number(kSummaryLimit) + u" characters"_s))
        return std::nullopt;
    // A summary that is too long is shortened, not refused.
    return trimmedOfSpacesAndTabs(Graphemes::prefix(text, kSummaryLimit));
}

std::optional<QString> validStack(const QString &field)
{
    const QString text = trimmedOfSpacesAndTabs(field);
    if (text.isEmpty() || isNonAnswer(text))
        return std::nullopt;
    // One word more than the prompt asks for is tolerated, so "Ruby on Rails" passes and a
    // four-word answer is dropped.
    if (text.split(u' ', Qt::SkipEmptyParts).size() > 3)
        return std::nullopt;
    return Graphemes::prefix(text, 32);
}

std::optional<Digest> parseReply(const QString &reply)
{
    QString text = reply.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace("```"_L1, " "_L1);
    QStringList lines;
    for (const QString &l : text.split(u'\n', Qt::SkipEmptyParts))
        lines.append(trimmedOfSpacesAndTabs(l));
    if (lines.isEmpty())
        return std::nullopt;
    // The first line with a bar wins, which skips chatter: "Sure!" followed by "A notes app|Swift"
    // gives the summary "A notes app" and the stack "Swift". Without any bar the first line is
    // taken as a summary alone.
    QString answer = lines.first();
    for (const QString &l : std::as_const(lines)) {
        if (!l.isEmpty() && l.contains(u'|')) {
            answer = l;
            break;
        }
    }
    const qsizetype bar = answer.indexOf(u'|');
    const QString first = cleanField(bar < 0 ? answer : answer.left(bar));
    const auto summary = validSummary(first);
    if (!summary)
        return std::nullopt;
    Digest digest;
    digest.summary = *summary;
    if (bar >= 0)
        digest.stack = validStack(cleanField(answer.mid(bar + 1)));
    return digest;
}

Evidence evidence(const LocalRepoLogic::LocalRepo &repo)
{
    Evidence e;
    // A folder that cannot be listed yields empty evidence instead of an error.
    const auto entries = LocalRepoScanner::listDirectory(repo.path).value_or(QList<LocalRepoScanner::Entry> {});
    QStringList visible;
    for (const auto &entry : entries) {
        if (!entry.name.startsWith(u'.'))
            visible.append(entry.name);
    }
    std::sort(visible.begin(), visible.end()); // code-point order
    for (const QString &name : readmeNames()) {
        const auto it = std::find_if(
            entries.cbegin(), entries.cend(), [&](const LocalRepoScanner::Entry &x) { return x.name == name; });
        if (it == entries.cend())
            continue;
        // An unreadable or non-UTF-8 README makes the loop try the next name, but a readable one
        // ends the search even if no excerpt comes out of it.
        if (const auto text = digestReadUtf8(it->path)) {
            e.readmeExcerpt = readmeExcerpt(*text, kReadmeBudget);
            break;
        }
    }
    e.folderName = repo.folderName();
    if (const auto slug = repo.githubSlug()) {
        // Checkouts hosted elsewhere still get an "owner/name" from their origin when both parts
        // are known.
        e.slug = slug;
    } else if (const auto origin = repo.originRemote(); origin && origin->owner && origin->repoName) {
        e.slug = *origin->owner + u'/' + *origin->repoName;
    }
    e.topLevelNames = visible.mid(0, kMaxTopLevelNames);
    return e;
}

// Only the folder name and the README's time count, so edits to other files leave the value as it
// was. A folder "notes" without a README gives "notes@0".
QString fingerprint(const LocalRepoLogic::LocalRepo &repo)
{
    qint64 seconds = 0;
    for (const QString &name : readmeNames()) {
        struct stat st { };
        if (::stat(QFile::encodeName(repo.path + u'/' + name).constData(), &st) == 0) {
            seconds = qint64(st.st_mtim.tv_sec);
            break;
        }
    }
    return repo.folderName() + u'@' + QString::number(seconds);
}

} // namespace LocalRepoDigestLogic
