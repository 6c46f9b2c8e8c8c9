#include "account/AtRestEnvelope.h"


#include <QtCore/QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_ENVELOPE_AVX2 1
#include <immintrin.h>
#endif

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

using AtRestEnvelope::nonceSize;
using AtRestEnvelope::tagSize;
constexpr int boxOverhead = nonceSize + tagSize;
// The cipher calls take int lengths; longer texts go through in chunks.
constexpr qsizetype maxChunk = 1 << 30;
// Sealing encrypts this much at a time into a small buffer and encodes it from there while it is
// still in the cache (a multiple of 3, so that every chunk but the last encodes without padding).
constexpr qsizetype sealChunk = 3 * 8 * 1024;
// Opening decodes this many base64 quads at a time and decrypts them in place right after.
constexpr qsizetype openChunkQuads = 8 * 1024;

enum class Direction { seal, open };

CipherContext startCipher(Direction direction, const AtRestKey &key, const unsigned char *nonce)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return nullptr;
    const int encrypt = direction == Direction::seal ? 1 : 0;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), nonce, encrypt) != 1)
        return nullptr;
    return context;
}

bool runCipher(EVP_CIPHER_CTX *context, const unsigned char *in, qsizetype length, unsigned char *out)
{
    for (qsizetype done = 0; done < length;) {
        const int chunk = static_cast<int>(std::min(maxChunk, length - done));
        int written = 0;
        if (EVP_CipherUpdate(context, out + done, &written, in + done, chunk) != 1 || written != chunk)
            return false;
        done += chunk;
    }
    return true;
}

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<qint8, 256> base64Values = [] {
    std::array<qint8, 256> values {};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(base64Alphabet[i])] = static_cast<qint8>(i);
    return values;
}();

constexpr qsizetype base64Length(qsizetype bytes)
{
    return 4 * ((bytes + 2) / 3);
}

// --- Base64, standard alphabet. The vector forms follow the well-known SSSE3/AVX2 scheme: bytes are
// spread into 6-bit fields with multiplies and mapped to characters through range offsets.

char *encodeGroupsScalar(const unsigned char *in, qsizetype length, char *out)
{
    for (qsizetype i = 0; i + 3 <= length; i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        out[0] = base64Alphabet[(group >> 18) & 63];
        out[1] = base64Alphabet[(group >> 12) & 63];
        out[2] = base64Alphabet[(group >> 6) & 63];
        out[3] = base64Alphabet[group & 63];
        out += 4;
    }
    return out;
}

// Full quads only (no padding); false at any character outside the alphabet.
bool decodeQuadsScalar(const char *in, qsizetype quads, unsigned char *out)
{
    for (qsizetype q = 0; q < quads; ++q, in += 4, out += 3) {
        const int a = base64Values[static_cast<unsigned char>(in[0])];
        const int b = base64Values[static_cast<unsigned char>(in[1])];
        const int c = base64Values[static_cast<unsigned char>(in[2])];
        const int d = base64Values[static_cast<unsigned char>(in[3])];
        if ((a | b | c | d) < 0)
            return false;
        const quint32 group = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
    }
    return true;
}

#ifdef QUORVEL_ENVELOPE_AVX2

bool hasAvx2()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}

// 24 bytes (12 per lane, the first lane starting 4 bytes in) to 32 six-bit values.
__attribute__((target("avx2"))) inline __m256i spreadToSextets(__m256i input)
{
    const __m256i in = _mm256_shuffle_epi8(input,
        _mm256_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1, 14, 15, 13, 14, 11, 12, 10, 11, 8, 9, 7, 8,
            5, 6, 4, 5));
    const __m256i t0 = _mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00));
    const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
    const __m256i t2 = _mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0));
    const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(t1, t3);
}

__attribute__((target("avx2"))) inline __m256i sextetsToCharacters(__m256i in)
{
    // Offsets per range: 0-25 +65, 26-51 +71, 52-61 -4, 62 -19, 63 -16.
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0, 65, 71, -4,
        -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    __m256i indices = _mm256_subs_epu8(in, _mm256_set1_epi8(51));
    const __m256i above25 = _mm256_cmpgt_epi8(in, _mm256_set1_epi8(25));
    indices = _mm256_sub_epi8(indices, above25);
    return _mm256_add_epi8(in, _mm256_shuffle_epi8(offsets, indices));
}

__attribute__((target("avx2"))) char *encodeGroupsAvx2(const unsigned char *in, qsizetype length, char *out)
{
    qsizetype done = 0;
    if (length >= 32) {
        // The first load starts at the data (nothing may be read before it) and is moved up by 4.
        __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
        block = _mm256_permutevar8x32_epi32(block, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), sextetsToCharacters(spreadToSextets(block)));
        done = 24;
        out += 32;
        // Later loads start 4 bytes early and read 28 bytes past their start.
        for (; length - done >= 28; done += 24, out += 32) {
            block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + done - 4));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), sextetsToCharacters(spreadToSextets(block)));
        }
    }
    return encodeGroupsScalar(in + done, length - done, out);
}

__attribute__((target("avx2"))) bool decodeQuadsAvx2(const char *in, qsizetype quads, unsigned char *out)
{
    // A character is in the alphabet when the masks of its low and high nibble share no bit.
    const __m256i lowMasks = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
        0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
        0x1A);
    const __m256i highMasks = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
        0x10);
    // The value's offset from the character, by high nibble ('/' takes the slot before '+').
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
        -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    // Faults are gathered and looked at once at the end: what was written meanwhile is thrown away.
    __m256i faults = _mm256_setzero_si256();
    qsizetype q = 0;
    for (; quads - q >= 8; q += 8, in += 32, out += 24) {
        __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
        const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), slash);
        const __m256i lowNibbles = _mm256_and_si256(text, slash);
        const __m256i high = _mm256_shuffle_epi8(highMasks, highNibbles);
        const __m256i low = _mm256_shuffle_epi8(lowMasks, lowNibbles);
        faults = _mm256_or_si256(faults, _mm256_and_si256(low, high));
        const __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
        text = _mm256_add_epi8(text, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(isSlash, highNibbles)));
        // Four 6-bit values to three bytes in each 32-bit word, then the words packed together.
        const __m256i pairs = _mm256_maddubs_epi16(text, _mm256_set1_epi32(0x01400140));
        __m256i packed = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        packed = _mm256_shuffle_epi8(packed,
            _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13,
                12, -1, -1, -1, -1));
        const __m128i first = _mm256_castsi256_si128(packed);
        const __m128i second = _mm256_extracti128_si256(packed, 1);
        if (quads - q >= 10) {
            // 12 bytes per lane, each lane stored whole: the 4 bytes after each are written over by
            // what follows (no lane crossing, which is slow on some cores).
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), first);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 12), second);
        } else {
            alignas(16) unsigned char last[32];
            _mm_store_si128(reinterpret_cast<__m128i *>(last), first);
            _mm_store_si128(reinterpret_cast<__m128i *>(last + 16), second);
            std::memcpy(out, last, 12);
            std::memcpy(out + 12, last + 16, 12);
        }
    }
    if (!_mm256_testz_si256(faults, faults))
        return false;
    return decodeQuadsScalar(in, quads - q, out);
}

#endif

// Encodes whole 3-byte groups; `length` is a multiple of 3.
char *encodeGroups(const unsigned char *in, qsizetype length, char *out)
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return encodeGroupsAvx2(in, length, out);
#endif
    return encodeGroupsScalar(in, length, out);
}

// Encodes the last bytes of a stream, "=" padding the final group.
char *encodeFinal(const unsigned char *in, qsizetype length, char *out)
{
    const qsizetype whole = length - length % 3;
    out = encodeGroups(in, whole, out);
    if (const qsizetype rest = length - whole; rest > 0) {
        const quint32 group = (quint32(in[whole]) << 16) | (rest == 2 ? quint32(in[whole + 1]) << 8 : 0);
        out[0] = base64Alphabet[(group >> 18) & 63];
        out[1] = base64Alphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? base64Alphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
        out += 4;
    }
    return out;
}

bool decodeQuads(const char *in, qsizetype quads, unsigned char *out)
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return decodeQuadsAvx2(in, quads, out);
#endif
    return decodeQuadsScalar(in, quads, out);
}

// The final quad with `padding` "=" (0 to 2): writes 3 - padding bytes.
bool decodeLastQuad(const char *in, qsizetype padding, unsigned char *out)
{
    const int a = base64Values[static_cast<unsigned char>(in[0])];
    const int b = base64Values[static_cast<unsigned char>(in[1])];
    const int c = padding == 2 ? 0 : base64Values[static_cast<unsigned char>(in[2])];
    const int d = padding >= 1 ? 0 : base64Values[static_cast<unsigned char>(in[3])];
    if ((a | b | c | d) < 0)
        return false;
    const quint32 group = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
    out[0] = static_cast<unsigned char>(group >> 16);
    if (padding < 2)
        out[1] = static_cast<unsigned char>(group >> 8);
    if (padding < 1)
        out[2] = static_cast<unsigned char>(group);
    return true;
}

// Checks UTF-8 as Qt's decoder accepts it (no overlong forms, no surrogates, nothing above
// U+10FFFF), skipping runs of ASCII a word at a time. Gives how many bytes are checked: all but a
// sequence cut off at the end (which the next call starts with), or -1 at a fault.
qsizetype checkUtf8(const unsigned char *text, qsizetype length)
{
    qsizetype i = 0;
    while (i < length) {
        for (; length - i >= 32; i += 32) {
            quint64 words[4];
            std::memcpy(words, text + i, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) != 0)
                break;
        }
        if (i >= length)
            break;
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        qsizetype extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return -1;
        }
        const qsizetype present = std::min(extra, length - i - 1);
        if (present >= 1 && (text[i + 1] < low || text[i + 1] > high))
            return -1;
        for (qsizetype k = 2; k <= present; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return -1;
        }
        if (present < extra)
            return i;
        i += extra + 1;
    }
    return length;
}

constexpr QByteArrayView prefixBytes(AtRestEnvelope::prefix.data(), AtRestEnvelope::prefix.size());

} // namespace

namespace AtRestEnvelope {

void keepCryptoUntilExit()
{
    (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

std::optional<QByteArray> sealUtf8(QByteArrayView utf8, const AtRestKey &key)
{
    const qsizetype length = utf8.size();
    QByteArray envelope(prefix.size() + base64Length(boxOverhead + length), Qt::Uninitialized);
    char *out = std::copy(prefixBytes.begin(), prefixBytes.end(), envelope.data());
    unsigned char nonce[nonceSize];
    if (RAND_bytes(nonce, nonceSize) != 1)
        return std::nullopt;
    out = encodeGroups(nonce, nonceSize, out);
    CipherContext context = startCipher(Direction::seal, key, nonce);
    if (!context)
        return std::nullopt;
    // The box is nonce, ciphertext, tag; the ciphertext goes out chunk by chunk, the last chunk with the tag.
    unsigned char chunk[sealChunk + tagSize];
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    qsizetype done = 0;
    for (; length - done > sealChunk; done += sealChunk) {
        if (!runCipher(context.get(), in + done, sealChunk, chunk))
            return std::nullopt;
        out = encodeGroups(chunk, sealChunk, out);
    }
    const qsizetype rest = length - done;
    int tail = 0;
    if (!runCipher(context.get(), in + done, rest, chunk) || EVP_CipherFinal_ex(context.get(), chunk + rest, &tail) != 1
        || tail != 0 || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, chunk + rest) != 1)
        return std::nullopt;
    out = encodeFinal(chunk, rest + tagSize, out);
    Q_ASSERT(out == envelope.constData() + envelope.size());
    return envelope;
}

std::optional<QByteArray> openUtf8(QByteArrayView envelope, const AtRestKey &key)
{
    if (!envelope.startsWith(prefixBytes))
        return envelope.toByteArray();
    // Standard base64 with padding and nothing else: a blank, a line break, a character of another
    // alphabet, missing or misplaced padding all fail.
    const QByteArrayView text = envelope.sliced(prefix.size());
    const qsizetype length = text.size();
    if (length % 4 != 0 || length < base64Length(boxOverhead))
        return std::nullopt;
    const qsizetype padding = (text[length - 1] == '=') + (text[length - 2] == '=' && text[length - 1] == '=');
    const qsizetype sealedSize = length / 4 * 3 - padding - nonceSize;
    const qsizetype plainSize = sealedSize - tagSize;
    if (plainSize < 0)
        return std::nullopt;
    constexpr qsizetype nonceQuads = nonceSize / 3;
    unsigned char nonce[nonceSize];
    if (!decodeQuads(text.data(), nonceQuads, nonce))
        return std::nullopt;
    CipherContext context = startCipher(Direction::open, key, nonce);
    if (!context)
        return std::nullopt;

    // Ciphertext and tag are decoded into the result; the ciphertext is decrypted in place behind the
    // decoding, and nothing of it is used unless the tag checks out.
    QByteArray plain(sealedSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    const char *in = text.data() + 4 * nonceQuads;
    const qsizetype wholeQuads = length / 4 - nonceQuads - 1;
    // The text is checked as UTF-8 right behind the decryption too, while it is in the cache.
    qsizetype decrypted = 0;
    qsizetype checked = 0;
    const auto decryptUpTo = [&](qsizetype decoded) {
        const qsizetype end = std::min(decoded, plainSize);
        if (!runCipher(context.get(), out + decrypted, end - decrypted, out + decrypted))
            return false;
        decrypted = end;
        const qsizetype more = checkUtf8(out + checked, decrypted - checked);
        if (more < 0)
            return false;
        checked += more;
        return true;
    };
    for (qsizetype quad = 0; quad < wholeQuads;) {
        const qsizetype step = std::min(openChunkQuads, wholeQuads - quad);
        if (!decodeQuads(in + 4 * quad, step, out + 3 * quad))
            return std::nullopt;
        quad += step;
        if (!decryptUpTo(3 * quad))
            return std::nullopt;
    }
    if (!decodeLastQuad(in + 4 * wholeQuads, padding, out + 3 * wholeQuads) || !decryptUpTo(sealedSize))
        return std::nullopt;
    unsigned char noOutput[tagSize];
    int tail = 0;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, out + plainSize) != 1
        || EVP_CipherFinal_ex(context.get(), noOutput, &tail) != 1)
        return std::nullopt;
    if (checked != plainSize)
        return std::nullopt;
    plain.truncate(plainSize);
    return plain;
}

std::optional<QString> seal(const QString &text, const AtRestKey &key)
{
    const std::optional<QByteArray> envelope = sealUtf8(text.toUtf8(), key);
    if (!envelope)
        return std::nullopt;
    return QString::fromLatin1(*envelope);
}

std::optional<QString> open(const QString &text, const AtRestKey &key)
{
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return text;
    // Characters beyond Latin-1 become '?', which is not base64: such an envelope does not open.
    const std::optional<QByteArray> plain = openUtf8(text.toLatin1(), key);
    if (!plain)
        return std::nullopt;
    // Checked already; a leading byte-order mark is part of the text and stays.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(*plain);
}

std::optional<QByteArray> sealUtf8(QByteArrayView utf8, AtRestKeyring &keyring)
{
    const std::optional<AtRestKey> key = keyring.sealingKey();
    if (!key)
        return std::nullopt;
    std::optional<QByteArray> envelope = sealUtf8(utf8, *key);
    // Should the keyring have been cleared while we sealed, the key goes back before the envelope
    // is handed out; an envelope whose key could not be kept is never returned.
    if (!envelope || !keyring.confirmStored())
        return std::nullopt;
    return envelope;
}

std::optional<QByteArray> openUtf8(QByteArrayView envelope, AtRestKeyring &keyring)
{
    if (!envelope.startsWith(prefixBytes))
        return envelope.toByteArray();
    const std::optional<AtRestKey> key = keyring.key();
    if (!key)
        return std::nullopt;
    return openUtf8(envelope, *key);
}

std::optional<QString> seal(const QString &text, AtRestKeyring &keyring)
{
    const std::optional<QByteArray> envelope = sealUtf8(text.toUtf8(), keyring);
    if (!envelope)
        return std::nullopt;
    return QString::fromLatin1(*envelope);
}

std::optional<QString> open(const QString &text, AtRestKeyring &keyring)
{
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return text;
    const std::optional<AtRestKey> key = keyring.key();
    if (!key)
        return std::nullopt;
    return open(text, *key);
}

std::optional<QString> seal(const QString &text)
{
    return seal(text, AtRestKeyring::shared());
}

std::optional<QString> open(const QString &text)
{
    return open(text, AtRestKeyring::shared());
}

std::optional<QByteArray> sealUtf8(QByteArrayView utf8)
{
    return sealUtf8(utf8, AtRestKeyring::shared());
}

std::optional<QByteArray> openUtf8(QByteArrayView envelope)
{
    return openUtf8(envelope, AtRestKeyring::shared());
}

} // namespace AtRestEnvelope
