/*
 * Answers whether one word is spelled correctly according to the system's Hunspell dictionary. The
 * first call finds and loads the dictionary, which then stays for the rest of the process. Each
 * word is converted from UTF-16 to the dictionary's own encoding and checked under a lock, so
 * callers on several threads share one speller. A missing dictionary or an unconvertible word
 * gives false, not an error.
 */
#include "knowledge/spelling/SpellCheck.h"

#include "base/Logging.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

#include <hunspell.hxx>
#include <unicode/ucnv.h>

#include <memory>
#include <mutex>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr auto dictionaryFolder = "/usr/share/hunspell/";

struct Dictionary {
    QString base;
    std::unique_ptr<Hunspell> speller;
    std::string encoding;
    std::mutex lock;
};

QString dictionaryBase()
{
    // The system locale comes first, en_US second. A name counts only with both files: with
    // de_DE.dic but no de_DE.aff the search moves on to en_US.
    for (const QString &name : { QLocale::system().name(), u"en_US"_s }) {
        const QString base = QString::fromLatin1(dictionaryFolder) + name;
        if (QFileInfo::exists(base + u".aff"_s) && QFileInfo::exists(base + u".dic"_s))
            return base;
    }
    return {};
}

Dictionary &dictionary()
{
    // Loaded once for the process; the log line about a missing dictionary is written once.
    static Dictionary *const shared = [] {
        auto *made = new Dictionary;
        made->base = dictionaryBase();
        if (made->base.isEmpty()) {
            qCWarning(lcMemory, "No spelling dictionary in %s; no word counts as correctly spelled.", dictionaryFolder);
            return made;
        }
        made->speller = std::make_unique<Hunspell>(
            (made->base + u".aff"_s).toLocal8Bit().constData(), (made->base + u".dic"_s).toLocal8Bit().constData());
        made->encoding = made->speller->get_dict_encoding();
        return made;
    }();
    return *shared;
}

/// The word in the dictionary's encoding; none when it cannot be written in it.
std::optional<std::string> encoded(const QString &word, const std::string &encoding)
{
    if (encoding.empty() || QString::fromStdString(encoding).compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0)
        return word.toStdString();
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(encoding.c_str(), &status);
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    const std::unique_ptr<UConverter, void (*)(UConverter *)> owner(converter, ucnv_close);
    // Stops at a character the encoding lacks. ICU's default callback would put a substitute in
    // its place, and the speller would then judge a different word.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto *source = reinterpret_cast<const UChar *>(word.utf16());
    // Four bytes per UTF-16 unit plus four: a 5-unit word gets 24 bytes. A longer result sets a
    // failing status and ends as none below.
    std::string out(static_cast<size_t>(word.size()) * 4 + 4, '\0');
    const int32_t written = ucnv_fromUChars(
        converter, out.data(), static_cast<int32_t>(out.size()), source, static_cast<int32_t>(word.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<size_t>(written));
    return out;
}

} // namespace

bool spellCheckWord(const QString &word)
{
    Dictionary &shared = dictionary();
    if (!shared.speller || word.trimmed().isEmpty() || word.contains(u' '))
        return false;
    const std::optional<std::string> bytes = encoded(word, shared.encoding);
    if (!bytes)
        return false;
    const std::scoped_lock guard(shared.lock);
    return shared.speller->spell(*bytes);
}

QString spellCheckDictionary()
{
    return dictionary().base;
}
