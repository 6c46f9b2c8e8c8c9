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

/// The message in `bytes`, or nothing when GMime finds none. Headers that run straight into the body
/// (no blank line after them) end at the first line that is neither a field nor a folded continuation.
[[nodiscard]] Ptr<GMimeMessage> parseMessage(const QByteArray &bytes);

/// A GLib string taken over (freed with g_free) as a QString read as UTF-8; empty for null.
[[nodiscard]] QString takeUtf8(char *text);

/// The bytes converted from `charset` by iconv; UTF-8 when there is no charset or it does not
/// convert them all; ISO Latin 1 when they are not UTF-8 either.
[[nodiscard]] QString decodeCharset(const QByteArray &bytes, const char *charset);

/// A decoded header value on one line: line breaks (an encoded CR LF too) and the blanks around them
/// become one space; trimmed.
[[nodiscard]] QString oneLine(const QString &value);

/// The part's content with its transfer encoding undone.
[[nodiscard]] QByteArray decodedContent(GMimePart *part);

} // namespace MailGMime
