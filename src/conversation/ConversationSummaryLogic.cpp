/*
 * Splits a long history into an older part that is summarised and a tail that is sent as it is.
 * plan() finds the tail with verbatimTailStart(), checks the checkpoint against the turns through
 * isUsable() and coverageHash(), and fills the gap between the two with excerpt(). It may also
 * return a job, whose turns are the input for summarizerPrompt() and whose coverage fields
 * describe the next checkpoint. The functions keep no state; what they need comes in through the
 * arguments.
 */
#include "conversation/ConversationSummaryLogic.h"

#include "base/json/JsonCoding.h"
#include "base/text/Graphemes.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace ConversationSummaryLogic {

namespace {

const QString summaryHeader = u"[Earlier conversation summary — use as context, not as a new request]\n"_s;
const QString summaryFooter = u"\n[End of summary]"_s;
const QString freshPrompt
    = u"Summarize this conversation in 3-6 sentences for continuity. Capture the main topics, key decisions, names, numbers, and open questions needed to continue. Provide only the summary, no preamble.\n\n"_s;
const QString updatePromptFirst
    = u"Below is the summary of a conversation so far, followed by the messages that came after it. Rewrite the summary so it also covers the new messages, in at most 8 sentences. Keep decisions, names, numbers, and open questions; drop what the new messages settled or replaced. Provide only the summary, no preamble.\n\nSummary so far:\n"_s;
const QString updatePromptSecond = u"\n\nNew messages:\n"_s;

// left() counts UTF-16 units, so the character count is first turned into an offset; cutting at
// the bare count could split a surrogate pair.
QString firstCharacters(const QString &text, qsizetype count)
{
    return text.left(Graphemes::offsetAfter(text, count));
}

} // namespace

QJsonObject Checkpoint::toJson() const
{
    return { { u"summary"_s, summary }, { u"coveredCount"_s, coveredCount }, { u"coveredHash"_s, coveredHash },
        { u"updatedAt"_s, JsonCoding::toJson(updatedAt) } };
}

Checkpoint Checkpoint::fromJson(const QJsonObject &object)
{
    return { JsonCoding::requireString(object, u"summary"_s), JsonCoding::requireInteger(object, u"coveredCount"_s),
        JsonCoding::requireString(object, u"coveredHash"_s), JsonCoding::requireDate(object, u"updatedAt"_s) };
}

// Walks back from the last two turns, which count whatever their size, until one more turn would
// pass the limit. With four turns of 3000 tokens the sum goes 6000, 9000, so the result is 2; it
// is 0 when everything fits.
qint64 verbatimTailStart(const QList<Turn> &turns, const TokenCounter &tokenCount)
{
    const qint64 n = turns.size();
    if (n <= 2)
        return 0;
    qint64 sum = tokenCount(turns.at(n - 1).content) + tokenCount(turns.at(n - 2).content);
    for (qint64 i = n - 2; i >= 1; --i) {
        sum += tokenCount(turns.at(i - 1).content);
        if (sum > verbatimTailTokens)
            return i;
    }
    return 0;
}

QString coverageHash(const QList<Turn> &turns)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Turn &turn : turns) {
        hash.addData(turn.role.toUtf8());
        // Without the separators, role "ab" with content "c" would hash like role "a" with content
        // "bc".
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(turn.content.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool isUsable(const Checkpoint &checkpoint, const QList<Turn> &turns, qint64 tailStart)
{
    // The size check must come before first(), which needs a count within the list.
    return checkpoint.coveredCount >= 1 && checkpoint.coveredCount <= tailStart
        && checkpoint.coveredCount <= turns.size()
        && coverageHash(turns.first(checkpoint.coveredCount)) == checkpoint.coveredHash;
}

QString excerpt(const QList<Turn> &turns, const TokenCounter &tokenCount)
{
    QStringList taken;
    qint64 total = 0;
    for (qsizetype i = turns.size() - 1; i >= 0; --i) {
        const Turn &turn = turns.at(i);
        const QString line = u"- "_s + turn.role + u": "_s + firstCharacters(turn.content, excerptLineCharacters);
        const qint64 tokens = tokenCount(line);
        // The newest line is taken even when it alone passes the limit. With lines of 600 tokens
        // the third would make 1800, so two are kept.
        if (!taken.isEmpty() && total + tokens > excerptTokens)
            break;
        taken.prepend(line);
        total += tokens;
    }
    const qsizetype omitted = turns.size() - taken.size();
    const QString header = omitted < 1
        ? u"Excerpt of later messages:"_s
        : u"Excerpt of later messages ("_s + QString::number(omitted) + u" earlier ones omitted):"_s;
    taken.prepend(header);
    return taken.join(u'\n');
}

Plan plan(const QList<Turn> &turns, const std::optional<Checkpoint> &checkpoint, qint64 budget, bool allowJob,
    const TokenCounter &tokenCount)
{
    qint64 total = 0;
    for (const Turn &turn : turns)
        total += tokenCount(turn.content);
    const qint64 start = verbatimTailStart(turns, tokenCount);
    // A start of 0 leaves nothing to summarise, so the history goes unchanged even when it is over
    // budget.
    if (budget >= total || start < 1)
        return {};

    std::optional<Checkpoint> usable;
    if (checkpoint && isUsable(*checkpoint, turns, start))
        usable = checkpoint;
    const qint64 covered = usable ? usable->coveredCount : 0;
    // isUsable() keeps covered at or below start, so the length is not negative. An empty middle
    // means covered equals start, which is at least 1 here, so a usable checkpoint exists and the
    // summary text still has content.
    const QList<Turn> middle = turns.mid(covered, start - covered);

    QStringList parts;
    if (usable)
        parts.append(usable->summary);
    if (!middle.isEmpty())
        parts.append(excerpt(middle, tokenCount));

    Plan result;
    result.summaryText = summaryHeader + parts.join(u"\n\n"_s) + summaryFooter;
    result.verbatimStart = start;

    qint64 middleTokens = 0;
    for (const Turn &turn : middle)
        middleTokens += tokenCount(turn.content);
    // Without a usable checkpoint any gap is worth a job; with one, the gap must reach 3000
    // tokens.
    if (!middle.isEmpty() && allowJob && (!usable || middleTokens > newJobThreshold - 1)) {
        Job job;
        job.base = usable;
        qint64 sum = 0;
        // Takes the oldest turns first, so coverage grows without holes, and at least one, so a
        // single huge turn cannot block progress. With 10 turns covered and a gap of 2500-token
        // turns, two fit into 6000 and coveredCount becomes 12.
        for (const Turn &turn : middle) {
            const qint64 tokens = tokenCount(turn.content);
            if (!job.newTurns.isEmpty() && sum + tokens > jobTokens)
                break;
            job.newTurns.append(turn);
            sum += tokens;
        }
        job.coveredCount = covered + job.newTurns.size();
        job.coveredHash = coverageHash(turns.first(job.coveredCount));
        result.job = std::move(job);
    }
    return result;
}

QString summarizerPrompt(const std::optional<QString> &base, const QList<Turn> &turns)
{
    QStringList lines;
    lines.reserve(turns.size());
    for (const Turn &turn : turns)
        lines.append(turn.role + u": "_s + firstCharacters(turn.content, promptLineCharacters));
    const QString body = lines.join(u"\n\n"_s);
    if (base && !base->isEmpty())
        return updatePromptFirst + *base + updatePromptSecond + body;
    return freshPrompt + body;
}

} // namespace ConversationSummaryLogic
