#include "account/AtRestEnvelope.h"


#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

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
// Sealing encrypts up to this much at a time into a small buffer (text given as UTF-16 is made into
// UTF-8 there and encrypted in place) and encodes it from there while it is still in the cache (a
// multiple of 3, so that every full chunk encodes without padding).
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

// Memory the next step of the UTF-16 forms will touch, asked for a line a loop step from inside a
// conversion loop: the cipher between the steps leaves the memory system idle and the hardware
// prefetcher loses the stream, so the lines come in while this step still works instead of at the
// next one's start. A loop of fewer steps than lines asks for the first lines only; one of more
// steps asks for lines again, so that nothing past the range is asked for.
// With nothing to ask for it asks for one line of its own again and again (no branch in the loop,
// and never an address outside the program's memory).
class Ahead {
public:
    Ahead() = default;
    Ahead(const void *from, qsizetype bytes)
        : m_at(reinterpret_cast<quintptr>(from))
        , m_bytes(bytes)
    {
    }
    // Spreads the asking over a loop of `steps` steps.
    void spread(qsizetype steps)
    {
        m_stride = quintptr(std::min<qsizetype>(64, m_bytes / std::max<qsizetype>(steps, 1)));
    }
    // `forWriting`: the lines are to be written (taken for ownership right away).
    template <bool forWriting> void step()
    {
        __builtin_prefetch(reinterpret_cast<const void *>(m_at), forWriting ? 1 : 0, 3);
        m_at += m_stride;
    }

private:
    alignas(64) static inline unsigned char idleLine[64] {}; // (writable: a step may ask to write)
    quintptr m_at = reinterpret_cast<quintptr>(idleLine);
    qsizetype m_bytes = 0;
    quintptr m_stride = 0;
};

// --- Base64, standard alphabet. The vector forms follow the well-known SSSE3/AVX2 scheme: bytes are
// spread into 6-bit fields with multiplies and mapped to characters through range offsets.

template <typename Char> Char *encodeGroupsScalar(const unsigned char *in, qsizetype length, Char *out)
{
    for (qsizetype i = 0; i + 3 <= length; i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        out[0] = Char(base64Alphabet[(group >> 18) & 63]);
        out[1] = Char(base64Alphabet[(group >> 12) & 63]);
        out[2] = Char(base64Alphabet[(group >> 6) & 63]);
        out[3] = Char(base64Alphabet[group & 63]);
        out += 4;
    }
    return out;
}

// The value of a base64 character given as a byte or a UTF-16 unit; -1 outside the alphabet.
inline int base64Value(char c)
{
    return base64Values[static_cast<unsigned char>(c)];
}
inline int base64Value(char16_t c)
{
    return c > 0xFF ? -1 : base64Values[c];
}

// Full quads only (no padding); false at any character outside the alphabet.
template <typename Char> bool decodeQuadsScalar(const Char *in, qsizetype quads, unsigned char *out)
{
    for (qsizetype q = 0; q < quads; ++q, in += 4, out += 3) {
        const int a = base64Value(in[0]);
        const int b = base64Value(in[1]);
        const int c = base64Value(in[2]);
        const int d = base64Value(in[3]);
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

// For UTF-16 output the groups are laid out otherwise: groups 0, 1, 4, 5 in the first lane and 2, 3, 6,
// 7 in the second, so that the two lanes' low halves, widened in place, are the first 16 characters
// in a row and their high halves the next 16 (no lane extraction). The lanes come as bytes 0-7 and
// 12-19 of the block, and 4-11 and 16-23.
__attribute__((target("avx2"))) inline __m256i spreadToSextetsForUtf16(__m256i input)
{
    const __m256i in = _mm256_shuffle_epi8(input,
        _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 9, 8, 10, 9, 12, 11, 13, 12, 3, 2, 4, 3, 6, 5, 7, 6, 11, 10, 12, 11,
            14, 13, 15, 14));
    const __m256i t0 = _mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00));
    const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
    const __m256i t2 = _mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0));
    const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
    return _mm256_or_si256(t1, t3);
}

// One block of 24 bytes to 32 characters. `at` is the block's data; the load starts `lead` bytes
// before it and reads 32 bytes: 0 for the very first block (nothing may be read before the data), 8
// for the very last (nothing after it), 4 for the others.
template <typename Char, int lead>
__attribute__((target("avx2"))) inline void encodeBlock(const unsigned char *at, Char *out)
{
    static_assert(lead == 0 || lead == 4 || lead == 8);
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at - lead));
    if constexpr (sizeof(Char) == 1) {
        // The data's first 12 bytes from the first lane's second word on, the next 12 in the second lane.
        __m256i block = loaded;
        if constexpr (lead == 0)
            block = _mm256_permutevar8x32_epi32(loaded, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
        else if constexpr (lead == 8)
            block = _mm256_permutevar8x32_epi32(loaded, _mm256_setr_epi32(0, 2, 3, 4, 5, 6, 7, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), sextetsToCharacters(spreadToSextets(block)));
    } else {
        constexpr int w = lead / 4;
        const __m256i block = _mm256_permutevar8x32_epi32(
            loaded, _mm256_setr_epi32(w, w + 1, w + 3, w + 4, w + 1, w + 2, w + 4, w + 5));
        const __m256i characters = sextetsToCharacters(spreadToSextetsForUtf16(block));
        const __m256i zero = _mm256_setzero_si256();
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm256_unpacklo_epi8(characters, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 16), _mm256_unpackhi_epi8(characters, zero));
    }
}

template <typename Char>
__attribute__((target("avx2"))) Char *encodeGroupsAvx2(
    const unsigned char *in, qsizetype length, Char *out, Ahead &ahead)
{
    if (length < 32)
        return encodeGroupsScalar(in, length, out);
    // Blocks after the first go two a step while 28 bytes from their start can be read; then one
    // more that ends at the data's end when a whole one is left.
    encodeBlock<Char, 0>(in, out);
    const qsizetype laterBlocks = (length - 24 - 4) / 24;
    const unsigned char *at = in + 24;
    const unsigned char *const pairsEnd = at + 48 * (laterBlocks / 2);
    ahead.spread(laterBlocks / 2);
    out += 32;
    for (; at != pairsEnd; at += 48, out += 64) {
        if constexpr (sizeof(Char) == 2)
            ahead.template step<false>();
        encodeBlock<Char, 4>(at, out);
        encodeBlock<Char, 4>(at + 24, out + 32);
    }
    if (laterBlocks % 2 != 0) {
        encodeBlock<Char, 4>(at, out);
        at += 24;
        out += 32;
    }
    if (in + length - at >= 24) {
        encodeBlock<Char, 8>(at, out);
        at += 24;
        out += 32;
    }
    return encodeGroupsScalar(at, in + length - at, out);
}

// 32 characters from `in`, as bytes; UTF-16 units narrowed with saturation (from U+0100 to 0xFF, from
// U+8000 to 0, neither of them base64).
__attribute__((target("avx2"))) inline __m256i loadCharacters(const char *in)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
}
__attribute__((target("avx2"))) inline __m256i loadCharacters(const char16_t *in)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 16));
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
}

// 32 characters (8 quads) to 24 bytes, 12 in the low bytes of each lane; a character outside the
// alphabet sets bits in `faults`.
template <typename Char> __attribute__((target("avx2"))) inline __m256i decodeBlock(const Char *in, __m256i &faults)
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
    __m256i text = loadCharacters(in);
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), slash);
    const __m256i lowNibbles = _mm256_and_si256(text, slash);
    const __m256i high = _mm256_shuffle_epi8(highMasks, highNibbles);
    const __m256i low = _mm256_shuffle_epi8(lowMasks, lowNibbles);
    faults = _mm256_or_si256(faults, _mm256_and_si256(low, high));
    const __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
    text = _mm256_add_epi8(text, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(isSlash, highNibbles)));
    // Four 6-bit values to three bytes in each 32-bit word, then the words packed together.
    const __m256i pairs = _mm256_maddubs_epi16(text, _mm256_set1_epi32(0x01400140));
    const __m256i packed = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    return _mm256_shuffle_epi8(packed,
        _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12,
            -1, -1, -1, -1));
}

// Each lane stored whole: the 4 bytes after each are written over by what follows (no lane
// crossing, which is slow on some cores), so there must be room for 28 bytes.
__attribute__((target("avx2"))) inline void storeDecoded(unsigned char *out, __m256i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 12), _mm256_extracti128_si256(bytes, 1));
}

template <typename Char>
__attribute__((target("avx2"))) bool decodeQuadsAvx2(const Char *in, qsizetype quads, unsigned char *out, Ahead &ahead)
{
    // Faults are gathered and looked at once at the end: what was written meanwhile is thrown away.
    __m256i faults = _mm256_setzero_si256();
    // Blocks stored whole need two quads after them; they go two a step.
    const qsizetype wholeStores = quads >= 10 ? (quads - 10) / 8 + 1 : 0;
    const Char *const pairsEnd = in + 64 * (wholeStores / 2);
    ahead.spread(wholeStores / 2);
    for (; in != pairsEnd; in += 64, out += 48) {
        if constexpr (sizeof(Char) == 2)
            ahead.template step<true>();
        storeDecoded(out, decodeBlock(in, faults));
        storeDecoded(out + 24, decodeBlock(in + 32, faults));
    }
    if (wholeStores % 2 != 0) {
        storeDecoded(out, decodeBlock(in, faults));
        in += 32;
        out += 24;
    }
    qsizetype left = quads - 8 * wholeStores;
    if (left >= 8) {
        const __m256i bytes = decodeBlock(in, faults);
        alignas(32) unsigned char last[32];
        _mm256_store_si256(reinterpret_cast<__m256i *>(last), bytes);
        std::memcpy(out, last, 12);
        std::memcpy(out + 12, last + 16, 12);
        in += 32;
        out += 24;
        left -= 8;
    }
    if (!_mm256_testz_si256(faults, faults))
        return false;
    return decodeQuadsScalar(in, left, out);
}

#endif

// Encodes whole 3-byte groups; `length` is a multiple of 3. The vector form of UTF-16 output asks
// for what `ahead` holds (to be read) as it goes.
template <typename Char> Char *encodeGroups(const unsigned char *in, qsizetype length, Char *out, Ahead ahead = {})
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return encodeGroupsAvx2(in, length, out, ahead);
#endif
    return encodeGroupsScalar(in, length, out);
}

// Encodes the last bytes of a stream, "=" padding the final group.
template <typename Char> Char *encodeFinal(const unsigned char *in, qsizetype length, Char *out)
{
    const qsizetype whole = length - length % 3;
    out = encodeGroups(in, whole, out);
    if (const qsizetype rest = length - whole; rest > 0) {
        const quint32 group = (quint32(in[whole]) << 16) | (rest == 2 ? quint32(in[whole + 1]) << 8 : 0);
        out[0] = Char(base64Alphabet[(group >> 18) & 63]);
        out[1] = Char(base64Alphabet[(group >> 12) & 63]);
        out[2] = Char(rest == 2 ? base64Alphabet[(group >> 6) & 63] : '=');
        out[3] = Char('=');
        out += 4;
    }
    return out;
}

// The vector form of UTF-16 input asks for what `ahead` holds (to be written) as it goes.
template <typename Char> bool decodeQuads(const Char *in, qsizetype quads, unsigned char *out, Ahead ahead = {})
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return decodeQuadsAvx2(in, quads, out, ahead);
#endif
    return decodeQuadsScalar(in, quads, out);
}

// The final quad with `padding` "=" (0 to 2): writes 3 - padding bytes.
template <typename Char> bool decodeLastQuad(const Char *in, qsizetype padding, unsigned char *out)
{
    const int a = base64Value(in[0]);
    const int b = base64Value(in[1]);
    const int c = padding == 2 ? 0 : base64Value(in[2]);
    const int d = padding >= 1 ? 0 : base64Value(in[3]);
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

// --- Text given as UTF-16 is sealed as UTF-8 made a piece at a time, by QString::toUtf8's rules: a
// surrogate that is not half of a pair becomes '?'.

constexpr bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The leading ASCII units of a text, and ASCII bytes to UTF-16, a block at a time; what is left (a
// unit or byte that is not ASCII, or a short end) is the caller's.
qsizetype asciiUnitsScalar(const char16_t *in, qsizetype length)
{
    qsizetype i = 0;
    for (; length - i >= 4; i += 4) {
        quint64 word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0xFF80FF80FF80FF80ULL) != 0)
            break;
    }
    return i;
}

qsizetype narrowAsciiScalar(const char16_t *in, qsizetype length, unsigned char *out)
{
    const qsizetype run = asciiUnitsScalar(in, length);
    for (qsizetype i = 0; i < run; ++i)
        out[i] = static_cast<unsigned char>(in[i]);
    return run;
}

qsizetype widenAsciiScalar(const unsigned char *in, qsizetype length, char16_t *out)
{
    qsizetype i = 0;
    for (; length - i >= 8; i += 8) {
        quint64 word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0)
            break;
        for (int k = 0; k < 8; ++k)
            out[i + k] = in[i + k];
    }
    return i;
}

#ifdef QUORVEL_ENVELOPE_AVX2

// 64 units as four vectors, and all of them or-ed together (ASCII when nothing of `above` is set).
struct Units64 {
    __m256i a, b, c, d;
    __m256i any;
};
__attribute__((target("avx2"))) inline Units64 load64(const char16_t *in)
{
    Units64 u;
    u.a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
    u.b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 16));
    u.c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32));
    u.d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 48));
    u.any = _mm256_or_si256(_mm256_or_si256(u.a, u.b), _mm256_or_si256(u.c, u.d));
    return u;
}

__attribute__((target("avx2"))) qsizetype asciiUnitsAvx2(const char16_t *in, qsizetype length)
{
    const __m256i above = _mm256_set1_epi16(static_cast<short>(0xFF80));
    qsizetype i = 0;
    for (; length - i >= 64; i += 64) {
        if (!_mm256_testz_si256(load64(in + i).any, above))
            break;
    }
    return i + asciiUnitsScalar(in + i, length - i);
}

// 32 units known to be ASCII to bytes.
__attribute__((target("avx2"))) inline void storeNarrowed(unsigned char *out, __m256i first, __m256i second)
{
    _mm256_storeu_si256(
        reinterpret_cast<__m256i *>(out), _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8));
}
// 32 bytes known to be ASCII to units, widened as they are loaded again (cheaper than from the
// register, which takes a lane extraction).
__attribute__((target("avx2"))) inline void widen32(char16_t *out, const unsigned char *in)
{
    _mm256_storeu_si256(
        reinterpret_cast<__m256i *>(out), _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in))));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 16),
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16))));
}

// Both go four blocks a step with one test for them, then one block a step up to the block with the
// first unit or byte that is not ASCII, which is left to the scalar tail.
__attribute__((target("avx2"))) qsizetype narrowAsciiAvx2(const char16_t *in, qsizetype length, unsigned char *out)
{
    const __m256i above = _mm256_set1_epi16(static_cast<short>(0xFF80));
    qsizetype i = 0;
    for (; length - i >= 128; i += 128) {
        const Units64 u = load64(in + i);
        const Units64 v = load64(in + i + 64);
        if (!_mm256_testz_si256(_mm256_or_si256(u.any, v.any), above))
            break;
        storeNarrowed(out + i, u.a, u.b);
        storeNarrowed(out + i + 32, u.c, u.d);
        storeNarrowed(out + i + 64, v.a, v.b);
        storeNarrowed(out + i + 96, v.c, v.d);
    }
    for (; length - i >= 32; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i + 16));
        if (!_mm256_testz_si256(_mm256_or_si256(a, b), above))
            break;
        storeNarrowed(out + i, a, b);
    }
    return i + narrowAsciiScalar(in + i, length - i, out + i);
}

__attribute__((target("avx2"))) qsizetype widenAsciiAvx2(const unsigned char *in, qsizetype length, char16_t *out)
{
    qsizetype i = 0;
    for (; length - i >= 128; i += 128) {
        const auto *at = reinterpret_cast<const __m256i *>(in + i);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
            _mm256_or_si256(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
        if (_mm256_movemask_epi8(any) != 0)
            break;
        for (int k = 0; k < 128; k += 32)
            widen32(out + i + k, in + i + k);
    }
    for (; length - i >= 32; i += 32) {
        if (_mm256_movemask_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i))) != 0)
            break;
        widen32(out + i, in + i);
    }
    return i + widenAsciiScalar(in + i, length - i, out + i);
}

#endif

qsizetype asciiUnits(const char16_t *in, qsizetype length)
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return asciiUnitsAvx2(in, length);
#endif
    return asciiUnitsScalar(in, length);
}

qsizetype narrowAscii(const char16_t *in, qsizetype length, unsigned char *out)
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return narrowAsciiAvx2(in, length, out);
#endif
    return narrowAsciiScalar(in, length, out);
}

qsizetype widenAscii(const unsigned char *in, qsizetype length, char16_t *out)
{
#ifdef QUORVEL_ENVELOPE_AVX2
    if (hasAvx2())
        return widenAsciiAvx2(in, length, out);
#endif
    return widenAsciiScalar(in, length, out);
}

// The length of the UTF-8 form of the code point whose units start at in[0] (with `more` units after
// it) in `bytes`; how many units it takes.
inline int utf8Units(const char16_t *in, qsizetype more, int &bytes)
{
    const char16_t c = in[0];
    if (c < 0x80) {
        bytes = 1;
    } else if (c < 0x800) {
        bytes = 2;
    } else if (isHighSurrogate(c) && more > 0 && isLowSurrogate(in[1])) {
        bytes = 4;
        return 2;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
        bytes = 1;
    } else {
        bytes = 3;
    }
    return 1;
}

qsizetype utf8Length(QStringView text)
{
    const auto *in = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < length) {
        const qsizetype run = asciiUnits(in + i, length - i);
        i += run;
        bytes += run;
        if (i >= length)
            break;
        int size = 0;
        i += utf8Units(in + i, length - i - 1, size);
        bytes += size;
    }
    return bytes;
}

// Writes the UTF-8 form of the `length` units at `in` into `out` up to the first code point that
// would not fit in `capacity` bytes (a pair is taken whole or not at all); gives how many units were
// taken and moves `out` past what was written.
qsizetype toUtf8(const char16_t *in, qsizetype length, unsigned char *&out, qsizetype capacity)
{
    const unsigned char *const end = out + capacity;
    qsizetype i = 0;
    while (i < length) {
        const qsizetype run = narrowAscii(in + i, std::min<qsizetype>(length - i, end - out), out);
        i += run;
        out += run;
        if (i >= length)
            break;
        int size = 0;
        const int units = utf8Units(in + i, length - i - 1, size);
        if (size > end - out)
            break;
        const char32_t c = units == 2 ? QChar::surrogateToUcs4(in[i], in[i + 1]) : in[i];
        switch (size) {
        case 1:
            *out++ = static_cast<unsigned char>(isHighSurrogate(in[i]) || isLowSurrogate(in[i]) ? u'?' : c);
            break;
        case 2:
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        case 3:
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        default:
            *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        }
        i += units;
    }
    return i;
}

// Checks UTF-8 as checkUtf8 does and writes it as UTF-16 in one pass. Gives how many bytes were
// taken: all but a sequence cut off at the end (which the next call starts with), or -1 at a fault.
qsizetype utf8ToUtf16(const unsigned char *in, qsizetype length, char16_t *&out)
{
    qsizetype i = 0;
    while (i < length) {
        const qsizetype run = widenAscii(in + i, length - i, out);
        i += run;
        out += run;
        if (i >= length)
            break;
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        // The sequence is checked by the same rules as checkUtf8's.
        const qsizetype checked = checkUtf8(in + i, std::min<qsizetype>(4, length - i));
        if (checked < 0)
            return -1;
        if (checked == 0)
            return i; // cut off at the end
        char32_t c;
        qsizetype size;
        if (lead < 0xE0) {
            c = ((lead & 0x1F) << 6) | (in[i + 1] & 0x3F);
            size = 2;
        } else if (lead < 0xF0) {
            c = ((lead & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
            size = 3;
        } else {
            c = ((lead & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) | ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F);
            size = 4;
        }
        if (c >= 0x10000) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = static_cast<char16_t>(c);
        }
        i += size;
    }
    return i;
}

// Hands out the UTF-8 bytes of a text given as bytes, sealChunk at a time, where they are.
class Utf8Pieces {
public:
    explicit Utf8Pieces(QByteArrayView text)
        : m_text(text)
    {
    }
    QByteArrayView operator()(char *&, unsigned char *)
    {
        const QByteArrayView piece = m_text.first(std::min(sealChunk, m_text.size()));
        m_text = m_text.sliced(piece.size());
        return piece;
    }
    [[nodiscard]] Ahead next() const { return {}; }

private:
    QByteArrayView m_text;
};

// Hands out the UTF-8 form of a text given as UTF-16, made a piece at a time in the space it is
// given (as many code points as fit in sealChunk bytes). The envelope is made for ASCII, the
// shortest form; at the first piece longer than its units it is grown to the text's whole length.
class Utf16Pieces {
public:
    Utf16Pieces(QStringView text, QString &envelope)
        : m_text(text)
        , m_in(reinterpret_cast<const char16_t *>(text.utf16()))
        , m_left(text.size())
        , m_envelope(envelope)
    {
    }
    QByteArrayView operator()(char16_t *&out, unsigned char *space)
    {
        unsigned char *end = space;
        const qsizetype units = toUtf8(m_in, m_left, end, sealChunk);
        const qsizetype size = end - space;
        if (size > units && !m_grown) {
            m_grown = true;
            const qsizetype done = m_in - reinterpret_cast<const char16_t *>(m_text.utf16());
            const qsizetype total = m_bytes + size + utf8Length(m_text.sliced(done + units));
            const qsizetype at = out - reinterpret_cast<const char16_t *>(m_envelope.constData());
            m_envelope.resize(AtRestEnvelope::prefix.size() + base64Length(boxOverhead + total));
            out = reinterpret_cast<char16_t *>(m_envelope.data()) + at;
        }
        m_bytes += size;
        m_in += units;
        m_left -= units;
        return QByteArrayView(space, size);
    }
    // The text of the next piece (as long as the longest piece can be).
    [[nodiscard]] Ahead next() const { return Ahead(m_in, 2 * std::min(m_left, sealChunk)); }

private:
    QStringView m_text;
    const char16_t *m_in;
    qsizetype m_left;
    QString &m_envelope;
    qsizetype m_bytes = 0;
    bool m_grown = false;
};

// Seals the UTF-8 text `nextPiece` hands out (pieces of at most sealChunk bytes, an empty one at the
// end; it may move the output, and may make a piece in the space it is given, which is then
// encrypted in place) and writes the box's base64 from `out`; the end of what was written, or null
// when the cipher fails. While a piece is encoded, what the next one is made from comes in.
template <typename Char, typename Pieces> Char *sealPieces(Pieces &nextPiece, const AtRestKey &key, Char *out)
{
    unsigned char nonce[nonceSize];
    if (RAND_bytes(nonce, nonceSize) != 1)
        return nullptr;
    out = encodeGroups(nonce, nonceSize, out);
    CipherContext context = startCipher(Direction::seal, key, nonce);
    if (!context)
        return nullptr;
    // The box is nonce, ciphertext, tag. Ciphertext is encoded as it comes, in whole groups of 3; the
    // bytes of a group not yet whole wait at the start of the buffer, and the tag joins the last ones.
    unsigned char box[2 + sealChunk + tagSize];
    qsizetype held = 0;
    for (QByteArrayView piece = nextPiece(out, box + held); !piece.isEmpty(); piece = nextPiece(out, box + held)) {
        if (!runCipher(context.get(), reinterpret_cast<const unsigned char *>(piece.data()), piece.size(), box + held))
            return nullptr;
        held += piece.size();
        const qsizetype whole = held - held % 3;
        out = encodeGroups(box, whole, out, nextPiece.next());
        std::memmove(box, box + whole, held - whole);
        held -= whole;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(context.get(), box + held, &tail) != 1 || tail != 0
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, box + held) != 1)
        return nullptr;
    return encodeFinal(box, held + tagSize, out);
}

// --- Opening reads the base64 after the prefix through a reader and hands the decoded box to a sink.

// Base64 given as bytes: read where it is.
class ByteBase64 {
public:
    explicit ByteBase64(QByteArrayView text)
        : m_text(text.data())
    {
    }
    [[nodiscard]] bool isPadding(qsizetype at) const { return m_text[at] == '='; }
    const char *characters(qsizetype from, qsizetype) { return m_text + from; }

private:
    const char *m_text;
};

// Base64 given as UTF-16: read where it is (a unit above U+00FF is outside the alphabet).
class Utf16Base64 {
public:
    explicit Utf16Base64(QStringView text)
        : m_text(reinterpret_cast<const char16_t *>(text.utf16()))
    {
    }
    [[nodiscard]] bool isPadding(qsizetype at) const { return m_text[at] == u'='; }
    const char16_t *characters(qsizetype from, qsizetype) { return m_text + from; }

private:
    const char16_t *m_text;
};

// Takes the box straight into the opened text (ciphertext, then the tag), decrypts it in place right
// behind the decoding and checks it as UTF-8 while it is in the cache.
class Utf8Sink {
public:
    Utf8Sink(EVP_CIPHER_CTX *context, qsizetype plainSize)
        : m_context(context)
        , m_plainSize(plainSize)
        , m_plain(plainSize + tagSize, Qt::Uninitialized)
    {
    }
    unsigned char *space(qsizetype at) { return reinterpret_cast<unsigned char *>(m_plain.data()) + at; }
    // `count` bytes decoded at `at`.
    bool decoded(qsizetype at, qsizetype count)
    {
        unsigned char *out = space(0);
        const qsizetype end = std::min(at + count, m_plainSize);
        if (!runCipher(m_context, out + m_decrypted, end - m_decrypted, out + m_decrypted))
            return false;
        m_decrypted = end;
        const qsizetype more = checkUtf8(out + m_checked, m_decrypted - m_checked);
        if (more < 0)
            return false;
        m_checked += more;
        return true;
    }
    unsigned char *tag() { return space(m_plainSize); }
    // The decoding writes where the text goes: nothing else to ask for.
    [[nodiscard]] Ahead output(qsizetype) const { return {}; }
    std::optional<QByteArray> take()
    {
        if (m_checked != m_plainSize)
            return std::nullopt;
        m_plain.truncate(m_plainSize);
        return std::move(m_plain);
    }

private:
    EVP_CIPHER_CTX *m_context;
    qsizetype m_plainSize;
    QByteArray m_plain;
    qsizetype m_decrypted = 0;
    qsizetype m_checked = 0;
};

// Decodes the box a chunk at a time into a buffer of its own, decrypts it there and writes what
// checks as UTF-8 into the opened text as UTF-16 (a sequence cut by the chunk's end waits for the
// next one). A leading byte-order mark is part of the text and stays.
class Utf16Sink {
public:
    Utf16Sink(EVP_CIPHER_CTX *context, qsizetype plainSize)
        : m_context(context)
        , m_plainSize(plainSize)
        , m_text(plainSize, Qt::Uninitialized)
        , m_out(reinterpret_cast<char16_t *>(m_text.data()))
    {
    }
    unsigned char *space(qsizetype) { return m_buffer + m_waiting; }
    bool decoded(qsizetype at, qsizetype count)
    {
        unsigned char *in = m_buffer + m_waiting;
        const qsizetype cipher = std::clamp(m_plainSize - at, qsizetype(0), count);
        if (!runCipher(m_context, in, cipher, in))
            return false;
        // The tag's bytes may come over the last two chunks.
        if (cipher < count)
            std::memcpy(m_tag + (at + cipher - m_plainSize), in + cipher, count - cipher);
        const qsizetype ready = m_waiting + cipher;
        const qsizetype taken = utf8ToUtf16(m_buffer, ready, m_out);
        if (taken < 0)
            return false;
        m_waiting = ready - taken;
        std::memmove(m_buffer, m_buffer + taken, m_waiting);
        return true;
    }
    unsigned char *tag() { return m_tag; }
    // Where the UTF-16 of the next `bytes` decoded bytes goes (at most as many units), for writing.
    [[nodiscard]] Ahead output(qsizetype bytes) const
    {
        const qsizetype left = reinterpret_cast<const char16_t *>(m_text.constData()) + m_text.size() - m_out;
        return Ahead(m_out, 2 * std::min(bytes, left));
    }
    std::optional<QString> take()
    {
        if (m_waiting != 0)
            return std::nullopt;
        m_text.truncate(m_out - reinterpret_cast<const char16_t *>(m_text.constData()));
        return std::move(m_text);
    }

private:
    EVP_CIPHER_CTX *m_context;
    qsizetype m_plainSize;
    QString m_text;
    char16_t *m_out;
    qsizetype m_waiting = 0;
    unsigned char m_tag[tagSize];
    // A cut sequence (at most 3 bytes) and a chunk of decoded quads.
    unsigned char m_buffer[3 + 3 * openChunkQuads];
};

// Opens the box whose base64 (after the prefix) is `length` characters read through `reader`,
// handing the decoded box to the sink made for the cipher and the text's size; none when the
// envelope does not open. While a chunk is decoded, the place its text goes comes in.
template <typename Sink, typename Reader>
auto openBox(Reader &reader, qsizetype length, const AtRestKey &key) -> decltype(std::declval<Sink>().take())
{
    // Standard base64 with padding and nothing else: a blank, a line break, a character of another
    // alphabet, missing or misplaced padding all fail.
    if (length % 4 != 0 || length < base64Length(boxOverhead))
        return std::nullopt;
    const qsizetype padding = reader.isPadding(length - 1) + (reader.isPadding(length - 2) && reader.isPadding(length - 1));
    const qsizetype sealedSize = length / 4 * 3 - padding - nonceSize;
    const qsizetype plainSize = sealedSize - tagSize;
    if (plainSize < 0)
        return std::nullopt;
    constexpr qsizetype nonceQuads = nonceSize / 3;
    unsigned char nonce[nonceSize];
    if (!decodeQuads(reader.characters(0, 4 * nonceQuads), nonceQuads, nonce))
        return std::nullopt;
    CipherContext context = startCipher(Direction::open, key, nonce);
    if (!context)
        return std::nullopt;

    // Nothing the sink made is used unless the tag checks out.
    Sink sink(context.get(), plainSize);
    const qsizetype wholeQuads = length / 4 - nonceQuads - 1;
    for (qsizetype quad = 0; quad < wholeQuads;) {
        const qsizetype step = std::min(openChunkQuads, wholeQuads - quad);
        const auto *in = reader.characters(4 * (nonceQuads + quad), 4 * step);
        if (!decodeQuads(in, step, sink.space(3 * quad), sink.output(3 * step)) || !sink.decoded(3 * quad, 3 * step))
            return std::nullopt;
        quad += step;
    }
    if (!decodeLastQuad(reader.characters(4 * (nonceQuads + wholeQuads), 4), padding, sink.space(3 * wholeQuads))
        || !sink.decoded(3 * wholeQuads, 3 - padding))
        return std::nullopt;
    unsigned char noOutput[tagSize];
    int tail = 0;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, sink.tag()) != 1
        || EVP_CipherFinal_ex(context.get(), noOutput, &tail) != 1)
        return std::nullopt;
    return sink.take();
}

} // namespace

namespace AtRestEnvelope {

void keepCryptoUntilExit()
{
    (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

std::optional<QByteArray> sealUtf8(QByteArrayView utf8, const AtRestKey &key)
{
    QByteArray envelope(prefix.size() + base64Length(boxOverhead + utf8.size()), Qt::Uninitialized);
    char *out = std::copy(prefixBytes.begin(), prefixBytes.end(), envelope.data());
    Utf8Pieces pieces(utf8);
    out = sealPieces(pieces, key, out);
    if (!out)
        return std::nullopt;
    Q_ASSERT(out == envelope.constData() + envelope.size());
    return envelope;
}

std::optional<QByteArray> openUtf8(QByteArrayView envelope, const AtRestKey &key)
{
    if (!envelope.startsWith(prefixBytes))
        return envelope.toByteArray();
    ByteBase64 reader(envelope.sliced(prefix.size()));
    return openBox<Utf8Sink>(reader, envelope.size() - prefix.size(), key);
}

// The QString forms go straight between UTF-16 and the box, a chunk at a time, with no whole copy of
// the text in another form on the way.
std::optional<QString> seal(const QString &text, const AtRestKey &key)
{
    QString envelope(prefix.size() + base64Length(boxOverhead + text.size()), Qt::Uninitialized);
    auto *out = std::copy(prefix.begin(), prefix.end(), reinterpret_cast<char16_t *>(envelope.data()));
    Utf16Pieces pieces(text, envelope);
    out = sealPieces(pieces, key, out);
    if (!out)
        return std::nullopt;
    Q_ASSERT(out == reinterpret_cast<const char16_t *>(envelope.constData()) + envelope.size());
    return envelope;
}

std::optional<QString> open(const QString &text, const AtRestKey &key)
{
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return text;
    // A leading byte-order mark is part of the text and stays.
    Utf16Base64 reader(QStringView(text).sliced(prefix.size()));
    return openBox<Utf16Sink>(reader, text.size() - prefix.size(), key);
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
    const std::optional<AtRestKey> key = keyring.sealingKey();
    if (!key)
        return std::nullopt;
    std::optional<QString> envelope = seal(text, *key);
    // As for the UTF-8 form: an envelope whose key could not be kept is never returned.
    if (!envelope || !keyring.confirmStored())
        return std::nullopt;
    return envelope;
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
