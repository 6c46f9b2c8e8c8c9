/*
 * Turns a kind and a detail into the sentence shown to the user, built once when the error is
 * made. The static factories of the class are the way in, as the constructor is private.
 */
#include "platform/mail/LocalMailStoreError.h"

using namespace Qt::StringLiterals;

namespace LocalMailStore {

StoreError::StoreError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
    // Runs after m_kind and m_detail are set, because description() reads both. what() is noexcept
    // and returns a pointer into this string, so the text has to be stored, not built on demand.
    m_what = description().toStdString();
}

QString StoreError::description() const
{
    switch (m_kind) {
    case Kind::indexUnavailable:
        return u"Couldn't open the local mail index: "_s + m_detail;
    case Kind::messageNotFound:
        return u"Message "_s + m_detail
            + u" is in the mail index but its file is missing — your mail client may be mid-sync."_s;
    case Kind::noStore:
        return u"No local mail folder found on this computer. A mail client or sync tool has to keep mail in a "
               "Maildir folder (choose it in Settings ▸ Integrations) before Quorvel can read mail locally. Tell "
               "the user that, and do not answer the question from memory — you cannot see their email."_s;
    case Kind::searchFailed:
        return u"Couldn't search the local mail. Try again with fewer or shorter search words."_s;
    case Kind::accessDenied:
        return u"Quorvel doesn't have permission to read this computer's mail. Tell the user to make their mail "
               "folder readable by their user account, then try again. Do not answer the question from memory — "
               "you cannot see their email."_s;
    }
    // Each kind returns above; this satisfies the compiler for a value outside the enumeration.
    return {};
}

} // namespace LocalMailStore
