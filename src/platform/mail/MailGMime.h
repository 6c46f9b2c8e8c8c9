// GMime set-up and ownership helpers for the mail sources. GLib's headers come with this file, so
// the sources that include it compile outside the unity batches.
#pragma once

#include <gmime/gmime.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace MailGMime {

/// Initializes GMime once per process (thread-safe).
void ensureInitialized();

struct ObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using Ptr = std::unique_ptr<T, ObjectUnref>;

/// The message in `bytes`, or nothing when GMime finds none.
[[nodiscard]] Ptr<GMimeMessage> parseMessage(const QByteArray &bytes);

/// A GLib string taken over (freed with g_free) as a QString read as UTF-8; empty for null.
[[nodiscard]] QString takeUtf8(char *text);

/// The bytes converted from `charset` by iconv; UTF-8 when there is no charset or it does not
/// convert them all; ISO Latin 1 when they are not UTF-8 either.
[[nodiscard]] QString decodeCharset(const QByteArray &bytes, const char *charset);

/// The part's content with its transfer encoding undone.
[[nodiscard]] QByteArray decodedContent(GMimePart *part);

} // namespace MailGMime
