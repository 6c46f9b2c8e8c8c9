// The at-rest envelope and its key in the keyring (a real GNOME Keyring on a private bus).
// test-timeout: 240
#include "platform/PrivateKeyring.h"

#include "account/AtRestEnvelope.h"
#include "account/KeychainStore.h"

#include <QtCore/QStringDecoder>
#include <QtTest/QTest>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <thread>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace {

// Dereferences the optional from fromBytes at once, which relies on the array having exactly
// AtRestKey::size bytes.
AtRestKey randomKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

// An envelope of arbitrary bytes, made independently of the code under test with the same cipher.
QString envelopeOfBytes(const QByteArray &plain, const AtRestKey &key)
{
    // The box is a 12-byte nonce, the ciphertext and a 16-byte tag. GCM does not pad, so the
    // ciphertext is as long as the plain bytes: 28 plain bytes give a box of 56.
    QByteArray box(12 + plain.size() + 16, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(box.data());
    RAND_bytes(out, 12);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    int written = 0;
    // No nonce length is set because 12 bytes is OpenSSL's default for GCM. The nonce is read
    // straight from the front of the box, so it must have been filled in before this call.
    EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), out);
    EVP_EncryptUpdate(context, out + 12, &written, reinterpret_cast<const unsigned char *>(plain.constData()),
        static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, out + 12 + written, &written);
    // The tag exists only after EVP_EncryptFinal_ex, so this must stay behind it. Final adds no
    // bytes in GCM mode, which is why the tag's place can be computed from plain.size() alone.
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, out + 12 + plain.size());
    EVP_CIPHER_CTX_free(context);
    return u"enc1:"_s + QString::fromLatin1(box.toBase64());
}

// The plain bytes of a box, opened independently of the code under test; none when the tag fails.
std::optional<QByteArray> openBoxIndependently(const QByteArray &box, const AtRestKey &key)
{
    // A nonce and a tag alone take 28 bytes. Anything shorter would make the length below
    // negative.
    if (box.size() < 28)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(box.constData());
    const int length = static_cast<int>(box.size() - 28);
    QByteArray plain(length, Qt::Uninitialized);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    int written = 0;
    EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), in);
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char *>(plain.data()), &written, in + 12, length);
    // The expected tag must be set before the final call, which compares it. The ctrl function
    // takes a non-const pointer for setting and getting alike, hence the const_cast.
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char *>(in + 12 + length));
    unsigned char rest[16];
    // EVP_DecryptUpdate has already written bytes to `plain`, but they count for nothing until
    // this call returns 1, so they are handed out only in that case.
    const bool ok = EVP_DecryptFinal_ex(context, rest, &written) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok ? std::optional(plain) : std::nullopt;
}

// Bytes of every value, in a fixed pseudo-random order.
QByteArray patternBytes(qsizetype size)
{
    // A xorshift generator with a fixed seed: the same size gives the same bytes on every run, and
    // a shorter array is a prefix of a longer one. The seed must not be zero, since zero would
    // stay zero for ever.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(state);
    }
    return bytes;
}

// Skips the five characters of "enc1:" and decodes leniently: QByteArray::fromBase64 passes over
// foreign characters by default. Use it on well-formed envelopes, not to judge whether one is
// valid.
QByteArray boxOf(const QString &envelope)
{
    return QByteArray::fromBase64(envelope.mid(5).toLatin1());
}
QString envelopeOfBox(const QByteArray &box)
{
    return u"enc1:"_s + QString::fromLatin1(box.toBase64());
}

// `byte` counts bytes of the decoded box, not characters of the envelope. Encoding the changed box
// again keeps the base64 valid, so such an envelope has to be turned down by the tag check and not
// by the decoder.
QString flipBit(const QString &envelope, qsizetype byte)
{
    QByteArray box = boxOf(envelope);
    box[byte] = static_cast<char>(box.at(byte) ^ 0x01);
    return envelopeOfBox(box);
}

} // namespace

// Tests of the envelope format take the fixed key in m_key and need no keyring. Tests of how the
// key is found, made or refused go through the private keyring, each with an item name of its own,
// and simulate a restart by constructing a second AtRestKeyring on the same item.
class AtRestEnvelopeTest : public QObject {
    Q_OBJECT

private:
    // Builds the item name from the running test function, such as
    // "account-keyLockedElsewhereIsNotReplaced-key", and notes it for cleanup(). The rows of one
    // function share the name, so each row depends on the previous one's item having been deleted.
    QString keyItem()
    {
        const QString name = u"account-"_s + QString::fromLatin1(QTest::currentTestFunction()) + u"-key"_s;
        m_used.append(name);
        return name;
    }

    PrivateKeyring m_keyring;
    // Keyring items to delete after the current test or row. Tests that use a name not made by
    // keyItem() append it themselves.
    QStringList m_used;
    std::optional<AtRestKey> m_key;

private Q_SLOTS:
    // The child process started by absentKeyring() passes through here too. It needs m_key, so
    // that is set first, but it must not start a keyring: its purpose is to run against the bus
    // address it was given.
    void initTestCase()
    {
        m_key = randomKey();
        if (KeyringTesting::isChild())
            return;
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void cleanup()
    {
        if (KeyringTesting::isChild())
            return;
        // A failed check leaves its test function at once, possibly before the function's own
        // unlock. Unlocking here keeps one failure from spreading to later tests and lets the
        // items be deleted.
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        for (const QString &name : std::as_const(m_used))
            KeychainStore::deleteItem(name);
        m_used.clear();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << QString();
        QTest::newRow("JSON") << uR"({"memories":[{"id":"A1","text":"likes tea"}]})"_s;
        QTest::newRow("non-ASCII and emoji") << u"Grüße, 日本語, עברית 🙂"_s;
        // A decoder that treats a leading U+FEFF as an encoding mark would swallow it. This row
        // demands that the text come back with it.
        QTest::newRow("leading byte-order mark") << u"\uFEFFnotes"_s;
        QTest::newRow("four mebibytes") << QString(4 * 1024 * 1024, u'x');
        // Three bytes a unit over several chunks: the opened text ends long before the decoded bytes.
        QTest::newRow("three-byte characters over several chunks") << QString(40000, QChar(char16_t(0x65e5)));
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const std::optional<QString> envelope = AtRestEnvelope::seal(text, *m_key);
        QVERIFY(envelope);
        QVERIFY(envelope->startsWith(u"enc1:"_s));
        // Nonce and tag add 28 bytes, and base64 turns each started group of three bytes into four
        // characters. The JSON row has 45 bytes: a box of 73, 25 groups, 100 characters, and 105
        // with the prefix.
        const qsizetype boxSize = 28 + text.toUtf8().size();
        QCOMPARE(envelope->size(), 5 + 4 * ((boxSize + 2) / 3));
        QCOMPARE(AtRestEnvelope::open(*envelope, *m_key), std::optional(text));
    }

    void emptyTextMakesTheShortestBox()
    {
        const std::optional<QString> envelope = AtRestEnvelope::seal(QString(), *m_key);
        QVERIFY(envelope);
        QCOMPARE(envelope->size(), 5 + 40);
        QCOMPARE(boxOf(*envelope).size(), 28);
    }

    // Two GCM messages under one key and one nonce would reveal the XOR of their texts and weaken
    // the tag, so sealing the same text twice must give different nonces, not merely different
    // envelopes.
    void everySealUsesAFreshNonce()
    {
        const QString text = uR"({"a":1})"_s;
        const std::optional<QString> first = AtRestEnvelope::seal(text, *m_key);
        const std::optional<QString> second = AtRestEnvelope::seal(text, *m_key);
        QVERIFY(first && second);
        QVERIFY(*first != *second);
        QVERIFY(boxOf(*first).left(12) != boxOf(*second).left(12));
        QCOMPARE(AtRestEnvelope::open(*first, *m_key), std::optional(text));
        QCOMPARE(AtRestEnvelope::open(*second, *m_key), std::optional(text));
    }

    // The prefix counts only at the very start and in lower case. Any other value is taken as
    // plain text and returned unchanged, so near misses such as "ENC1:" must not be reported as
    // damaged.
    void plainValueOpensAsItself_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain JSON") << uR"({"title":"Notes"})"_s;
        QTest::newRow("upper-case prefix") << u"ENC1:AAAA"_s;
        QTest::newRow("blank before the prefix") << u" enc1:AAAA"_s;
        QTest::newRow("empty text") << QString();
        QTest::newRow("plain title") << u"Trip to Lisbon"_s;
    }

    void plainValueOpensAsItself()
    {
        QFETCH(QString, text);
        QCOMPARE(AtRestEnvelope::open(text, *m_key), std::optional(text));
    }

    void damagedEnvelopeOpensAsNone_data()
    {
        QTest::addColumn<QString>("envelope");
        const QString good = *AtRestEnvelope::seal(uR"({"secret":"value","n":12345})"_s, *m_key);
        const qsizetype boxSize = boxOf(good).size();
        // The rows on padding and on single bytes depend on this shape: 56 bytes are 18 full
        // groups and two bytes over, so the base64 has 76 characters with one "=", and the
        // envelope 81.
        Q_ASSERT(boxSize == 56 && good.endsWith(u'=') && !good.endsWith(u"=="_s));

        // A lenient decoder would skip this line break, or the blank in the next row, and recover
        // the very same box with a valid tag. These rows therefore hold the decoder to strictness.
        QTest::newRow("line break after the base64") << good + u'\n';
        QTest::newRow("blank inside the base64") << good.left(20) + u' ' + good.mid(20);
        QTest::newRow("character outside the alphabet") << good.left(20) + u'*' + good.mid(21);
        // Units whose low byte is base64 ('A'): in the vector blocks and in the tail.
        QTest::newRow("U+0141 inside the base64") << good.left(20) + QChar(char16_t(0x0141)) + good.mid(21);
        // Replaces the unit at index 78 of 81 and keeps the length. Narrowing to eight bits
        // without a range check would turn 0x8041 into 'A'. Read as a signed 16-bit number it is
        // also negative, unlike 0x0141.
        QTest::newRow("U+8041 near the end") << good.left(good.size() - 3) + QChar(char16_t(0x8041)) + good.right(2);
        // The sealed text is 28 bytes long, so the box is 56 bytes and its base64 ends in one "=".
        QTest::newRow("padding dropped") << good.chopped(1);
        QTest::newRow("extra padding") << good + u"===="_s;
        QTest::newRow("data after the padding") << good + u"AAAA"_s;
        // With the prefix present the value is an envelope, even an empty one, so the result must
        // be none and not the text itself.
        QTest::newRow("prefix alone") << u"enc1:"_s;
        // One byte less than a nonce and a tag need: the largest box that is too short whatever it
        // contains.
        QTest::newRow("box of 27 bytes") << envelopeOfBox(boxOf(good).left(27));
        QTest::newRow("box cut short") << envelopeOfBox(boxOf(good).chopped(1));
        QTest::newRow("box grown by a byte") << envelopeOfBox(boxOf(good) + 'x');
        // The four flips touch the first and last nonce byte (0 and 11), the first ciphertext byte
        // (12) and the last tag byte (55), so a slip in any of the offsets would show.
        QTest::newRow("bit flipped in the nonce") << flipBit(good, 0);
        QTest::newRow("bit flipped at the nonce's end") << flipBit(good, 11);
        QTest::newRow("bit flipped in the ciphertext") << flipBit(good, 12);
        QTest::newRow("bit flipped in the tag") << flipBit(good, boxSize - 1);
        QTest::newRow("another key") << *AtRestEnvelope::seal(uR"({"a":1})"_s, randomKey());
        // Properly sealed under the right key, so the tag matches and the UTF-8 check alone can
        // refuse it: 0xC3 calls for a continuation byte and 0x28 is "(".
        QTest::newRow("plaintext not UTF-8") << envelopeOfBytes(QByteArray("\xc3\x28 bad"), *m_key);
        // Six mebibytes divide evenly by three and give exactly eight mebibytes of base64 with no
        // padding. The whole of it decodes, and the failure comes from the tag.
        QTest::newRow("eight mebibytes of valid base64")
            << u"enc1:"_s + QString::fromLatin1(QByteArray(6 * 1024 * 1024, '\x5a').toBase64());
        QTest::newRow("eight mebibytes of garbage") << u"enc1:"_s + QString(8 * 1024 * 1024, u'\u00e9');
    }

    void damagedEnvelopeOpensAsNone()
    {
        QFETCH(QString, envelope);
        QCOMPARE(AtRestEnvelope::open(envelope, *m_key), std::nullopt);
    }

    // Sizes around the encoder's and decoder's block and chunk edges: what is sealed is standard
    // base64 of a box another AES-GCM implementation opens, and what another one seals opens.
    void utf8FormMatchesAnIndependentCipherAndBase64_data()
    {
        QTest::addColumn<int>("size");
        // Neighbouring sizes go through the three padding cases: 20 plain bytes make a box of 48
        // and no "=", 21 make 49 and two, 22 make 50 and one. The sizes near 24,576 do the same
        // around the chunk size.
        for (const int size : { 0, 1, 2, 3, 4, 5, 7, 8, 19, 20, 21, 22, 23, 24, 25, 43, 44, 45, 68, 69, 70, 100, 1000,
                 24575, 24576, 24577, 24578, 24579, 49152, 49153, 100000 })
            QTest::newRow(qPrintable(u"%1 bytes"_s.arg(size))) << size;
    }

    void utf8FormMatchesAnIndependentCipherAndBase64()
    {
        QFETCH(int, size);
        const QByteArray plain = patternBytes(size);
        const std::optional<QByteArray> envelope = AtRestEnvelope::sealUtf8(plain, *m_key);
        QVERIFY(envelope);
        QVERIFY(envelope->startsWith("enc1:"));
        const auto decoded = QByteArray::fromBase64Encoding(envelope->mid(5), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded);
        // Encoding the decoded box again must give the same characters, which pins down the
        // padding and the unused bits of the last character as well as the box.
        QCOMPARE(envelope->mid(5), decoded.decoded.toBase64());
        QCOMPARE(openBoxIndependently(decoded.decoded, *m_key), std::optional(plain));

        // Arbitrary bytes are not UTF-8 and do not open; the same box of ASCII does.
        QByteArray ascii = plain;
        // Maps each byte into printable ASCII, 0x20 to 0x7e: 0xff is 255, 255 % 95 is 65, and 0x20
        // + 65 is 'a'. Without the unsigned cast a negative char would give a negative remainder.
        for (char &c : ascii)
            c = static_cast<char>(0x20 + (static_cast<unsigned char>(c) % 0x5f));
        const QString independent = envelopeOfBytes(ascii, *m_key);
        QCOMPARE(AtRestEnvelope::openUtf8(independent.toLatin1(), *m_key), std::optional(ascii));
        QCOMPARE(AtRestEnvelope::open(independent, *m_key), std::optional(QString::fromLatin1(ascii)));
        // Serves as the judge of whether `plain` is UTF-8. The pattern begins 0x63, 0x7a, 0xa0,
        // and 0xa0 is a continuation byte with no lead, so sizes 0, 1 and 2 are expected to open
        // and the larger ones are not.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // decode() returns a lazy result. Converting it to a QString is what runs the decoder and
        // sets its error flag, so the variable must stay although its value is not used.
        const QString decodedPlain = utf8.decode(plain);
        Q_UNUSED(decodedPlain)
        QCOMPARE(AtRestEnvelope::openUtf8(envelopeOfBytes(plain, *m_key).toLatin1(), *m_key),
            utf8.hasError() ? std::nullopt : std::optional(plain));
    }

    // The QString forms go between UTF-16 and the box a piece at a time: whatever lies on a piece's
    // edge (a pair, a lone surrogate, a character of two to four bytes, the tag), the text seals as
    // its toUtf8() bytes and an envelope of UTF-8 opens as fromUtf8() of it.
    void textFormMatchesTheUtf8Form_data()
    {
        QTest::addColumn<QString>("text");
        const QString pair = u"\U0001F642"_s;
        const QString high(QChar(char16_t(0xD83D)));
        const QString low(QChar(char16_t(0xDE42)));
        // Sealing makes pieces of as many characters as fit in 24,576 bytes; opening decodes 24,576
        // bytes a chunk. A character of n bytes at unit `edge - 1` ends the piece exactly when
        // edge = 24,577 - n, and does not fit just after. The rows led by a three-byte character put
        // the character at the same byte, two units earlier.
        for (const qsizetype edge : { 8191, 8192, 16384, 24573, 24574, 24575, 24576, 49152 }) {
            for (const bool led : { false, true }) {
                // Both forms put edge - 1 bytes before the character. For edge 24,574 a pair
                // begins at byte 24,573 and would end at 24,577, one past the piece, so it has to
                // move whole into the next one.
                const QString before = led ? u"\u65e5"_s + QString(edge - 4, u'a') : QString(edge - 1, u'a');
                const QString after(40, u'b');
                const QString at = led ? u"%1 after a three-byte character"_s.arg(edge) : u"%1"_s.arg(edge);
                QTest::newRow(qPrintable(u"pair at "_s + at)) << before + pair + after;
                QTest::newRow(qPrintable(u"lone high surrogate at "_s + at)) << before + high + after;
                QTest::newRow(qPrintable(u"lone low surrogate at "_s + at)) << before + low + after;
                QTest::newRow(qPrintable(u"two bytes at "_s + at)) << before + u"\u00e9"_s + after;
                QTest::newRow(qPrintable(u"three bytes at "_s + at)) << before + u"\u65e5"_s + after;
            }
        }
        // One unit is one byte here. Counted from the first ciphertext byte, the tag of the first
        // row fills 24,560 to 24,575 and ends on the edge; that of the last row starts at 24,575
        // and has one byte before the edge.
        for (const qsizetype size : { 24560, 24561, 24568, 24575 })
            QTest::newRow(qPrintable(u"tag across the chunk edge, %1 units"_s.arg(size))) << QString(size, u'c');
        QTest::newRow("lone high surrogate at the end") << QString(100, u'a') + high;
        // In this order the two halves form no pair, so each must be treated as a lone surrogate.
        QTest::newRow("low before high") << low + high + u"x"_s;
        QString mixed;
        quint32 state = 2463534242u;
        while (mixed.size() < 100000) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // A draw divisible by four gives its upper 16 bits as a unit, which may be any value,
            // surrogate halves included. The others give a letter from 'a' to 'z', so runs of
            // ASCII are broken at irregular places.
            const char16_t unit = state % 4 == 0 ? char16_t(state >> 16) : char16_t(u'a' + state % 26);
            mixed.append(QChar(unit));
        }
        QTest::newRow("100,000 units of every kind") << mixed;
    }

    // Crosses the two forms: what seal() makes is opened by openUtf8(), and what sealUtf8() makes
    // by open(). A fault shared by one form's two directions would pass a plain round trip but not
    // this.
    void textFormMatchesTheUtf8Form()
    {
        QFETCH(QString, text);
        const QByteArray utf8 = text.toUtf8();
        const std::optional<QString> sealed = AtRestEnvelope::seal(text, *m_key);
        QVERIFY(sealed);
        QCOMPARE(sealed->size(), 5 + 4 * ((28 + utf8.size() + 2) / 3));
        QCOMPARE(AtRestEnvelope::openUtf8(sealed->toLatin1(), *m_key), std::optional(utf8));
        const std::optional<QByteArray> sealedUtf8 = AtRestEnvelope::sealUtf8(utf8, *m_key);
        QVERIFY(sealedUtf8);
        const std::optional<QString> opened = AtRestEnvelope::open(QString::fromLatin1(*sealedUtf8), *m_key);
        QVERIFY(opened);
        // Compared with fromUtf8() of the bytes and not with `text`, because a lone surrogate does
        // not survive toUtf8().
        QCOMPARE(*opened, QString::fromUtf8(utf8));
    }

    // A character of each length (and a lone surrogate, sealed as '?') at every offset of the
    // conversions' vector steps (32 and 64 units or bytes) and just past them: sealing narrows
    // blocks of units, opening widens blocks of bytes, and a block with the character in it falls
    // back to the scalar code wherever the character sits.
    void nonAsciiAtEveryVectorOffset_data()
    {
        QTest::addColumn<QString>("character");
        QTest::newRow("two bytes") << u"\u00e9"_s;
        QTest::newRow("three bytes") << u"\u65e5"_s;
        QTest::newRow("pair") << u"\U0001F642"_s;
        QTest::newRow("lone high surrogate") << QString(QChar(char16_t(0xD83D)));
        QTest::newRow("lone low surrogate") << QString(QChar(char16_t(0xDE42)));
        // U+0080 is the first unit that is not ASCII and U+FFFF the last unit there is, so these
        // two rows catch a range check that is off by one or treats units as signed.
        QTest::newRow("U+0080") << QString(QChar(char16_t(0x80)));
        QTest::newRow("U+FFFF") << QString(QChar(char16_t(0xFFFF)));
    }

    void nonAsciiAtEveryVectorOffset()
    {
        QFETCH(QString, character);
        // Offsets up to 140 pass two steps of 64 and twelve more. The tails leave the character at
        // the very end (0), or follow it with less than a step of 32 (31), a full step of 64, or
        // two steps and a rest (130).
        for (qsizetype offset = 0; offset <= 140; ++offset) {
            for (const qsizetype after : { 0, 1, 31, 64, 130 }) {
                const QString text = QString(offset, u'a') + character + QString(after, u'b');
                const QByteArray utf8 = text.toUtf8();
                const std::optional<QString> sealed = AtRestEnvelope::seal(text, *m_key);
                QVERIFY(sealed);
                // One row covers 705 texts, so the message has to name the offset and the length;
                // a bare comparison would not tell which one failed.
                QVERIFY2(AtRestEnvelope::openUtf8(sealed->toLatin1(), *m_key) == std::optional(utf8),
                    qPrintable(u"sealing, character at %1 of %2 units"_s.arg(offset).arg(text.size())));
                const std::optional<QString> opened = AtRestEnvelope::open(*sealed, *m_key);
                QVERIFY2(opened == std::optional(QString::fromUtf8(utf8)),
                    qPrintable(u"opening, character at %1 of %2 units"_s.arg(offset).arg(text.size())));
            }
        }
    }

    // Envelopes sealed by an earlier build, under a fixed key: the format on disk stays, and what
    // was sealed then opens the same in both forms.
    void envelopeSealedEarlierStillOpens_data()
    {
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << u"enc1:zbSvREYr1U6ylZH65ndf7iw29w9oS9Buxo3Ykw=="_s << QString();
        QTest::newRow("JSON")
            << u"enc1:VwxXks+WY6QspFKEjGZVQHzYnDJuTf2yGd8Y7fAUGMR2Jut8glixSEDU8ONQbmbZC9mCi9l1u9jp6ZSgOG2vEmFHniTrvU39bA=="_s
            << uR"({"memories":[{"id":"A1","text":"likes tea"}]})"_s;
        // The lone surrogate was sealed as '?'.
        QTest::newRow("non-ASCII, emoji, lone surrogate")
            << u"enc1:BCHbbhN/IMULKM+4xaLy1xLPlizSBQhQy42DcUvplr1+4bHQDqP+LEOP98aXzCWftayTYXnKpPUPspQEl6JywIY="_s
            << u"Grüße, 日本語, עברית 🙂?!"_s;
        // The two-byte character is unit 63 and fills bytes 63 and 64, so it lies across the
        // 64-byte edge. The emoji starts at unit 128, the first after two steps of 64 units, but
        // at byte 129.
        QTest::newRow("non-ASCII on vector edges")
            << u"enc1:SLnduP5oQJ8pvO5GyakDH93pEg70v46E4h6NVKPPZAmradkZGzGg+lqcM5wyo+JXbb7QtQnbkswGX2KgJgiPVk6Yuj33/eq3EfPRZQCTw2NZm4pOehabvWnA3CHIqw+G1Nr+5bVCYU4Gyzqr/zmmVeGpnrFNsNbeUN+p4weaDZIqgPpET1JmtkrrJX5A4KS2UH3HKSi8c34ZxBEV/zMRDbID7IpyG1oklkbfk3Gcr4YxXADINnSpmA1N3M8zUX1GqqUC1xJG27Ij"_s
            << QString(63, u'a') + u"é"_s + QString(64, u'b') + u"🙂"_s + QString(40, u'c');
    }

    void envelopeSealedEarlierStillOpens()
    {
        QFETCH(QString, envelope);
        QFETCH(QString, text);
        QByteArray keyBytes(32, Qt::Uninitialized);
        // Gives 3, 10, 17 and so on up to 220, with no wrap past 255. The stored envelopes open
        // under exactly these bytes, so the formula must not change.
        for (int i = 0; i < 32; ++i)
            keyBytes[i] = static_cast<char>(i * 7 + 3);
        const AtRestKey key = *AtRestKey::fromBytes(keyBytes);
        QCOMPARE(AtRestEnvelope::open(envelope, key), std::optional(text));
        QCOMPARE(AtRestEnvelope::openUtf8(envelope.toLatin1(), key), std::optional(text.toUtf8()));
        // The same envelope must fail under the random key, which shows that the successes above
        // come from the fixed key.
        QCOMPARE(AtRestEnvelope::open(envelope, *m_key), std::nullopt);
    }

    // Every byte outside the alphabet, put anywhere (inside the vector blocks and in the scalar tail),
    // makes the envelope fail; so does "=" before the end.
    void everyForeignByteFailsTheEnvelope()
    {
        const std::optional<QByteArray> good = AtRestEnvelope::sealUtf8(QByteArray(90, 'a'), *m_key);
        QVERIFY(good);
        // 90 bytes make a box of 118, which is 39 full groups and one byte over: 160 characters
        // ending in "==". The padding therefore sits at indexes 163 and 164, as the loop below
        // assumes.
        QCOMPARE(good->size(), 5 + 160);
        QVERIFY(AtRestEnvelope::openUtf8(*good, *m_key));
        const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        // Indexes into the whole envelope: 5 is the first character after the prefix and 163 the
        // first "=". At each, the 192 byte values outside the alphabet are tried, zero included,
        // except that "=" is left out at 163, where it belongs.
        for (const qsizetype position : { 5, 12, 20, 21, 36, 52, 53, 67, 84, 100, 116, 117, 131, 150, 160, 163 }) {
            for (int value = 0; value < 256; ++value) {
                // The last two characters are the padding.
                if (alphabet.contains(static_cast<char>(value)) || (value == '=' && position >= 163))
                    continue;
                QByteArray bad = *good;
                bad[position] = static_cast<char>(value);
                if (AtRestEnvelope::openUtf8(bad, *m_key))
                    QFAIL(qPrintable(u"byte %1 at %2 opened"_s.arg(value).arg(position)));
            }
        }
    }

    // Qt's UTF-8 rules, with each sequence amid long runs of ASCII.
    void plaintextMustBeWellFormedUtf8_data()
    {
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<bool>("opens");
        QTest::newRow("two bytes") << QByteArray("\xc3\xa9") << true;
        QTest::newRow("three bytes") << QByteArray("\xe6\x97\xa5") << true;
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x99\x82") << true;
        QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        // U+FFFF is a noncharacter but well-formed UTF-8, so it must open; the check is about
        // encoding, not about which characters make sense.
        QTest::newRow("U+FFFF") << QByteArray("\xef\xbf\xbf") << true;
        QTest::newRow("lone continuation byte") << QByteArray("\x80") << false;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xf0\x80\x80\xaf") << false;
        // These bytes would encode U+D800 by the three-byte pattern, but UTF-8 has no surrogates.
        // The next row would give U+110000, one past the last code point.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("lead byte F5") << QByteArray("\xf5\x80\x80\x80") << false;
        QTest::newRow("cut short") << QByteArray("\xe6\x97") << false;
    }

    void plaintextMustBeWellFormedUtf8()
    {
        QFETCH(QByteArray, sequence);
        QFETCH(bool, opens);
        // Puts the sequence between ASCII runs, at the end, and alone. For the row cut short these
        // are different faults: in the first a 'b' stands where a continuation byte should, in the
        // others the text simply stops.
        const QByteArrayList plains { QByteArray(QByteArray(40, 'a') + sequence + QByteArray(40, 'b')),
            QByteArray(QByteArray(40, 'a') + sequence), sequence };
        for (const QByteArray &plain : plains) {
            const QString envelope = envelopeOfBytes(plain, *m_key);
            QCOMPARE(AtRestEnvelope::openUtf8(envelope.toLatin1(), *m_key).has_value(), opens);
            QCOMPARE(AtRestEnvelope::open(envelope, *m_key),
                opens ? std::optional(QString::fromUtf8(plain)) : std::optional<QString>());
        }
    }

    // The key item is made anew only when the keyring says it is missing or holds the wrong size;
    // a locked keyring never gets a new key that would strand what the old one sealed.
    void keyIsMadeOnlyWhenMissingOrWrongSize_data()
    {
        // A marker is needed because an empty array is itself a case: an item that exists but
        // holds no bytes.
        QTest::addColumn<QByteArray>("stored"); // "-" for no item
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("keyGiven");
        QTest::addColumn<bool>("keptStored");
        QTest::newRow("no item") << QByteArray("-") << false << true << false;
        QTest::newRow("16 bytes") << QByteArray(16, 'k') << false << true << false;
        QTest::newRow("33 bytes") << QByteArray(33, 'k') << false << true << false;
        QTest::newRow("empty value") << QByteArray() << false << true << false;
        QTest::newRow("32 bytes") << QByteArray(32, 'k') << false << true << true;
        QTest::newRow("locked, 32 bytes") << QByteArray(32, 'k') << true << false << true;
        // While the keyring is locked the size cannot be known, so even a value that would
        // otherwise be replaced has to stay as it is.
        QTest::newRow("locked, 16 bytes") << QByteArray(16, 'k') << true << false << true;
    }

    void keyIsMadeOnlyWhenMissingOrWrongSize()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, locked);
        QFETCH(bool, keyGiven);
        QFETCH(bool, keptStored);
        const QString item = keyItem();
        const bool hadItem = stored != "-";
        if (hadItem)
            QVERIFY(KeychainStore::save(stored, item));
        if (locked)
            QVERIFY(m_keyring.lockDefaultCollection());

        // The call under test, made while the keyring may still be locked. The unlock further down
        // is there so that the stored value can be read back and compared.
        const std::optional<QByteArray> key = KeychainStore::localEncryptionKeyData(item);

        QCOMPARE(key.has_value(), keyGiven);
        if (locked)
            QVERIFY(m_keyring.unlockDefaultCollection());
        const std::optional<QByteArray> after = KeychainStore::readData(item);
        if (keptStored) {
            QCOMPARE(after, std::optional(stored));
        } else {
            QVERIFY(after);
            QCOMPARE(after->size(), 32);
            QVERIFY(*after != stored);
        }
        // A key handed to the caller must be the one now stored, or what it seals could not be
        // opened after a restart.
        if (key)
            QCOMPARE(*key, *after);
        // A wrong-sized item must be replaced and not joined by a second one of the same name. The
        // condition reads as (hadItem || keyGiven) ? 1 : 0.
        QCOMPARE(m_keyring.countItems(KeychainStore::service, item), hadItem || keyGiven ? 1 : 0);
    }

    // The key sits in a second keyring that is locked while the default one is open: the read says
    // "locked", and a new key must not be put into the open keyring beside it.
    void keyLockedElsewhereIsNotReplaced()
    {
        const QString item = keyItem();
        const QDBusObjectPath second = m_keyring.createSecondCollection(u"Second"_s);
        QVERIFY(!second.path().isEmpty());
        QVERIFY(m_keyring.storeInCollection(second, KeychainStore::service, item, QByteArray(32, 'b')));
        // Shows first that the lookup does find the item outside the default collection while it
        // is open. Without this the later refusals might only mean that the second keyring is
        // never searched.
        QCOMPARE(KeychainStore::readData(item), std::optional(QByteArray(32, 'b')));
        QVERIFY(m_keyring.lockCollection(second));
        QCOMPARE(KeychainStore::readItem(item).status, SecretStatus::locked);

        AtRestKeyring keyring(item);
        // Both ways to a key are tried, the envelope's keyring object and the direct call. Either
        // could create one in the open default collection, which the count of one then rules out.
        QCOMPARE(AtRestEnvelope::seal(u"x"_s, keyring), std::nullopt);
        QVERIFY(!KeychainStore::localEncryptionKeyData(item));
        QCOMPARE(m_keyring.countItems(KeychainStore::service, item), 1);
    }

    void replacedKeyStrandsOldEnvelopes()
    {
        const QString item = keyItem();
        QVERIFY(KeychainStore::save(QByteArray(16, 's'), item));
        const QString oldEnvelope = envelopeOfBytes("{}", *AtRestKey::fromBytes(QByteArray(32, 'o')));
        AtRestKeyring keyring(item);
        // Opening is enough to have the unusable 16-byte item replaced; nothing is sealed here
        // before the 32 bytes are read back. The old envelope was made with a different key, so it
        // yields none.
        QCOMPARE(AtRestEnvelope::open(oldEnvelope, keyring), std::nullopt);
        QCOMPARE(KeychainStore::readData(item)->size(), 32);
    }

    void lockedKeyringSealsNothingUntilUnlocked()
    {
        const QString item = keyItem();
        AtRestKeyring first(item);
        const std::optional<QString> envelope = AtRestEnvelope::seal(u"before"_s, first);
        QVERIFY(envelope);

        QVERIFY(m_keyring.lockDefaultCollection());
        // A fresh object has not yet fetched a key, so it stands for a process started while the
        // keyring is locked.
        AtRestKeyring restarted(item);
        QCOMPARE(AtRestEnvelope::seal(u"while locked"_s, restarted), std::nullopt);
        QCOMPARE(AtRestEnvelope::open(*envelope, restarted), std::nullopt);
        // A value without the prefix needs no key, so it must remain readable while the keyring is
        // locked.
        QCOMPARE(AtRestEnvelope::open(u"plain"_s, restarted), std::optional(u"plain"_s));

        // Once the keyring opens again, the same key is found: nothing sealed before is stranded.
        QVERIFY(m_keyring.unlockDefaultCollection());
        // Uses the same object that was refused above: a failed lookup must not be remembered, or
        // the process would need a restart after each unlock.
        QCOMPARE(AtRestEnvelope::open(*envelope, restarted), std::optional(u"before"_s));
        QVERIFY(AtRestEnvelope::seal(u"after"_s, restarted));
        QCOMPARE(first.key(), restarted.key());
    }

    // After delete-all removed the key item, what this process seals must still open in the next one.
    void sealedAfterDeleteAllOpensAfterRestart()
    {
        m_used.append(KeychainStore::localEncryptionKeyItem);
        AtRestKeyring running(KeychainStore::localEncryptionKeyItem);
        const std::optional<QString> before = AtRestEnvelope::seal(u"before"_s, running);
        QVERIFY(before);

        KeychainStore::deleteAll();
        QCOMPARE(KeychainStore::readItem(KeychainStore::localEncryptionKeyItem).status, SecretStatus::notFound);
        // The object still holds the key it used before, so its own envelopes open although the
        // item is gone.
        QCOMPARE(AtRestEnvelope::open(*before, running), std::optional(u"before"_s));

        const std::optional<QString> after = AtRestEnvelope::seal(u"after"_s, running);
        QVERIFY(after);
        // Sealing again must write the held key back, the same bytes and not a new key. That is
        // why both `before` and `after` open in the next process below.
        QCOMPARE(KeychainStore::readData(KeychainStore::localEncryptionKeyItem), std::optional(running.key()->bytes()));

        AtRestKeyring nextProcess(KeychainStore::localEncryptionKeyItem);
        QCOMPARE(AtRestEnvelope::open(*after, nextProcess), std::optional(u"after"_s));
        QCOMPARE(AtRestEnvelope::open(*before, nextProcess), std::optional(u"before"_s));
    }

    // Covers the overloads without a key argument, which use the shared keyring object and the
    // real item name; hence the name is added to m_used by hand.
    void processWideEnvelopeRoundTrip()
    {
        m_used.append(KeychainStore::localEncryptionKeyItem);
        const std::optional<QString> envelope = AtRestEnvelope::seal(uR"({"k":"v"})"_s);
        QVERIFY(envelope);
        QCOMPARE(AtRestEnvelope::open(*envelope), std::optional(uR"({"k":"v"})"_s));
        QCOMPARE(atRestKey(), AtRestKeyring::shared().key());
    }

    void concurrentFirstUseMakesOneKey()
    {
        const QString item = keyItem();
        AtRestKeyring keyring(item);
        // Sized in advance so that each thread writes its own element and the vector never
        // reallocates. The lambda takes `i` by value because the loop goes on changing it.
        std::vector<std::optional<QString>> envelopes(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < envelopes.size(); ++i)
            threads.emplace_back([&, i] { envelopes[i] = AtRestEnvelope::seal(QString::number(i), keyring); });
        for (std::thread &thread : threads)
            thread.join();

        // Reads the key as it was finally stored. Had two threads made different keys, the
        // envelopes sealed with the one that was overwritten would fail here.
        AtRestKeyring nextProcess(item);
        for (size_t i = 0; i < envelopes.size(); ++i) {
            QVERIFY(envelopes[i]);
            QCOMPARE(AtRestEnvelope::open(*envelopes[i], nextProcess), std::optional(QString::number(i)));
        }
        QCOMPARE(m_keyring.countItems(KeychainStore::service, item), 1);
    }

    void absentKeyring_data()
    {
        QTest::addColumn<QString>("busAddress");
        QTest::newRow("no session bus") << KeyringTesting::deadBusAddress();
    }

    void absentKeyring()
    {
        // This function plays both parts. The parent runs it again in a child whose bus address
        // leads nowhere; the child makes the checks here and returns before it could start a child
        // of its own.
        if (KeyringTesting::isChild()) {
            AtRestKeyring keyring;
            QVERIFY(!KeychainStore::localEncryptionKeyData());
            QCOMPARE(AtRestEnvelope::seal(u"x"_s, keyring), std::nullopt);
            QCOMPARE(AtRestEnvelope::seal(u"x"_s), std::nullopt);
            // Sealed with m_key so that there is a genuine envelope to refuse: without a reachable
            // keyring the result is none, while the plain value below still opens.
            QCOMPARE(AtRestEnvelope::open(*AtRestEnvelope::seal(u"x"_s, *m_key), keyring), std::nullopt);
            QCOMPARE(AtRestEnvelope::open(u"[1,2]"_s, keyring), std::optional(u"[1,2]"_s));
            return;
        }
        QFETCH(QString, busAddress);
        QByteArray output;
        // The argument has QTest's "function:tag" form, such as "absentKeyring:no session bus", so
        // the child runs this one row. Its output becomes the failure message in the parent.
        const int exitCode = KeyringTesting::runChild(
            u"absentKeyring:"_s + QString::fromUtf8(QTest::currentDataTag()), busAddress, output);
        QVERIFY2(exitCode == 0, output.constData());
    }
};

// Creates a QCoreApplication and no GUI, so the test needs no display. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AtRestEnvelopeTest)
#include "atrestenvelopetest.moc"
