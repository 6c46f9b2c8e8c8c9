#include "models/anthropic/StreamEvent.h"

#include <QtCore/QStringDecoder>

#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace AnthropicClient {

namespace {

// Deep enough for any event; deeper nesting is refused rather than recursed into.
constexpr int maxDepth = 64;

/// Reads four hex digits at `p` into `out`.
bool hex4(const char *p, const char *end, char32_t &out)
{
    if (end - p < 4)
        return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        out <<= 4;
        if (c >= '0' && c <= '9')
            out |= char32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            out |= char32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            out |= char32_t(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

/// Bytes that end the plain ASCII run of a JSON string: the quote, the backslash, control characters
/// and non-ASCII bytes (whose UTF-8 is checked per string).
constexpr std::array<bool, 256> stringStops = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[size_t(c)] = true;
    table[size_t('"')] = true;
    table[size_t('\\')] = true;
    return table;
}();

bool isStringStop(char c)
{
    return stringStops[static_cast<unsigned char>(c)];
}

/// The first string stop at or after `p`, or `end`; sixteen bytes at a time where the CPU allows.
/// `begin` is the start of the text: bytes from there on may be read, so a short rest is read as the
/// last sixteen bytes of the text rather than byte by byte.
const char *skipPlain(const char *begin, const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    // A signed compare: below the space are the control characters and every byte from 0x80.
    const auto stopsAt = [&](const char *at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), _mm_cmplt_epi8(bytes, space));
        return unsigned(_mm_movemask_epi8(stops));
    };
    while (end - p >= 16) {
        if (const unsigned mask = stopsAt(p))
            return p + __builtin_ctz(mask);
        p += 16;
    }
    if (p < end && end - begin >= 16) {
        // The bytes before `p` in this load were already passed over; shift them out.
        const unsigned mask = stopsAt(end - 16) >> (16 - (end - p));
        return mask ? p + __builtin_ctz(mask) : end;
    }
#endif
    while (p < end && !isStringStop(*p))
        ++p;
    return p;
}

/// Whether an object key read in place is the literal (sized at compile time, so the compare inlines).
template <size_t N> bool same(QByteArrayView key, const char (&literal)[N])
{
    return key.size() == qsizetype(N - 1) && sameBytes(key.data(), literal);
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

/// Appends UTF-8 bytes (already checked valid) to the end of `out` without a temporary string.
QChar *appendUtf8(QChar *out, QByteArrayView bytes)
{
    // Stateless: every run handed over ends on a whole character (it ends before a quote or a backslash).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.appendToBuffer(out, bytes);
}

/// Appends checked UTF-8 bytes, widening them one to one when the text is known to be plain ASCII.
QChar *appendBytes(QChar *out, QByteArrayView bytes, bool nonASCII)
{
    if (nonASCII)
        return appendUtf8(out, bytes);
    for (const char c : bytes)
        *out++ = QChar(char16_t(static_cast<unsigned char>(c)));
    return out;
}

/// A strict reader over one JSON text. Every function returns false on malformed input.
class Reader {
public:
    explicit Reader(QByteArrayView text)
        : m_begin(text.data())
        , m_p(text.data())
        , m_end(text.data() + text.size())
    {
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    [[nodiscard]] bool atEnd() const { return m_p == m_end; }
    [[nodiscard]] const char *position() const { return m_p; }
    /// Moves the reader to `p`, within its text.
    void seek(const char *p) { m_p = p; }
    [[nodiscard]] char peek() const { return m_p < m_end ? *m_p : '\0'; }
    bool consume(char c)
    {
        skipSpace();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    /// Reads a string, checking its escapes, into `out` (or skips it when `out` is null); the reader
    /// stands on the quote.
    bool string(JsonText *out)
    {
        if (m_p >= m_end || *m_p != '"')
            return false;
        ++m_p;
        const char *start = m_p;
        bool escaped = false;
        bool nonASCII = false;
        while (m_p < m_end) {
            m_p = skipPlain(m_begin, m_p, m_end);
            if (m_p >= m_end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c >= 0x80) {
                nonASCII = true;
                ++m_p;
                continue;
            }
            if (c == '"') {
                // Outside strings any non-ASCII byte breaks the grammar, so checking the UTF-8 of
                // strings alone checks the whole text.
                if (nonASCII && !QByteArrayView(start, m_p - start).isValidUtf8())
                    return false;
                if (out)
                    *out = JsonText { QByteArrayView(start, m_p - start), escaped, nonASCII };
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            ++m_p;
            if (c != '\\')
                continue;
            escaped = true;
            if (m_p >= m_end)
                return false;
            switch (*m_p++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u': {
                char32_t unit = 0;
                if (!hex4(m_p, m_end, unit))
                    return false;
                m_p += 4;
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    /// Reads an integer number (a fraction or exponent is refused).
    bool integer(std::optional<int> &out)
    {
        const char *start = m_p;
        if (!number())
            return false;
        const QByteArrayView digits(start, m_p - start);
        bool ok = false;
        const qlonglong value = digits.toLongLong(&ok);
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return false;
        out = int(value);
        return true;
    }

    bool number()
    {
        const char *p = m_p;
        if (p < m_end && *p == '-')
            ++p;
        if (p >= m_end)
            return false;
        if (*p == '0')
            ++p;
        else if (*p >= '1' && *p <= '9') {
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        } else
            return false;
        if (p < m_end && *p == '.') {
            ++p;
            if (p >= m_end || *p < '0' || *p > '9')
                return false;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= m_end || *p < '0' || *p > '9')
                return false;
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
        }
        m_p = p;
        return true;
    }

    bool literal(const char *word)
    {
        const auto length = qsizetype(std::strlen(word));
        if (m_end - m_p < length || std::memcmp(m_p, word, size_t(length)) != 0)
            return false;
        m_p += length;
        return true;
    }

    /// Whether the next value is null (and consumes it).
    bool takeNull()
    {
        skipSpace();
        if (peek() == 'n')
            return literal("null");
        return false;
    }

    bool skipValue(int depth)
    {
        skipSpace();
        if (depth > maxDepth)
            return false;
        switch (peek()) {
        case '"':
            return string(nullptr);
        case '{':
            return object(depth, [this, depth](QByteArrayView) { return skipValue(depth + 1); });
        case '[': {
            ++m_p;
            if (consume(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (consume(','));
            return consume(']');
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    /// Walks an object, calling `member` with each key (as UTF-8) while the reader stands before its
    /// value. Keys without escapes are read in place, without a copy.
    template <typename Member> bool object(int depth, Member member)
    {
        skipSpace();
        if (depth > maxDepth || !consume('{'))
            return false;
        if (consume('}'))
            return true;
        QByteArray decodedKey;
        do {
            skipSpace();
            if (m_p >= m_end || *m_p != '"')
                return false;
            const char *start = m_p + 1;
            const char *p = skipPlain(m_begin, start, m_end);
            QByteArrayView key;
            if (p < m_end && *p == '"') {
                key = QByteArrayView(start, p - start);
                m_p = p + 1;
            } else {
                JsonText text;
                if (!string(&text))
                    return false;
                decodedKey = text.toString().toUtf8();
                key = decodedKey;
            }
            if (!consume(':'))
                return false;
            if (!member(key))
                return false;
        } while (consume(','));
        return consume('}');
    }

    /// An optional text member: null leaves it absent, another type fails.
    bool optionalString(std::optional<JsonText> &out)
    {
        if (takeNull()) {
            out.reset();
            return true;
        }
        skipSpace();
        JsonText value;
        if (!string(&value))
            return false;
        out = value;
        return true;
    }

private:
    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

bool readCitation(Reader &reader, std::optional<StreamEvent::Citation> &out)
{
    if (reader.takeNull()) {
        out.reset();
        return true;
    }
    // Filled in place: when the object does not read, the whole event is dropped anyway.
    StreamEvent::Citation &citation = out.emplace();
    return reader.object(2, [&](QByteArrayView key) {
        if (same(key, "url"))
            return reader.optionalString(citation.url);
        if (same(key, "title"))
            return reader.optionalString(citation.title);
        return reader.skipValue(3);
    });
}

bool readDelta(Reader &reader, std::optional<StreamEvent::Delta> &out)
{
    if (reader.takeNull()) {
        out.reset();
        return true;
    }
    // Filled in place: when the object does not read, the whole event is dropped anyway.
    StreamEvent::Delta &delta = out.emplace();
    return reader.object(1, [&](QByteArrayView key) {
        if (same(key, "type"))
            return reader.optionalString(delta.type);
        if (same(key, "text"))
            return reader.optionalString(delta.text);
        if (same(key, "partial_json"))
            return reader.optionalString(delta.partial_json);
        if (same(key, "stop_reason"))
            return reader.optionalString(delta.stop_reason);
        if (same(key, "citation"))
            return readCitation(reader, delta.citation);
        return reader.skipValue(2);
    });
}

bool readContentBlock(Reader &reader, std::optional<StreamEvent::ContentBlock> &out)
{
    if (reader.takeNull()) {
        out.reset();
        return true;
    }
    // Filled in place: when the object does not read, the whole event is dropped anyway.
    StreamEvent::ContentBlock &block = out.emplace();
    return reader.object(1, [&](QByteArrayView key) {
        if (same(key, "type"))
            return reader.optionalString(block.type);
        if (same(key, "id"))
            return reader.optionalString(block.id);
        if (same(key, "name"))
            return reader.optionalString(block.name);
        return reader.skipValue(2);
    });
}

/// Whether the bytes at `p` (before `end`) begin with the literal; moves `p` past it when they do.
template <size_t N> bool skipLiteral(const char *&p, const char *end, const char (&literal)[N])
{
    if (end - p < qsizetype(N - 1) || !sameBytes(p, literal))
        return false;
    p += N - 1;
    return true;
}

/// @brief The two events of nearly every streamed answer, read in one pass when written exactly as
/// the service writes them: a text delta and a tool-input delta, keys in this order, no spaces.
///
/// Gives the event the general reader would give; anything else (other order, spaces, extra keys, an
/// index that is not a plain small number) is left to the general reader by returning false.
bool parseHotDelta(QByteArrayView json, StreamEvent &event)
{
    static constexpr QByteArrayView eventType("content_block_delta");
    static constexpr QByteArrayView textType("text_delta");
    static constexpr QByteArrayView inputType("input_json_delta");
    const char *p = json.data();
    const char *end = p + json.size();
    if (!skipLiteral(p, end, R"({"type":"content_block_delta","index":)"))
        return false;
    // At most nine digits without a leading zero, so the value fits an int; the general reader
    // takes every other spelling.
    int index = 0;
    if (p < end && *p == '0') {
        ++p;
    } else {
        const char *digits = p;
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 9)
            index = index * 10 + (*p++ - '0');
        if (p == digits)
            return false;
    }
    if (!skipLiteral(p, end, R"(,"delta":{"type":")"))
        return false;
    bool text = false;
    if (skipLiteral(p, end, R"(text_delta","text":)"))
        text = true;
    else if (!skipLiteral(p, end, R"(input_json_delta","partial_json":)"))
        return false;
    Reader reader(json);
    reader.seek(p);
    JsonText value;
    if (!reader.string(&value))
        return false;
    p = reader.position();
    if (end - p != 2 || p[0] != '}' || p[1] != '}')
        return false;
    event.type = JsonText { eventType, false };
    event.index = index;
    StreamEvent::Delta &delta = event.delta.emplace();
    if (text) {
        delta.type = JsonText { textType, false };
        delta.text = value;
    } else {
        delta.type = JsonText { inputType, false };
        delta.partial_json = value;
    }
    return true;
}

} // namespace

void JsonText::decodeInto(QString &out) const
{
    // Never more UTF-16 units than bytes: an escape is at least two bytes for at most two units.
    out.resize(raw.size());
    QChar *begin = out.data();
    QChar *p = begin;
    if (!escaped) {
        p = appendBytes(p, raw, nonASCII);
        out.truncate(p - begin);
        return;
    }
    const char *s = raw.data();
    const char *end = s + raw.size();
    while (s < end) {
        const char *backslash = static_cast<const char *>(std::memchr(s, '\\', size_t(end - s)));
        const char *stop = backslash ? backslash : end;
        p = appendBytes(p, QByteArrayView(s, stop - s), nonASCII);
        if (!backslash)
            break;
        // The escapes were checked when the event was read.
        const char e = backslash[1];
        s = backslash + 2;
        switch (e) {
        case 'b':
            *p++ = u'\b';
            break;
        case 'f':
            *p++ = u'\f';
            break;
        case 'n':
            *p++ = u'\n';
            break;
        case 'r':
            *p++ = u'\r';
            break;
        case 't':
            *p++ = u'\t';
            break;
        case 'u': {
            char32_t unit = 0;
            hex4(s, end, unit);
            s += 4;
            if (isHighSurrogate(unit)) {
                char32_t low = 0;
                if (end - s >= 6 && s[0] == '\\' && s[1] == 'u' && hex4(s + 2, end, low)) {
                    s += 6;
                    if (isLowSurrogate(low)) {
                        *p++ = QChar(char16_t(unit));
                        *p++ = QChar(char16_t(low));
                    } else {
                        *p++ = QChar::ReplacementCharacter;
                        *p++ = isHighSurrogate(low) ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(low));
                    }
                } else
                    *p++ = QChar::ReplacementCharacter;
            } else if (isLowSurrogate(unit))
                *p++ = QChar::ReplacementCharacter;
            else
                *p++ = QChar(char16_t(unit));
            break;
        }
        default: // '"', '\\' and '/'
            *p++ = QChar::fromLatin1(e);
            break;
        }
    }
    out.truncate(p - begin);
}

QString JsonText::toString() const
{
    // Already checked as UTF-8 (and plain ASCII is the same in Latin-1), so Qt's own vectorised
    // decoding gives the same text.
    if (!escaped)
        return nonASCII ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    // Sized once for the longest possible text, so decoding allocates exactly once.
    QString out(raw.size(), Qt::Uninitialized);
    decodeInto(out);
    return out;
}

bool JsonText::isEscaped(QLatin1StringView ascii) const
{
    return toString() == ascii;
}

bool StreamEvent::parse(QByteArrayView json, StreamEvent &event)
{
    event.content_block.reset();
    if (parseHotDelta(json, event))
        return true;
    return parseGeneral(json, event);
}

bool StreamEvent::parseGeneral(QByteArrayView json, StreamEvent &event)
{
    event.index.reset();
    event.delta.reset();
    event.content_block.reset();
    Reader reader(json);
    std::optional<JsonText> type;
    const bool ok = reader.object(0, [&](QByteArrayView key) {
        if (same(key, "type"))
            return reader.optionalString(type);
        if (same(key, "index")) {
            if (reader.takeNull()) {
                event.index.reset();
                return true;
            }
            reader.skipSpace();
            return reader.integer(event.index);
        }
        if (same(key, "delta"))
            return readDelta(reader, event.delta);
        if (same(key, "content_block"))
            return readContentBlock(reader, event.content_block);
        return reader.skipValue(1);
    });
    reader.skipSpace();
    if (!ok || !reader.atEnd() || !type)
        return false;
    event.type = *type;
    return true;
}

} // namespace AnthropicClient
