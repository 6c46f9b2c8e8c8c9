#include "models/StreamJson.h"

#include "base/json/JsonCoding.h"
#include "models/Transport.h"
#include "models/TransportError.h"


#include <cmath>
#include <limits>

namespace StreamJson {

namespace {

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

/// Passes over a byte order mark at the start of a run of UTF-8. Qt's decoder drops one there, and
/// the texts stay the ones it gave.
const char *skipLeadingMark(const char *s, const char *end)
{
    if (end - s >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB
        && static_cast<unsigned char>(s[2]) == 0xBF)
        return s + 3;
    return s;
}

/// Writes the UTF-16 of one checked UTF-8 sequence of two to four bytes at `s`; moves both on.
inline void decodeSequence(char16_t *&out, const char *&s)
{
    const auto byte = [s](int i) { return char32_t(static_cast<unsigned char>(s[i])); };
    const char32_t lead = byte(0);
    if (lead < 0xE0) {
        *out++ = char16_t(((lead & 0x1F) << 6) | (byte(1) & 0x3F));
        s += 2;
    } else if (lead < 0xF0) {
        *out++ = char16_t(((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
        s += 3;
    } else {
        const char32_t code
            = ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        *out++ = QChar::highSurrogate(code);
        *out++ = QChar::lowSurrogate(code);
        s += 4;
    }
}

/// Writes the character of the escape after the backslash at `s` (checked when the text was read);
/// moves both on. A lone surrogate becomes U+FFFD.
inline void decodeEscape(char16_t *&out, const char *&s, const char *end)
{
    const char e = s[1];
    s += 2;
    switch (e) {
    case 'b':
        *out++ = u'\b';
        return;
    case 'f':
        *out++ = u'\f';
        return;
    case 'n':
        *out++ = u'\n';
        return;
    case 'r':
        *out++ = u'\r';
        return;
    case 't':
        *out++ = u'\t';
        return;
    case 'u':
        break;
    default: // '"', '\\' and '/'
        *out++ = char16_t(e);
        return;
    }
    char32_t unit = 0;
    detail::hex4(s, end, unit);
    s += 4;
    if (isHighSurrogate(unit)) {
        char32_t low = 0;
        if (end - s >= 6 && s[0] == '\\' && s[1] == 'u' && detail::hex4(s + 2, end, low)) {
            s += 6;
            if (isLowSurrogate(low)) {
                *out++ = char16_t(unit);
                *out++ = char16_t(low);
            } else {
                *out++ = QChar::ReplacementCharacter;
                *out++ = isHighSurrogate(low) ? char16_t(QChar::ReplacementCharacter) : char16_t(low);
            }
        } else
            *out++ = QChar::ReplacementCharacter;
    } else if (isLowSurrogate(unit))
        *out++ = QChar::ReplacementCharacter;
    else
        *out++ = char16_t(unit);
}

/// Writes the UTF-16 of a checked string body at `out`, which has room for one unit a byte (never
/// more are needed: an escape is at least two bytes for at most two units, a four-byte sequence
/// gives two). Returns the end of what was written. Plain ASCII is widened sixteen bytes at a time.
char16_t *decodeText(char16_t *out, const char *s, const char *end, bool escaped, bool nonASCII)
{
    if (nonASCII)
        s = skipLeadingMark(s, end);
    for (;;) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i backslash = _mm_set1_epi8('\\');
        while (end - s >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            // All sixteen units are stored: the room left is at least the bytes left.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            unsigned stops = unsigned(_mm_movemask_epi8(bytes));
            if (escaped)
                stops |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)));
            if (stops) {
                const int plain = __builtin_ctz(stops);
                s += plain;
                out += plain;
                break;
            }
            s += 16;
            out += 16;
        }
#endif
        while (s < end && static_cast<unsigned char>(*s) < 0x80 && *s != '\\')
            *out++ = char16_t(static_cast<unsigned char>(*s++));
        if (s == end)
            return out;
        if (*s == '\\') {
            decodeEscape(out, s, end);
            // Each run between escapes went through the decoder on its own.
            if (nonASCII)
                s = skipLeadingMark(s, end);
        } else
            decodeSequence(out, s);
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void JsonText::decodeInto(QString &out) const
{
    out.truncate(0);
    appendTo(out);
}

void JsonText::appendTo(QString &out) const
{
    if (raw.isEmpty())
        return;
    const qsizetype start = out.size();
    out.resize(start + raw.size());
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    const char16_t *end = decodeText(begin + start, raw.data(), raw.data() + raw.size(), escaped, nonASCII);
    out.truncate(end - begin);
}

bool decodeStringBody(QByteArrayView body, QString &out, const char *readableEnd)
{
    const char *s = body.data();
    const char *end = s + body.size();
    // Sixteen bytes are read and sixteen units written at a time while that many bytes may be read;
    // past the body's end they are neither taken nor kept, but need the room.
    const char *readable = readableEnd && readableEnd > end ? readableEnd : end;
    const qsizetype room = body.size() + (readable > end ? 16 : 0);
    if (room == 0) {
        out = QString(0, Qt::Uninitialized);
        return true;
    }
    // Allocated straight, without the sized constructor's call and terminator: the decoding sets
    // the size and writes the terminator once it is done.
    const auto [header, units] = QTypedArrayData<char16_t>::allocate(room);
    out = QString(QStringPrivate(header, units, 0));
    // Empty and terminated until then, should the body not read.
    *units = u'\0';
    char16_t *begin = units;
    char16_t *d = begin;
    s = skipLeadingMark(s, end);
    for (;;) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i zero = _mm_setzero_si128();
        while (s < end && readable - s >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            // All sixteen units are stored: the room left is at least the bytes left.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(bytes, zero));
            // A signed compare: below the space are the control characters and every byte from 0x80.
            unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                _mm_cmplt_epi8(bytes, space))));
            // The body's end stops the run too.
            if (end - s < 16)
                stops |= 1u << (end - s);
            if (stops) {
                const int plain = __builtin_ctz(stops);
                s += plain;
                d += plain;
                break;
            }
            s += 16;
            d += 16;
        }
#endif
        while (s < end && !detail::stringStops[static_cast<unsigned char>(*s)])
            *d++ = char16_t(static_cast<unsigned char>(*s++));
        if (s == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c == '\\') {
            if (detail::escapeLength(s + 1, end) == 0)
                return false;
            decodeEscape(d, s, end);
            s = skipLeadingMark(s, end);
        } else if (c >= 0x80) {
            if (detail::utf8SequenceLength(s, end) == 0)
                return false;
            decodeSequence(d, s);
        } else {
            // A quote would end the string early; a control character never stands in one.
            return false;
        }
    }
    out.data_ptr().size = d - begin;
    *d = u'\0';
    return true;
}

QString JsonText::toString() const
{
    // Plain ASCII is the same in Latin-1, which Qt widens vectorised.
    if (!escaped && !nonASCII)
        return QString::fromLatin1(raw);
    // Sized once for the longest possible text, so decoding allocates exactly once.
    QString out(raw.size(), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    const char16_t *end = decodeText(begin, raw.data(), raw.data() + raw.size(), escaped, nonASCII);
    out.truncate(end - begin);
    return out;
}

bool JsonText::isEscaped(QLatin1StringView ascii) const
{
    return toString() == ascii;
}

std::optional<QString> toOptionalString(const std::optional<JsonText> &text)
{
    if (!text)
        return std::nullopt;
    return text->toString();
}

bool Reader::integer(std::optional<int> &out)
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

bool Reader::wholeNumber(std::optional<int> &out)
{
    const char *start = m_p;
    if (!number())
        return false;
    // The usual spelling, a few plain digits, without a conversion call.
    const char *p = start;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (m_p - p <= 9) {
        int value = 0;
        while (p < m_p && isDigit(*p))
            value = value * 10 + (*p++ - '0');
        if (p == m_p) {
            out = negative ? -value : value;
            return true;
        }
    }
    bool ok = false;
    const double value = QByteArrayView(start, m_p - start).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value != std::trunc(value))
        return false;
    out = JsonCoding::clampedInteger<int>(value);
    return true;
}

bool Reader::number()
{
    const char *p = m_p;
    if (p < m_end && *p == '-')
        ++p;
    if (p >= m_end)
        return false;
    if (*p == '0')
        ++p;
    else if (*p >= '1' && *p <= '9') {
        while (p < m_end && isDigit(*p))
            ++p;
    } else
        return false;
    if (p < m_end && *p == '.') {
        ++p;
        if (p >= m_end || !isDigit(*p))
            return false;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= m_end || !isDigit(*p))
            return false;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    m_p = p;
    return true;
}

bool Reader::skipValue(int depth)
{
    skipSpace();
    if (depth > maxDepth)
        return false;
    switch (peek()) {
    case '"':
        return string(nullptr);
    case '{':
        return object(depth, [this, depth](QByteArrayView) { return skipValue(depth + 1); });
    case '[':
        return array(depth, [this, depth] { return skipValue(depth + 1); });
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

void PendingEventData::append(QByteArrayView payload)
{
    const qsizetype joined = m_joined.size() + (m_count ? 1 : 0) + payload.size();
    if (joined > Transport::maxLineBytes)
        throw TransportError(TransportError::Code::tooLarge, QNetworkReply::UnknownContentError);
    if (m_count)
        m_joined.append('\n');
    m_joined.append(payload);
    ++m_count;
}

QByteArray PendingEventData::take()
{
    m_count = 0;
    return std::exchange(m_joined, QByteArray());
}

} // namespace StreamJson
