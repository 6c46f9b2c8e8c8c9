// Reading the JSON events of a streamed reply in place: a small strict reader shared by the
// stream clients, cheaper than building a JSON tree for every text fragment.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace StreamJson {

/// Deep enough for any event; deeper nesting is refused rather than recursed into.
inline constexpr int maxDepth = 64;

/// Whether the bytes at `p` (at least as many as the literal holds) are the literal. Sized at compile
/// time and compared eight bytes at a time, so it costs a few instructions rather than a call.
template <size_t N> [[nodiscard]] inline bool sameBytes(const char *p, const char (&literal)[N])
{
    constexpr size_t size = N - 1;
    // Two overlapping loads cover the short sizes, so no size needs a library call.
    const auto load = [](const char *at, auto value) {
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if constexpr (size == 0) {
        return true;
    } else if constexpr (size == 1) {
        return *p == literal[0];
    } else if constexpr (size < 4) {
        return load(p, std::uint16_t()) == load(literal, std::uint16_t())
            && load(p + size - 2, std::uint16_t()) == load(literal + size - 2, std::uint16_t());
    } else if constexpr (size < 8) {
        return load(p, std::uint32_t()) == load(literal, std::uint32_t())
            && load(p + size - 4, std::uint32_t()) == load(literal + size - 4, std::uint32_t());
    } else {
        const auto word = [&load](const char *at) { return load(at, std::uint64_t()); };
        std::uint64_t difference = 0;
        for (size_t i = 0; i + 8 <= size; i += 8)
            difference |= word(p + i) ^ word(literal + i);
        if constexpr (size % 8 != 0)
            difference |= word(p + size - 8) ^ word(literal + size - 8);
        return difference == 0;
    }
}

/// Whether the `size` bytes at `a` and `b` are the same; for the runs of a few dozen bytes that stay
/// the same from one event to the next, compared sixteen at a time without a library call.
[[nodiscard]] inline bool sameRun(const char *a, const char *b, qsizetype size)
{
#if defined(__SSE2__)
    if (size >= 16) {
        const auto load = [](const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
        __m128i difference = _mm_setzero_si128();
        qsizetype i = 0;
        for (; i + 16 <= size; i += 16)
            difference = _mm_or_si128(difference, _mm_xor_si128(load(a + i), load(b + i)));
        if (i < size)
            difference = _mm_or_si128(difference, _mm_xor_si128(load(a + size - 16), load(b + size - 16)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    // Short runs as two overlapping words, like sameBytes.
    const auto differs = [&](auto word, qsizetype at) {
        decltype(word) left;
        decltype(word) right;
        std::memcpy(&left, a + at, sizeof word);
        std::memcpy(&right, b + at, sizeof word);
        return left ^ right;
    };
    if (size >= 8 && size <= 16)
        return (differs(std::uint64_t(), 0) | differs(std::uint64_t(), size - 8)) == 0;
    if (size >= 4 && size < 8)
        return (differs(std::uint32_t(), 0) | differs(std::uint32_t(), size - 4)) == 0;
    return std::memcmp(a, b, size_t(size)) == 0;
}

/// Whether an object key read in place is the literal (sized at compile time, so the compare inlines).
template <size_t N> [[nodiscard]] inline bool same(QByteArrayView key, const char (&literal)[N])
{
    return key.size() == qsizetype(N - 1) && sameBytes(key.data(), literal);
}

/// Whether the bytes at `p` (before `end`) begin with the literal; moves `p` past it when they do.
template <size_t N> inline bool skipLiteral(const char *&p, const char *end, const char (&literal)[N])
{
    if (end - p < qsizetype(N - 1) || !sameBytes(p, literal))
        return false;
    p += N - 1;
    return true;
}

/// Whether the payload is the "[DONE]" marker that ends an OpenAI-style stream.
[[nodiscard]] inline bool isDoneMarker(QByteArrayView payload)
{
    return payload.size() == 6 && sameBytes(payload.data(), "[DONE]");
}

/// The line trimmed of spaces and tabs at both ends.
[[nodiscard]] inline QByteArrayView trimmedLine(QByteArrayView line)
{
    const char *begin = line.data();
    const char *end = begin + line.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return QByteArrayView(begin, end);
}

/// What one line of a server-sent-event body is.
enum class EventLine { blank, data, other };

/// Sorts one line of a server-sent-event body; for a "data:" line, `payload` is set to its trimmed
/// payload. Only the leading spaces are skipped before the checks: spaces at the end cannot make a
/// line blank or change whether it begins with "data:", and most lines are not data.
[[nodiscard]] inline EventLine readEventLine(QByteArrayView line, QByteArrayView &payload)
{
    const char *p = line.data();
    const char *end = p + line.size();
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    // The usual spelling, "data: " and a payload without spaces at either end, needs no trimming.
    if (end - p >= 7 && sameBytes(p, "data: ") && !isSpace(p[6]) && !isSpace(end[-1])) {
        payload = QByteArrayView(p + 6, end);
        return EventLine::data;
    }
    while (p < end && isSpace(*p))
        ++p;
    if (p == end)
        return EventLine::blank;
    if (end - p < 5 || !sameBytes(p, "data:"))
        return EventLine::other;
    payload = trimmedLine(QByteArrayView(p + 5, end));
    return EventLine::data;
}

/// @brief The data payloads of one server-sent event that wait for the blank line closing it,
/// joined with "\n" as they come. They hold at most Transport::maxLineBytes in all: one more
/// throws TransportError::Code::tooLarge.
class PendingEventData {
public:
    void append(QByteArrayView payload);
    [[nodiscard]] bool isEmpty() const { return m_count == 0; }
    /// How many payloads wait.
    [[nodiscard]] qsizetype count() const { return m_count; }
    /// The waiting payloads joined with "\n"; empties the list.
    [[nodiscard]] QByteArray take();

private:
    QByteArray m_joined;
    qsizetype m_count = 0;
};

/// Reads a non-negative integer of at most nine digits without a leading zero (so it fits an int)
/// at `p` into `value` and moves `p` past it; the spelling the services write for small indices.
inline bool readSmallInteger(const char *&p, const char *end, int &value)
{
    const auto isDigit = [end](const char *at) { return at < end && *at >= '0' && *at <= '9'; };
    value = 0;
    if (p < end && *p == '0')
        return !isDigit(++p);
    const char *digits = p;
    while (isDigit(p)) {
        if (p - digits == 9)
            return false;
        value = value * 10 + (*p++ - '0');
    }
    return p != digits;
}

/// @brief A JSON string member as read: its bytes between the quotes, left in the event text.
///
/// Escapes were checked while reading; they are decoded only when the text is asked for, so names
/// that are only compared never become a QString. A lone surrogate escape decodes to U+FFFD.
struct JsonText {
    /// The bytes between the quotes, escapes still in place.
    QByteArrayView raw;
    /// Whether `raw` holds a backslash escape.
    bool escaped = false;
    /// Whether `raw` holds a byte outside ASCII.
    bool nonASCII = false;

    [[nodiscard]] bool isEmpty() const { return raw.isEmpty(); }
    [[nodiscard]] QString toString() const;
    /// Replaces the contents of `out` with the text, reusing its storage.
    void decodeInto(QString &out) const;
    /// Appends the text to `out` without a temporary string.
    void appendTo(QString &out) const;
    /// Whether the text is exactly `ascii` (compared in place when there is no escape).
    template <size_t N> [[nodiscard]] bool is(const char (&ascii)[N]) const
    {
        if (escaped)
            return isEscaped(QLatin1StringView(ascii, qsizetype(N - 1)));
        return raw.size() == qsizetype(N - 1) && sameBytes(raw.data(), ascii);
    }

private:
    [[nodiscard]] bool isEscaped(QLatin1StringView ascii) const;
};

/// Reads `body`, the bytes between the quotes of one JSON string, checking it as Reader::string
/// does and decoding it into a new `out` as JsonText::toString does, in one pass. False when the
/// bytes are not one string's inside: a quote, a control character, a bad escape or invalid UTF-8.
/// The bytes after the body up to `readableEnd` (the end of the event text, say) may be read too,
/// which lets a short body be read in one block.
[[nodiscard]] bool decodeStringBody(QByteArrayView body, QString &out, const char *readableEnd = nullptr);

/// The text of an optional member, or none.
[[nodiscard]] std::optional<QString> toOptionalString(const std::optional<JsonText> &text);

namespace detail {

/// Reads four hex digits at `p` into `out`.
inline bool hex4(const char *p, const char *end, char32_t &out)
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

/// The length of the valid escape after a backslash at `p` (before `end`), or 0 when there is none.
inline int escapeLength(const char *p, const char *end)
{
    if (p >= end)
        return 0;
    switch (*p) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return 1;
    case 'u': {
        char32_t unit = 0;
        return hex4(p + 1, end, unit) ? 5 : 0;
    }
    default:
        return 0;
    }
}

/// The length of the well-formed UTF-8 sequence of two to four bytes at `p` (before `end`), or 0
/// when the bytes there are not one: no overlong form, no surrogate, nothing beyond U+10FFFF.
inline int utf8SequenceLength(const char *p, const char *end)
{
    const auto byte = [p](int i) { return static_cast<unsigned char>(p[i]); };
    const auto continues = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    const qsizetype left = end - p;
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    if (lead < 0xE0)
        return left >= 2 && continues(byte(1)) ? 2 : 0;
    if (left < 3 || !continues(byte(2)))
        return 0;
    const unsigned char second = byte(1);
    if (lead < 0xF0) {
        // E0 would be overlong below A0; ED would be a surrogate from A0.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return second >= low && second <= high ? 3 : 0;
    }
    if (left < 4 || !continues(byte(3)))
        return 0;
    // F0 would be overlong below 90; F4 would pass U+10FFFF from 90.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high ? 4 : 0;
}

/// Bytes that end the plain ASCII run of a JSON string: the quote, the backslash, control characters
/// and non-ASCII bytes (whose UTF-8 is checked per string).
inline constexpr std::array<bool, 256> stringStops = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    for (int c = 0x80; c < 0x100; ++c)
        table[size_t(c)] = true;
    table[size_t('"')] = true;
    table[size_t('\\')] = true;
    return table;
}();

/// The first string stop at or after `p`, or `end`; sixteen bytes at a time where the CPU allows.
/// `begin` is the start of the text: bytes from there on may be read, so a short rest is read as the
/// last sixteen bytes of the text rather than byte by byte.
inline const char *skipPlain(const char *begin, const char *p, const char *end)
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
    while (p < end && !stringStops[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

} // namespace detail

/// @brief A strict reader over one JSON text (RFC 8259; UTF-8 checked). Every function returns false
/// on malformed input, after which the reader's position means nothing.
///
/// Typed member readers follow one rule: null leaves the member absent, a value of another type fails.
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
    /// Whether only white space is left.
    [[nodiscard]] bool finished()
    {
        skipSpace();
        return atEnd();
    }
    [[nodiscard]] const char *position() const { return m_p; }
    [[nodiscard]] const char *end() const { return m_end; }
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
            m_p = detail::skipPlain(m_begin, m_p, m_end);
            if (m_p >= m_end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c >= 0x80) {
                // Outside strings any non-ASCII byte breaks the grammar, so checking the UTF-8 of
                // strings alone checks the whole text.
                const int length = detail::utf8SequenceLength(m_p, m_end);
                if (length == 0)
                    return false;
                nonASCII = true;
                m_p += length;
                continue;
            }
            if (c == '"') {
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
            if (!escape())
                return false;
        }
        return false;
    }

    /// Reads an integer number into `out` (a fraction, an exponent or a value beyond int is refused).
    bool integer(std::optional<int> &out);
    /// Reads any number without a fractional part ("2", "2.0", "2e3") into `out`, clamped to the int
    /// range; a fractional or infinite value is refused.
    bool wholeNumber(std::optional<int> &out);
    /// Passes over a number.
    bool number();

    template <size_t N> bool literal(const char (&word)[N])
    {
        if (m_end - m_p < qsizetype(N - 1) || !sameBytes(m_p, word))
            return false;
        m_p += N - 1;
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

    /// Passes over any value, nested at most `maxDepth` deep counting from `depth`.
    bool skipValue(int depth);

    /// Walks an object, calling `member` with each key (as UTF-8) while the reader stands before its
    /// value; `member` must read or skip the value. Keys without escapes are read in place.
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
            const char *p = detail::skipPlain(m_begin, start, m_end);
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

    /// Walks an array, calling `element` while the reader stands before each value; `element` must
    /// read or skip the value.
    template <typename Element> bool array(int depth, Element element)
    {
        skipSpace();
        if (depth > maxDepth || !consume('['))
            return false;
        if (consume(']'))
            return true;
        do {
            skipSpace();
            if (!element())
                return false;
        } while (consume(','));
        return consume(']');
    }

    /// An optional integer member (see integer()).
    bool optionalInteger(std::optional<int> &out)
    {
        if (takeNull()) {
            out.reset();
            return true;
        }
        return integer(out);
    }

    /// An optional whole-number member (see wholeNumber()).
    bool optionalWholeNumber(std::optional<int> &out)
    {
        if (takeNull()) {
            out.reset();
            return true;
        }
        return wholeNumber(out);
    }

    /// An optional text member.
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

    /// An optional object member read into `out` in place: `member(key, *out)` reads each member.
    /// When the object does not read, the whole text is dropped anyway, so no copy is kept.
    template <typename T, typename Member> bool optionalObject(int depth, std::optional<T> &out, Member member)
    {
        if (takeNull()) {
            out.reset();
            return true;
        }
        T &value = out.emplace();
        return object(depth, [&](QByteArrayView key) { return member(key, value); });
    }

private:
    /// Checks the escape after a backslash (the reader stands after the backslash).
    bool escape()
    {
        const int length = detail::escapeLength(m_p, m_end);
        m_p += length;
        return length != 0;
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

} // namespace StreamJson
