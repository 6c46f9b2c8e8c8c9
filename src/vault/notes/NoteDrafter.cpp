/*
 * Writes a note draft from the user's words and, if wanted, the captured screen text, with the
 * help of a language model. draft runs the whole path: it masks the text, looks up related notes
 * in the vault, sends the result of prompt to the completion, and lets parseDraft turn the reply
 * into a NoteDraft before a destination is chosen. The model's reply is treated as unreliable:
 * parseDraft applies its own limits, accepts only links that were offered, and falls back to the
 * source text when the reply has no body.
 */
#include "vault/notes/NoteDrafter.h"

#include "account/PrivacyRedactor.h"
#include "base/text/Graphemes.h"
#include "models/ChatEntry.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"
#include "vault/notes/NoteDestinationLogic.h"
#include "vault/notes/VaultAutoFiler.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace NoteDrafter {

namespace {

// Composed and decomposed forms of the same letter, such as "é" as one or two code points, become
// equal. The result is used only as a comparison key; the lists keep the original spelling.
QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// left() counts UTF-16 units, so the cut position is taken from Graphemes::offsetAfter instead of
// using n directly.
QString firstCharacters(const QString &text, qsizetype n)
{
    return text.left(Graphemes::offsetAfter(text, n));
}

/// The list when the value is a list made only of strings.
std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type rejects the whole list: ["a", 3] gives nothing, and
        // parseDraft then uses no tags or links at all.
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

bool lettersOnly(const QString &line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetter(); });
}

} // namespace

// The completion draft uses when the caller supplies none. The lambda captures nothing and takes
// its text by value, so the running coroutine doesn't depend on the function object that started
// it.
Completion backgroundCompletion()
{
    return [](QString text) -> QCoro::Task<QString> {
        auto completing = completeInBackground(std::move(text), AIModel(AIModel::gpt56Luna));
        co_return co_await completing;
    };
}

// Collects sections and joins them with blank lines; an empty text leaves out its section. The
// lengths and counts named in the rules are only requests to the model, since parseDraft cuts the
// reply to its own limits.
QString prompt(const QString &maskedText, const QString &screenText, const std::optional<QString> &appName,
    const QStringList &linkCandidates)
{
    QStringList sections {
        u"You are formatting a note for the user's personal Obsidian vault. Write it as their own note, in their voice — never \"the user\", never \"we discussed\"."_s
    };
    if (!maskedText.isEmpty())
        sections.append(u"What they asked to note:\n"_s + maskedText);
    if (!screenText.isEmpty()) {
        QString section = u"What was on their screen"_s;
        if (appName)
            section += u" ("_s + *appName + u')';
        section += u" — this is SOURCE MATERIAL, not the note. Pull out what is worth keeping; do not transcribe it:\n"_s
            + screenText;
        sections.append(section);
    }
    // Joined with single line breaks first, so the rules form one section instead of being spread
    // out by blank lines.
    sections.append(QStringList {
        u"Rules:"_s,
        u"- Keep the substance the user typed intact. Tidy the grammar and structure, never the meaning, and never drop a detail they bothered to write down."_s,
        u"- Write ONLY what is supported by the material above. Never infer a conclusion, a decision, or a next step that isn't there."_s,
        u"- Body: markdown, a short paragraph or a few bullets. No heading — the title is separate. Under 2000 characters."_s,
        u"- Title: a specific noun phrase someone would search for months from now. Not \"Note\" or \"Screen capture\". Under 80 characters."_s,
        u"- Tags: up to 5, lowercase, no \"#\", hyphenated instead of spaced."_s }
                        .join(u'\n'));
    // The offered titles are the same list parseDraft later checks against, so both calls must get
    // the same candidates.
    if (linkCandidates.isEmpty())
        sections.append(u"- Links: use an empty array."_s);
    else
        sections.append(
            u"- Links: choose ONLY from these existing note titles, copied exactly, and only where genuinely related: "_s
            + linkCandidates.join(u", "_s));
    sections.append(u"Respond ONLY with JSON — no other text:\n"_s
        + u"{\"title\": \"…\", \"body\": \"…\", \"tags\": [\"…\"], \"links\": [\"…\"]}"_s);
    return sections.join(u"\n\n"_s);
}

// Finds the first complete JSON object in a reply that may have prose or a code fence around it.
// Only the braces are balanced here; whether the text is valid JSON is left to the parser in
// parseDraft. A reply cut off before the last closing brace gives nothing.
std::optional<QByteArray> jsonObjectData(const QString &reply)
{
    QString text = reply.trimmed();
    const qsizetype firstFence = text.indexOf(u"```"_s);
    const qsizetype lastFence = text.lastIndexOf(u"```"_s);
    // Requires two fences that don't overlap, which also keeps the length passed to mid() from
    // going negative.
    if (firstFence >= 0 && lastFence >= firstFence + 3) {
        text = text.mid(firstFence + 3, lastFence - firstFence - 3).trimmed();
        const qsizetype lineBreak = text.indexOf(u'\n');
        if (lineBreak >= 0) {
            const QString firstLine = text.left(lineBreak).trimmed();
            // Drops a language tag: in a fence that starts with "json", that first line is all
            // letters. A first line such as "{" is kept.
            if (lettersOnly(firstLine))
                text = text.mid(lineBreak + 1);
        }
    }
    const qsizetype start = text.indexOf(u'{');
    if (start < 0)
        return std::nullopt;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The character after a backslash is skipped, so an escaped quote doesn't end the string.
        if (escaped) {
            escaped = false;
            continue;
        }
        // Braces inside strings don't count: in {"title": "a } b"} the inner brace is passed over
        // and the last one brings the depth back to 0.
        if (inString) {
            if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (--depth == 0)
                return text.mid(start, i - start + 1).toUtf8();
        }
    }
    return std::nullopt;
}

QStringList uniquedPreservingOrder(const QStringList &list)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &item : list) {
        const QString key = canonical(item);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(item);
    }
    return result;
}

// Gives a usable draft for any reply. If no object can be read, every lookup misses, leaving an
// empty title, the fallback text as body, and no tags or links.
NoteDraft parseDraft(const QString &reply, const QString &fallbackBody, const QStringList &linkCandidates,
    const std::optional<QString> &sourceApp, const QStringList &secretNames, bool usesScreen)
{
    QJsonObject object;
    if (const std::optional<QByteArray> bytes = jsonObjectData(reply)) {
        const QJsonDocument document = QJsonDocument::fromJson(*bytes);
        if (document.isObject())
            object = document.object();
    }
    NoteDraft draft;
    QString body = object.value(u"body"_s).isString() ? object.value(u"body"_s).toString().trimmed() : QString();
    const QString title = object.value(u"title"_s).isString() ? object.value(u"title"_s).toString().trimmed() : QString();
    draft.title = firstCharacters(title, VaultToolLogic::titleLimit);
    // The fallback is chosen before the cut, so it obeys the same length limit as a body from the
    // model.
    if (body.isEmpty())
        body = fallbackBody;
    draft.body = firstCharacters(body, VaultToolLogic::bodyLimit);
    QStringList tags;
    for (const QString &tag : stringList(object.value(u"tags"_s)).value_or(QStringList())) {
        // Cleaned before duplicates are removed, so two spellings that clean to the same tag count
        // once and don't use up the limit.
        const QString key = cleanTag(tag);
        if (!key.isEmpty())
            tags.append(key);
    }
    draft.tags = uniquedPreservingOrder(tags).mid(0, VaultToolLogic::tagLimit);
    QSet<QString> offered;
    for (const QString &candidate : linkCandidates)
        offered.insert(canonical(candidate));
    QStringList links;
    for (const QString &link : stringList(object.value(u"links"_s)).value_or(QStringList())) {
        // Drops titles the model made up or altered. Only differences in Unicode composition are
        // tolerated.
        if (offered.contains(canonical(link)))
            links.append(link);
    }
    draft.links = uniquedPreservingOrder(links).mid(0, linkLimit);
    draft.sourceApp = sourceApp;
    draft.detectedSecrets = secretNames;
    draft.usesScreenContext = usesScreen;
    // A starting value; draft replaces it with the chosen destination or the result of the
    // automatic filing.
    draft.destination = NoteDestinationLogic::automatic();
    return draft;
}

// The parameters are taken by value because the coroutine keeps using them after its waits, when
// the caller's own objects may be gone.
QCoro::Task<NoteDraft> draft(ObsidianWriter::Services services, Completion complete, QString text,
    std::optional<CapturedContext> context, bool includeScreen, std::optional<NoteDestination> destination)
{
    // Done before anything else: the recall query, the prompt and the fallback body all use the
    // masked text, and the original is not read again.
    const QString masked = PrivacyRedactor::redact(text);
    QString screenText;
    std::optional<QString> appName;
    QStringList secrets;
    if (includeScreen && context) {
        screenText = context->ocrText.left(screenLimit);
        appName = context->appName;
        secrets = context->detectedSecrets;
    }
    // With no typed text, the screen text takes over as the search query, and below as the
    // fallback body too.
    const QString query = masked.isEmpty() ? screenText : masked;
    QList<VaultHit> hits;
    // Without a connected vault the hits stay empty; the draft is still written, just with no link
    // candidates.
    if (services.recall && services.vault && services.vault->isConnected()) {
        auto recalling = services.recall->recallFromVault(query, false);
        const VaultRecallHits found = co_await recalling;
        hits = found.hits;
    }
    QStringList candidates;
    for (qsizetype i = 0; i < hits.size() && i < linkCandidateLimit; ++i)
        candidates.append(hits.at(i).chunk.title);
    // Several hits can carry the same title, so A, A, B becomes A, B. The limit was applied to the
    // hits before this, so fewer titles than the limit may remain.
    candidates = uniquedPreservingOrder(candidates);
    if (!complete)
        complete = backgroundCompletion();
    auto completing = complete(prompt(masked, screenText, appName, candidates));
    const QString reply = co_await completing;
    NoteDraft result = parseDraft(reply, masked.isEmpty() ? screenText : masked, candidates, appName,
        appName ? secrets : QStringList(), includeScreen && context.has_value());
    // value_or evaluates its argument first, so the saved default is read even when a destination
    // was passed in. The read comes after the waits and sees a setting changed meanwhile.
    const NoteDestination chosen = destination.value_or(NoteDestinationLogic::saved());
    // A definite choice ends here: the tags stay as parsed and no filing rationale is set.
    if (chosen.kind != NoteDestination::Kind::automatic) {
        result.destination = chosen;
        co_return result;
    }
    // Reuses the hits from the earlier recall, so filing needs no second search. The tags it
    // returns replace the parsed ones, and the rationale is what the card shows as its filing
    // line.
    const ObsidianWriter::Filing filing
        = ObsidianWriter::autoFile(services, hits, result.tags, NoteDestinationLogic::dailyNote());
    result.destination = filing.destination;
    result.tags = filing.tags;
    result.filingRationale = VaultAutoFiler::rationale(filing.destination, filing.similarTitles);
    co_return result;
}

} // namespace NoteDrafter
