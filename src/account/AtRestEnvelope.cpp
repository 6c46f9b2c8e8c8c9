#include "account/AtRestEnvelope.h"

#include <QtCore/QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

constexpr int boxOverhead = AtRestEnvelope::nonceSize + AtRestEnvelope::tagSize;
// The cipher calls take int lengths; longer texts go through in pieces.
constexpr qsizetype maxPiece = 1 << 30;

enum class Direction { seal, open };

CipherContext startCipher(Direction direction, const AtRestKey &key, const unsigned char *nonce)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return nullptr;
    const int encrypt = direction == Direction::seal ? 1 : 0;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, AtRestEnvelope::nonceSize, nullptr) != 1
        || EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), nonce, encrypt) != 1)
        return nullptr;
    return context;
}

bool runCipher(EVP_CIPHER_CTX *context, const unsigned char *in, qsizetype length, unsigned char *out)
{
    for (qsizetype done = 0; done < length;) {
        const int piece = static_cast<int>(std::min(maxPiece, length - done));
        int written = 0;
        if (EVP_CipherUpdate(context, out + done, &written, in + done, piece) != 1 || written != piece)
            return false;
        done += piece;
    }
    return true;
}

std::optional<QByteArray> sealBox(const QByteArray &plain, const AtRestKey &key)
{
    QByteArray box(boxOverhead + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    unsigned char *cipherText = nonce + AtRestEnvelope::nonceSize;
    unsigned char *tag = cipherText + plain.size();
    if (RAND_bytes(nonce, AtRestEnvelope::nonceSize) != 1)
        return std::nullopt;
    CipherContext context = startCipher(Direction::seal, key, nonce);
    int tail = 0;
    if (!context
        || !runCipher(context.get(), reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), cipherText)
        || EVP_CipherFinal_ex(context.get(), tag, &tail) != 1 || tail != 0
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, AtRestEnvelope::tagSize, tag) != 1)
        return std::nullopt;
    return box;
}

std::optional<QByteArray> openBox(const QByteArray &box, const AtRestKey &key)
{
    if (box.size() < boxOverhead)
        return std::nullopt;
    const qsizetype length = box.size() - boxOverhead;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const unsigned char *cipherText = nonce + AtRestEnvelope::nonceSize;
    // The cipher's interface wants a writable tag buffer although it only reads it.
    unsigned char tag[AtRestEnvelope::tagSize];
    std::copy_n(cipherText + length, AtRestEnvelope::tagSize, tag);

    QByteArray plain(length, Qt::Uninitialized);
    CipherContext context = startCipher(Direction::open, key, nonce);
    int tail = 0;
    if (!context || !runCipher(context.get(), cipherText, length, reinterpret_cast<unsigned char *>(plain.data()))
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, AtRestEnvelope::tagSize, tag) != 1
        || EVP_CipherFinal_ex(context.get(), nullptr, &tail) != 1)
        return std::nullopt;
    return plain;
}

bool isBase64Letter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
        || c == u'/';
}

// Standard base64 with padding and nothing else: no blanks, no line breaks, no data after "=".
std::optional<QByteArray> decodeStrictBase64(QStringView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (const QChar c : text) {
        if (c == u'=') {
            if (++padding > 2)
                return std::nullopt;
        } else if (padding > 0 || !isBase64Letter(c.unicode())) {
            return std::nullopt;
        }
    }
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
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
    const std::optional<QByteArray> box = sealBox(text.toUtf8(), key);
    if (!box)
        return std::nullopt;
    return prefix + QString::fromLatin1(box->toBase64());
}

std::optional<QString> open(const QString &text, const AtRestKey &key)
{
    if (!text.startsWith(prefix, Qt::CaseSensitive))
        return text;
    const std::optional<QByteArray> box = decodeStrictBase64(QStringView(text).mid(prefix.size()));
    if (!box)
        return std::nullopt;
    const std::optional<QByteArray> plain = openBox(*box, key);
    if (!plain)
        return std::nullopt;
    return decodeUtf8(*plain);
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

std::optional<QString> seal(const QString &text) { return seal(text, AtRestKeyring::shared()); }

std::optional<QString> open(const QString &text) { return open(text, AtRestKeyring::shared()); }

} // namespace AtRestEnvelope
