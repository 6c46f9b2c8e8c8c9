#include "models/StreamJson.h"

#include "base/json/JsonCoding.h"
#include "models/Transport.h"
#include "models/TransportError.h"

#include <QtCore/QStringDecoder>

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
    // Never more UTF-16 units than bytes: an escape is at least two bytes for at most two units.
    const qsizetype start = out.size();
    out.resize(start + raw.size());
    QChar *begin = out.data();
    QChar *p = begin + start;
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
        // The escapes were checked when the text was read.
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
            detail::hex4(s, end, unit);
            s += 4;
            if (isHighSurrogate(unit)) {
                char32_t low = 0;
                if (end - s >= 6 && s[0] == '\\' && s[1] == 'u' && detail::hex4(s + 2, end, low)) {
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
