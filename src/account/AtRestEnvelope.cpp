#include "account/AtRestEnvelope.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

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

constexpr std::array<qint8, 128> base64Values = [] {
    std::array<qint8, 128> values {};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(base64Alphabet[i])] = static_cast<qint8>(i);
    return values;
}();

constexpr qsizetype base64Length(qsizetype bytes)
{
    return 4 * ((bytes + 2) / 3);
}

// Standard base64 with "=" padding, written straight into the envelope's characters.
void encodeBase64(const unsigned char *in, qsizetype length, char16_t *out)
{
    qsizetype i = 0;
    for (; i + 3 <= length; i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *out++ = char16_t(base64Alphabet[(group >> 18) & 63]);
        *out++ = char16_t(base64Alphabet[(group >> 12) & 63]);
        *out++ = char16_t(base64Alphabet[(group >> 6) & 63]);
        *out++ = char16_t(base64Alphabet[group & 63]);
    }
    if (const qsizetype rest = length - i; rest > 0) {
        const quint32 group = (quint32(in[i]) << 16) | (rest == 2 ? quint32(in[i + 1]) << 8 : 0);
        *out++ = char16_t(base64Alphabet[(group >> 18) & 63]);
        *out++ = char16_t(base64Alphabet[(group >> 12) & 63]);
        *out++ = rest == 2 ? char16_t(base64Alphabet[(group >> 6) & 63]) : u'=';
        *out++ = u'=';
    }
}

// Standard base64 with padding and nothing else: a blank, a line break, a character of another
// alphabet, missing or misplaced padding all fail.
std::optional<QByteArray> decodeStrictBase64(QStringView text)
{
    const qsizetype length = text.size();
    if (length % 4 != 0)
        return std::nullopt;
    const qsizetype padding
        = length == 0 ? 0 : (text[length - 1] == u'=') + (text[length - 2] == u'=' && text[length - 1] == u'=');
    QByteArray decoded(length / 4 * 3 - padding, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(decoded.data());
    const char16_t *in = text.utf16();
    const auto value = [](char16_t c) -> int { return c < 128 ? base64Values[c] : -1; };
    for (qsizetype i = 0; i < length; i += 4) {
        const bool last = i + 4 == length;
        const int a = value(in[i]);
        const int b = value(in[i + 1]);
        const int c = last && padding == 2 ? 0 : value(in[i + 2]);
        const int d = last && padding >= 1 ? 0 : value(in[i + 3]);
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const quint32 group = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        *out++ = static_cast<unsigned char>(group >> 16);
        if (!last || padding < 2)
            *out++ = static_cast<unsigned char>(group >> 8);
        if (!last || padding < 1)
            *out++ = static_cast<unsigned char>(group);
    }
    return decoded;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

namespace AtRestEnvelope {

std::optional<QString> seal(const QString &text, const AtRestKey &key)
{
    // The box is built in one buffer: nonce, then the UTF-8 text encrypted in place, then the tag.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray box(boxOverhead + encoder.requiredSpace(text.size()), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    unsigned char *body = nonce + nonceSize;
    const qsizetype length
        = encoder.appendToBuffer(reinterpret_cast<char *>(body), text) - reinterpret_cast<char *>(body);
    unsigned char *tag = body + length;
    if (RAND_bytes(nonce, nonceSize) != 1)
        return std::nullopt;
    CipherContext context = startCipher(Direction::seal, key, nonce);
    int tail = 0;
    if (!context || !runCipher(context.get(), body, length, body) || EVP_CipherFinal_ex(context.get(), tag, &tail) != 1
        || tail != 0 || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) != 1)
        return std::nullopt;

    const qsizetype boxSize = boxOverhead + length;
    QString envelope(prefix.size() + base64Length(boxSize), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(envelope.data());
    for (const char c : prefix)
        *out++ = char16_t(c);
    encodeBase64(nonce, boxSize, out);
    return envelope;
}

std::optional<QString> open(const QString &text, const AtRestKey &key)
{
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return text;
    std::optional<QByteArray> box = decodeStrictBase64(QStringView(text).mid(prefix.size()));
    if (!box || box->size() < boxOverhead)
        return std::nullopt;
    // Decrypted in place; nothing of it is used unless the tag checks out.
    const qsizetype length = box->size() - boxOverhead;
    auto *nonce = reinterpret_cast<unsigned char *>(box->data());
    unsigned char *body = nonce + nonceSize;
    unsigned char *tag = body + length;
    CipherContext context = startCipher(Direction::open, key, nonce);
    unsigned char noOutput[tagSize];
    int tail = 0;
    if (!context || !runCipher(context.get(), body, length, body)
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag) != 1
        || EVP_CipherFinal_ex(context.get(), noOutput, &tail) != 1)
        return std::nullopt;
    return decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(body), length));
}

std::optional<QString> seal(const QString &text, AtRestKeyring &keyring)
{
    const std::optional<AtRestKey> key = keyring.sealingKey();
    if (!key)
        return std::nullopt;
    std::optional<QString> envelope = seal(text, *key);
    // Should the keyring have been cleared while we sealed, the key goes back before the envelope
    // is handed out; an envelope whose key could not be kept is never returned.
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

} // namespace AtRestEnvelope
