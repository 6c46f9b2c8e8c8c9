/*
 * Converts note destinations to and from their stored text, names them for menus, and works out
 * the path of a day's daily note. storageValue and fromStorage are a pair, and saved, recent and
 * remember use them to keep the default and the recent list in the shared settings. For daily
 * notes, dailyNoteSettings reads the folder and format, dateFormat translates the moment-style
 * format to an ICU pattern, and formatDate applies it; dailyNoteName joins the last two with the
 * folder. Bad input leads to a default or an empty result rather than an error.
 */
#include "vault/notes/NoteDestinationLogic.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace NoteDestinationLogic {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The order matters: blanks go first, so " /Work/ " becomes "Work". Blanks that only come to the
// ends once the slashes are gone stay in place.
QString trimBlanksThenSlashes(const QString &text)
{
    return trimmedWith(trimmedWith(text, isSpaceOrTab), [](QChar c) { return c == u'/'; });
}

QString markdownExtension(const QString &path)
{
    // Looks only at the last path component, so the dot in "v1.2/plan" is not taken for the start
    // of an extension.
    const QString last = path.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return last.mid(dot + 1).toLower();
}

bool hasMarkdownExtension(const QString &path)
{
    const QString extension = markdownExtension(path);
    return extension == u"md"_s || extension == u"markdown"_s;
}

// Quotes text for an ICU pattern, where letters between single quotes are literal and a quote
// inside them is written twice: "o'clock" becomes "'o''clock'".
QString quotedLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(u"'"_s, u"''"_s);
    return u'\'' + doubled + u'\'';
}

} // namespace

QString storageValue(const NoteDestination &destination)
{
    switch (destination.kind) {
    case NoteDestination::Kind::automatic:
        return u"auto"_s;
    case NoteDestination::Kind::dailyNote:
        return u"daily"_s;
    case NoteDestination::Kind::note:
        return u"note:"_s + destination.path;
    case NoteDestination::Kind::folder:
        return u"folder:"_s + destination.path;
    case NoteDestination::Kind::notionPage:
        return u"notion:"_s + destination.path + u'|' + destination.title;
    }
    return u"auto"_s;
}

// Reads what storageValue writes, but also accepts less tidy text: "note:/Work/Plan" gives the
// note "Work/Plan.md". A known prefix with nothing usable behind it falls back to the daily note,
// while an unknown text falls back to automatic.
NoteDestination fromStorage(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty() || *stored == u"auto"_s)
        return automatic();
    const QString &text = *stored;
    if (text == u"daily"_s)
        return dailyNote();
    if (text.startsWith(u"note:"_s)) {
        const QString path = normalizedNotePath(text.mid(5));
        return path.isEmpty() ? dailyNote() : note(path);
    }
    // An empty path is kept on purpose here, since it stands for the vault root.
    if (text.startsWith(u"folder:"_s))
        return folder(trimBlanksThenSlashes(text.mid(7)));
    if (text.startsWith(u"notion:"_s)) {
        const QString rest = text.mid(7);
        // Splits at the first bar, so a title may contain bars but an id may not:
        // "notion:ab|Q1|Plan" gives id "ab" and title "Q1|Plan".
        const qsizetype bar = rest.indexOf(u'|');
        const QString id = bar < 0 ? rest : rest.left(bar);
        if (id.isEmpty())
            return dailyNote();
        return notionPage(id, bar < 0 ? u"Notion page"_s : rest.mid(bar + 1));
    }
    return automatic();
}

QString menuTitle(const NoteDestination &destination)
{
    switch (destination.kind) {
    case NoteDestination::Kind::automatic:
        return u"File it for me"_s;
    case NoteDestination::Kind::dailyNote:
        return u"Today's daily note"_s;
    case NoteDestination::Kind::note:
        return pathWithoutMarkdownExtension(destination.path);
    case NoteDestination::Kind::folder:
        return destination.path.isEmpty() ? u"New note in vault root"_s : u"New note in "_s + destination.path;
    case NoteDestination::Kind::notionPage:
        return u"New page in "_s + destination.title;
    }
    return {};
}

// Other extensions stay, so "Plan v1.2" is returned whole. The last dot of the full path can be
// used for the cut because the test has already found it in the last component.
QString pathWithoutMarkdownExtension(const QString &path)
{
    if (!hasMarkdownExtension(path))
        return path;
    return path.left(path.lastIndexOf(u'.'));
}

QString trimmedFolder(const QString &folder)
{
    QString text = folder.trimmed();
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// Empty in, empty out, which fromStorage relies on to detect a missing path. "Plan v1.2" becomes
// "Plan v1.2.md", since "2" is not a Markdown extension.
QString normalizedNotePath(const QString &path)
{
    const QString trimmed = trimBlanksThenSlashes(path);
    if (trimmed.isEmpty())
        return {};
    return hasMarkdownExtension(trimmed) ? trimmed : trimmed + u".md"_s;
}

// Starts from the defaults and overrides each key separately, so a wrong type in one key doesn't
// lose the other.
DailyNoteSettings dailyNoteSettings(const std::optional<QByteArray> &bytes)
{
    DailyNoteSettings settings;
    if (!bytes)
        return settings;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return settings;
    const QJsonObject object = document.object();
    if (const QJsonValue folderValue = object.value(u"folder"_s); folderValue.isString())
        settings.folder = trimmedWith(folderValue.toString(), [](QChar c) { return c == u'/' || c == u' '; });
    if (const QJsonValue formatValue = object.value(u"format"_s); formatValue.isString()) {
        const QString format = trimmedWith(formatValue.toString(), isSpaceOrTab);
        // A blank format would produce an empty name, so the default "YYYY-MM-DD" stays in force.
        if (!format.isEmpty())
            settings.format = format;
    }
    return settings;
}

// Returns an empty string for an empty or rejected pattern, which dailyNoteName takes as the
// signal to use its fallback. The fixed locale keeps month and day names independent of the user's
// language.
QString formatDate(const QDateTime &moment, const QString &pattern, const QTimeZone &zone)
{
    if (pattern.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString icuPattern(reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()));
    icu::SimpleDateFormat format(icuPattern, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return {};
    const QByteArray zoneID = zone.isValid() ? zone.id() : QByteArray("UTC");
    // adoptTimeZone takes ownership of the new zone, so it must not be deleted here.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    icu::UnicodeString text;
    format.format(double(moment.toMSecsSinceEpoch()), text);
    // The buffer need not end with a null character, so the length has to be passed along.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// With folder "Daily" and format "YYYY/MM/DD", 6 May 2024 gives "Daily/2024/05/06.md": slashes in
// the format pass through and become subfolders.
QString dailyNoteName(const QDateTime &moment, const DailyNoteSettings &settings, const QTimeZone &zone)
{
    QString name = formatDate(moment, dateFormat(settings.format), zone);
    // The fallback is the ISO date in UTC, cut to its first 10 characters, so near midnight it can
    // differ from the day in the given zone.
    if (name.isEmpty())
        name = moment.toUTC().toString(Qt::ISODate).left(10);
    if (!name.endsWith(u".md"_s))
        name += u".md"_s;
    return settings.folder.isEmpty() ? name : settings.folder + u'/' + name;
}

// The same letters mean different things in the two languages: ICU reads "YYYY" as the week-based
// year and "DD" as day of the year, so they become "yyyy" and "dd". Moment's week year "gggg" is
// what maps to "YYYY". A run not in the table is quoted, so ICU prints it instead of reading it as
// a field.
QString dateFormatToken(const QString &run)
{
    static const QHash<QString, QString> table {
        { u"YYYYY"_s, u"yyyy"_s }, { u"YYYY"_s, u"yyyy"_s }, { u"YY"_s, u"yy"_s }, { u"Y"_s, u"y"_s },
        { u"MMMM"_s, u"MMMM"_s }, { u"MMM"_s, u"MMM"_s }, { u"MM"_s, u"MM"_s }, { u"M"_s, u"M"_s },
        { u"DDDD"_s, u"DDD"_s }, { u"DDD"_s, u"D"_s }, { u"DD"_s, u"dd"_s }, { u"D"_s, u"d"_s }, { u"Do"_s, u"d"_s },
        { u"dddd"_s, u"EEEE"_s }, { u"ddd"_s, u"EEE"_s }, { u"dd"_s, u"EE"_s }, { u"d"_s, u"e"_s },
        { u"WW"_s, u"ww"_s }, { u"ww"_s, u"ww"_s }, { u"W"_s, u"w"_s }, { u"w"_s, u"w"_s }, { u"HH"_s, u"HH"_s },
        { u"H"_s, u"H"_s }, { u"hh"_s, u"hh"_s }, { u"h"_s, u"h"_s }, { u"mm"_s, u"mm"_s }, { u"m"_s, u"m"_s },
        { u"ss"_s, u"ss"_s }, { u"s"_s, u"s"_s }, { u"A"_s, u"a"_s }, { u"a"_s, u"a"_s }, { u"Q"_s, u"Q"_s },
        { u"gggg"_s, u"YYYY"_s },
    };
    if (run.isEmpty())
        return {};
    if (const auto found = table.constFind(run); found != table.constEnd())
        return *found;
    return quotedLiteral(run);
}

// Walks the format once, sending bracketed text to quotedLiteral and runs of one repeated letter
// to dateFormatToken. "[Week] ww, YYYY" becomes "'Week' ww, yyyy".
QString dateFormat(const QString &momentFormat)
{
    QString result;
    const QString &format = momentFormat;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'[') {
            const qsizetype close = format.indexOf(u']', i + 1);
            // Without a closing bracket, the rest of the format, bracket included, is literal text
            // and the scan ends.
            if (close < 0) {
                result += quotedLiteral(format.mid(i));
                break;
            }
            const QString inside = format.mid(i + 1, close - i - 1);
            // Quoting an empty text would give two single quotes, which ICU prints as an
            // apostrophe, so "[]" must add nothing.
            if (!inside.isEmpty())
                result += quotedLiteral(inside);
            i = close + 1;
            continue;
        }
        // Characters outside the basic plane take two QChars, so they are examined and copied in
        // pairs; stepping by one would split them.
        if (c.isHighSurrogate() && i + 1 < format.size()) {
            const char32_t code = QChar::surrogateToUcs4(c, format.at(i + 1));
            if (QChar::isLetter(code)) {
                // A run of one astral letter.
                const QString letter = format.mid(i, 2);
                qsizetype end = i + 2;
                while (format.mid(end, 2) == letter)
                    end += 2;
                result += dateFormatToken(format.mid(i, end - i));
                i = end;
            } else {
                result += format.mid(i, 2);
                i += 2;
            }
            continue;
        }
        if (c.isLetter()) {
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) == c)
                ++end;
            result += dateFormatToken(format.mid(i, end - i));
            i = end;
            continue;
        }
        // A lone quote would open a literal section in the ICU pattern; two of them print one
        // apostrophe.
        if (c == u'\'')
            result += u"''"_s;
        else
            result += c;
        ++i;
    }
    return result;
}

NoteDestination saved()
{
    Settings &settings = Settings::shared();
    if (!settings.contains(SettingsKeys::obsidianNoteDestination))
        return automatic();
    return fromStorage(Settings::convert<QString>(settings.storedValue(SettingsKeys::obsidianNoteDestination.name)));
}

QList<NoteDestination> recent()
{
    const QStringList stored = Settings::convert<QStringList>(
        Settings::shared().storedValue(SettingsKeys::obsidianRecentNoteDestinations))
                                   .value_or(QStringList());
    QList<NoteDestination> destinations;
    for (const QString &text : stored) {
        const NoteDestination destination = fromStorage(text);
        // Also removes entries fromStorage could not read, because those come back as automatic or
        // daily.
        if (destination.kind != NoteDestination::Kind::automatic && destination.kind != NoteDestination::Kind::dailyNote)
            destinations.append(destination);
    }
    return destinations;
}

// Rewrites the whole list: with A, B, C, D, E stored, remembering C gives C, A, B, D, E, and
// remembering F gives F, A, B, C, D. Removing before prepending is what keeps the entry from
// appearing twice.
void remember(const NoteDestination &destination)
{
    if (destination.kind == NoteDestination::Kind::automatic || destination.kind == NoteDestination::Kind::dailyNote)
        return;
    QList<NoteDestination> list = recent();
    list.removeAll(destination);
    list.prepend(destination);
    QStringList stored;
    // first() requires a count no larger than the list, hence the min for lists shorter than 5.
    for (const NoteDestination &entry : list.first(std::min<qsizetype>(list.size(), 5)))
        stored.append(storageValue(entry));
    Settings::shared().setStoredValue(SettingsKeys::obsidianRecentNoteDestinations, stored);
}

} // namespace NoteDestinationLogic
