/*
 * Keeps the fixed wording and prompt of each suggestion kind in one table and builds intents from
 * it. rawValue() and defaultIntent() index the table by the enum's number, while
 * kindFromRawValue() and allKinds() walk it from the top. The raw values also serve outside this
 * table: they are offered to the on-device model as its answer words, matched against its reply
 * and built into the refiner's cache keys.
 */
#include "suggestions/DetectedIntent.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// One row of the table. Raw must be lower-case letters only, because the answer parser lower-cases
// a word and strips everything but letters before looking it up here.
struct KindContent {
    DetectedIntent::Kind kind;
    QString raw;
    QString label;
    QString actionTitle;
    QString systemImage;
    QString prompt;
};

// The one table of raw values and standard content, in declaration order.
const std::array<KindContent, 7> &kindTable()
{
    using K = DetectedIntent::Kind;
    // Built once, on first use, and kept until the program ends, which is why references into it
    // can be handed out. A new kind needs its row at the same position as in the enum, and the
    // array size raised to match.
    static const std::array<KindContent, 7> table { {
        { K::error, u"error"_s, u"Fix the error on screen"_s, u"Fix this"_s, u"exclamationmark.triangle"_s,
            u"Diagnose the error shown on my screen. Explain what's causing it in plain terms, then give the "
            u"concrete fix \u2014 the exact change to make and where. Keep it focused on resolving this specific "
            u"error."_s },
        { K::chat, u"chat"_s, u"Reply to this conversation"_s, u"Draft reply"_s, u"bubble.left.and.bubble.right"_s,
            u"Draft a reply to the conversation shown on my screen. Match the tone and level of formality, address "
            u"what was actually said, and keep it natural and concise. Return only the message text."_s },
        { K::email, u"email"_s, u"Follow up on this email"_s, u"Draft follow-up"_s, u"envelope"_s,
            u"Draft a concise, professional follow-up reply to the email shown on my screen. Match its tone, "
            u"acknowledge the key points, and address every open question or action item. Return only the email "
            u"body."_s },
        { K::meeting, u"meeting"_s, u"Build an agenda for this meeting"_s, u"Draft agenda"_s, u"calendar"_s,
            u"Draft a focused agenda for the meeting shown on my screen. Use the visible title, attendees, and any "
            u"notes to propose clear discussion topics with rough time boxes and intended outcomes."_s },
        { K::code, u"code"_s, u"Understand the code on screen"_s, u"Explain code"_s,
            u"chevron.left.forwardslash.chevron.right"_s,
            u"Explain the code shown on my screen. Describe what it does at a high level, then walk through the key "
            u"parts, call out anything non-obvious or potentially buggy, and keep it concise."_s },
        { K::document, u"document"_s, u"Get the gist of this page"_s, u"Summarize"_s, u"doc.text"_s,
            u"Summarize the text shown on my screen. Lead with a one-sentence takeaway, then give the key points as "
            u"a short bulleted list. Keep it faithful to the source and skip anything that isn't on screen."_s },
        { K::form, u"form"_s, u"Fill out this form"_s, u"Draft answers"_s, u"list.bullet.rectangle.portrait"_s,
            u"A form is open on my screen. For each field you can see, draft the value I should enter, formatted as "
            u"\"Field label: value\". Use what's already on screen and in our conversation; where you genuinely "
            u"can't know the answer (my phone number, my address), write \"\u2014 needs your input\" instead of "
            u"inventing one. Skip file uploads and anything already filled in."_s },
    } };
    return table;
}

const KindContent &contentOf(DetectedIntent::Kind kind)
{
    // The enum's number is the row index: Kind::email is 2 and picks the third row. A number past
    // the end makes at() throw std::out_of_range instead of reading beyond the table.
    return kindTable().at(std::size_t(kind));
}

} // namespace

QString DetectedIntent::rawValue(Kind kind)
{
    return contentOf(kind).raw;
}

std::optional<DetectedIntent::Kind> DetectedIntent::kindFromRawValue(const QString &raw)
{
    for (const KindContent &content : kindTable()) {
        if (content.raw == raw)
            return content.kind;
    }
    return std::nullopt;
}

const QList<DetectedIntent::Kind> &DetectedIntent::allKinds()
{
    // Taken from the table rather than written out again, so a kind added there appears here too,
    // and in the refiner's prompt and kind words. Form is included; callers that don't want it
    // filter it out.
    static const QList<Kind> kinds = [] {
        QList<Kind> all;
        for (const KindContent &content : kindTable())
            all.append(content.kind);
        return all;
    }();
    return kinds;
}

DetectedIntent DetectedIntent::defaultIntent(Kind kind)
{
    const KindContent &content = contentOf(kind);
    // Source application and detail are not set here and stay empty; withSourceApp() or the
    // refiner fills them in.
    DetectedIntent intent;
    intent.kind = kind;
    intent.label = content.label;
    intent.actionTitle = content.actionTitle;
    intent.systemImage = content.systemImage;
    intent.consequence = Consequence::safe;
    intent.prompt = content.prompt;
    return intent;
}

DetectedIntent DetectedIntent::withSourceApp(const QString &appName) const
{
    DetectedIntent copy = *this;
    // A name of spaces only becomes none instead of an empty string, and it also clears any source
    // the original had.
    const QString trimmed = appName.trimmed();
    copy.sourceApp = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    return copy;
}
