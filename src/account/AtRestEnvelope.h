// The one text form in which local files and stored payloads are sealed.
#pragma once

#include "account/AtRestKey.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QLatin1String>
#include <QtCore/QString>

#include <optional>

/// @brief Sealing and opening of "enc1:" envelopes.
///
/// An envelope is "enc1:" followed by the standard base64 (padded, no line breaks) of the AES-256-GCM
/// box of the text's UTF-8 bytes: a fresh random 12-byte nonce, the ciphertext, the 16-byte tag; no
/// associated data. Text without the prefix is a plain value and opens as itself. Nothing here throws
/// or logs; bad input of any size gives none.
///
/// Files and database columns hold envelopes as bytes: the UTF-8 forms (`sealUtf8`, `openUtf8`) work
/// on those directly; the QString forms convert around them.
namespace AtRestEnvelope {

/// Keeps the crypto library's state for the whole life of the process (no clean-up at exit), so a
/// worker still sealing while the main thread exits never meets a library already torn down. Call
/// first thing in main(), before anything else uses the library.
void keepCryptoUntilExit();

inline constexpr QLatin1String prefix { "enc1:" };
inline constexpr int nonceSize = 12;
inline constexpr int tagSize = 16;

/// The envelope of the text under the process's key; none when there is no key or the cipher fails.
[[nodiscard]] std::optional<QString> seal(const QString &text);

/// The text of an envelope under the process's key, or the text itself when it has no prefix; none
/// when the envelope does not open (bad base64, short box, other key, changed bytes, bad UTF-8).
[[nodiscard]] std::optional<QString> open(const QString &text);

/// The same with a keyring of one's own (a fresh one stands for a new process).
[[nodiscard]] std::optional<QString> seal(const QString &text, AtRestKeyring &keyring);
[[nodiscard]] std::optional<QString> open(const QString &text, AtRestKeyring &keyring);

/// The same with a given key.
[[nodiscard]] std::optional<QString> seal(const QString &text, const AtRestKey &key);
[[nodiscard]] std::optional<QString> open(const QString &text, const AtRestKey &key);

/// The envelope, as bytes, of text given as UTF-8 bytes (not checked: they are sealed as they are).
[[nodiscard]] std::optional<QByteArray> sealUtf8(QByteArrayView utf8, const AtRestKey &key);
[[nodiscard]] std::optional<QByteArray> sealUtf8(QByteArrayView utf8, AtRestKeyring &keyring);
[[nodiscard]] std::optional<QByteArray> sealUtf8(QByteArrayView utf8);

/// The UTF-8 text of an envelope given as bytes, or the bytes as they are when they have no prefix;
/// none when the envelope does not open, as `open`.
[[nodiscard]] std::optional<QByteArray> openUtf8(QByteArrayView envelope, const AtRestKey &key);
[[nodiscard]] std::optional<QByteArray> openUtf8(QByteArrayView envelope, AtRestKeyring &keyring);
[[nodiscard]] std::optional<QByteArray> openUtf8(QByteArrayView envelope);

} // namespace AtRestEnvelope
