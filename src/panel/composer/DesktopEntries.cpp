/*
 * Reads desktop entry files into the few values the application index keeps, and launches them.
 * read() first tries readPlain(), which walks the bytes line by line, gathers the raw values it
 * needs, and only then applies the checks that decide whether the entry is shown. A nullopt from
 * it means "undecided" and sends the file to readThroughGLib(); an empty Reading is a final "not
 * shown" and does not fall back. Program lookups are shared between reads only through the
 * caller's ProgramLookups, while the list of current desktops is kept for the life of the process.
 */
#include "panel/composer/DesktopEntries.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QVarLengthArray>

#include <gio/gdesktopappinfo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace DesktopEntries {

namespace {

struct GObjectFree {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct KeyFileFree {
    void operator()(GKeyFile *file) const { g_key_file_unref(file); }
};

// Takes ownership of a string GLib allocated: copies it and frees it. Null gives a null QString,
// and g_free() accepts null.
QString takeString(gchar *text)
{
    QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// --- The plain reader -----------------------------------------------------------------------------
// GLib builds a whole key file and a desktop application info of every entry, and formats an error
// message for each locale an entry has no Name for. The index needs a handful of keys: this reads
// them straight from the bytes, by the key file's rules, and leaves anything unusual to GLib.

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool isLocaleChar(char c)
{
    return isKeyChar(c) || c == '_' || c == '.' || c == '@';
}

/// ASCII letters, digits and "-", then an optional "[locale]": a subset of what the key file takes.
/// Sets `locale` to what is between the brackets.
bool isPlainKey(QByteArrayView key, QByteArrayView &base, QByteArrayView &locale)
{
    qsizetype i = 0;
    while (i < key.size() && isKeyChar(key[i]))
        ++i;
    if (i == 0)
        return false;
    base = key.first(i);
    locale = {};
    if (i == key.size())
        return true;
    // The bracket part needs at least three bytes, so "[]" is refused. For "Name[de]", i is 4 and
    // the locale is the 2 bytes from index 5.
    if (key[i] != '[' || key.back() != ']' || key.size() - i < 3)
        return false;
    locale = key.sliced(i + 1, key.size() - i - 2);
    for (const char c : locale) {
        if (!isLocaleChar(c))
            return false;
    }
    return true;
}

bool isPlainGroupName(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        // Bytes outside ASCII are refused whether char is signed (negative, so below 0x20) or
        // unsigned (above 0x7e).
        if (c < 0x20 || c > 0x7e || c == '[' || c == ']')
            return false;
    }
    return true;
}

/// A value unescaped as the key file does (\s \n \t \r \\, and \; in a list); `pieces` set for a list.
/// None for an escape the key file rejects.
std::optional<QByteArray> unescaped(QByteArrayView raw, QList<QByteArray> *pieces = nullptr)
{
    // A single value without a backslash needs no decoding; a list must still go through the loop
    // to be split.
    if (!pieces && !raw.contains('\\'))
        return raw.toByteArray();
    QByteArray out;
    out.reserve(raw.size());
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            // A backslash as the last byte has nothing to escape.
            if (++i == raw.size())
                return std::nullopt;
            switch (raw[i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            case ';':
                if (!pieces)
                    return std::nullopt;
                out += ';';
                break;
            default:
                return std::nullopt;
            }
        } else if (pieces && c == ';') {
            // `out` keeps the separators, so a piece is what was added since pieceStart. For
            // "GNOME;KDE;" the first ";" appends "GNOME" and moves pieceStart to 6, the second
            // appends "KDE" and moves it to 10. An escaped "\;" takes the branch above and stays
            // inside its piece.
            pieces->append(out.sliced(pieceStart));
            out += ';';
            pieceStart = out.size();
        } else {
            out += c;
        }
    }
    // A list that ends in ";" has pieceStart at the end and gains no empty piece; one without it
    // still gets its last item here.
    if (pieces && pieceStart < out.size())
        pieces->append(out.sliced(pieceStart));
    return out;
}

/// The key file's booleans: "true" or "1" (trailing blanks ignored); anything else reads as false.
bool isTrue(QByteArrayView raw)
{
    while (!raw.isEmpty() && isAsciiSpace(raw.back()))
        raw.chop(1);
    return raw == "true" || raw == "1";
}

/// XDG_CURRENT_DESKTOP split at ":", read once as GLib does.
const QList<QByteArray> &currentDesktops()
{
    static const QList<QByteArray> desktops = [] {
        const char *value = g_getenv("XDG_CURRENT_DESKTOP");
        // Unset or empty gives no desktops, so neither list in readPlain() can match and its
        // default decides.
        return value && *value ? QByteArray(value).split(':') : QList<QByteArray>();
    }();
    return desktops;
}

// Searches PATH for a program. With a cache, both answers are remembered, so a missing program is
// not searched for again either; without one, each call searches.
bool programFound(const QByteArray &program, ProgramLookups *programs)
{
    if (programs) {
        const auto known = programs->constFind(program);
        if (known != programs->cend())
            return *known;
    }
    gchar *found = g_find_program_in_path(program.constData());
    const bool result = found != nullptr;
    g_free(found);
    if (programs)
        programs->insert(program, result);
    return result;
}

/// The first word of a command line as g_shell_parse_argv() splits it; none where it fails.
std::optional<QByteArray> firstWord(const QByteArray &command)
{
    // Without quotes, backslashes, comments or line breaks the words are what blanks separate.
    static constexpr QByteArrayView special = "'\"\\#\n\r";
    if (std::none_of(command.cbegin(), command.cend(), [](char c) { return special.contains(c); })) {
        qsizetype start = 0;
        while (start < command.size() && (command[start] == ' ' || command[start] == '\t'))
            ++start;
        // Nothing but blanks names no program, which g_shell_parse_argv() reports as an error too.
        if (start == command.size())
            return std::nullopt;
        qsizetype end = start;
        while (end < command.size() && command[end] != ' ' && command[end] != '\t')
            ++end;
        return command.sliced(start, end - start);
    }
    gint argc = 0;
    gchar **argv = nullptr;
    if (!g_shell_parse_argv(command.constData(), &argc, &argv, nullptr))
        return std::nullopt;
    // A successful parse yields at least one word, because GLib treats an empty command line as an
    // error; argv[0] is therefore there to read.
    QByteArray word(argv[0]);
    g_strfreev(argv);
    return word;
}

// Indexes into both fieldNames and the `fields` array of readPlain(). A new key needs its place in
// both lists, in the same order, with fieldCount kept last as the array size.
enum Field { typeKey, tryExecKey, execKey, nameKey, noDisplayKey, hiddenKey, onlyShowInKey, notShowInKey, iconKey,
    wmClassKey, fieldCount };

constexpr std::array<QByteArrayView, fieldCount> fieldNames { "Type", "TryExec", "Exec", "Name", "NoDisplay", "Hidden",
    "OnlyShowIn", "NotShowIn", "Icon", "StartupWMClass" };

/// Reads the entry from its bytes; none for whatever the reader leaves to GLib.
std::optional<Reading> readPlain(const QByteArray &data, ProgramLookups *programs)
{
    if (data.contains('\0') || !g_utf8_validate(data.constData(), data.size(), nullptr))
        return std::nullopt;
    // GLib orders these from most to least preferred and ends them with a null pointer, so a lower
    // index is a better match.
    const char *const *languages = g_get_language_names();
    qsizetype languageCount = 0;
    while (languages[languageCount])
        ++languageCount;

    // Raw, still escaped views into `data`: they are valid only while it lives, and are decoded
    // after the whole file has been scanned.
    std::array<std::optional<QByteArrayView>, fieldCount> fields;
    // The best translated Name so far: its place in the language list, and its value.
    qsizetype nameRank = languageCount;
    QByteArrayView translatedName;
    QVarLengthArray<QByteArrayView, 4> groups;
    QVarLengthArray<QByteArrayView, 8> nameLocales;
    bool firstIsDesktop = false;
    bool inDesktop = false;

    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        QByteArrayView line(data.constData() + pos, end - pos);
        // When the last line has no newline, this goes one past the size and ends the loop.
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Only a carriage return that ends the line is taken as part of the line break.
        if (line.contains('\r'))
            return std::nullopt;
        qsizetype start = 0;
        while (start < line.size() && isAsciiSpace(line[start]))
            ++start;
        line = line.sliced(start);
        if (line.isEmpty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            if (close < 0)
                return std::nullopt;
            for (qsizetype i = close + 1; i < line.size(); ++i) {
                if (line[i] != ' ' && line[i] != '\t')
                    return std::nullopt;
            }
            // For "[Desktop Entry]", close is 14 and the name is the 13 bytes from index 1.
            const QByteArrayView name = line.sliced(1, close - 1);
            if (!isPlainGroupName(name) || groups.contains(name))
                return std::nullopt;
            inDesktop = name == "Desktop Entry";
            // The first group alone decides whether this is a desktop entry, so the test must come
            // before the append.
            if (groups.isEmpty())
                firstIsDesktop = inDesktop;
            groups.append(name);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (groups.isEmpty() || equals < 0)
            return std::nullopt;
        QByteArrayView key = line.first(equals);
        while (!key.isEmpty() && isAsciiSpace(key.back()))
            key.chop(1);
        QByteArrayView value = line.sliced(equals + 1);
        while (!value.isEmpty() && isAsciiSpace(value.front()))
            value = value.sliced(1);
        QByteArrayView base;
        QByteArrayView locale;
        // Keys are checked in every group before the others are skipped, so an unusual line
        // anywhere in the file still sends it to GLib.
        if (!isPlainKey(key, base, locale) || base == "Encoding")
            return std::nullopt;
        if (!inDesktop)
            continue;
        if (!locale.isEmpty()) {
            // Translations of other keys, such as "Icon[de]", are skipped, which leaves the
            // untranslated value in use.
            if (base != "Name")
                continue;
            if (nameLocales.contains(locale))
                return std::nullopt;
            nameLocales.append(locale);
            // Only places better than the present one are tried, so the order in the file does not
            // matter. With the languages de_DE, de, C, "Name[de]" sets nameRank to 1 and a later
            // "Name[de_DE]" lowers it to 0; in the reverse order it stays 0.
            for (qsizetype i = 0; i < nameRank; ++i) {
                if (locale == QByteArrayView(languages[i])) {
                    nameRank = i;
                    translatedName = value;
                    break;
                }
            }
            continue;
        }
        for (int f = 0; f < fieldCount; ++f) {
            if (base == fieldNames[size_t(f)]) {
                // A set optional marks the key as seen even when its value is empty, so a repeat
                // is noticed either way.
                if (fields[size_t(f)])
                    return std::nullopt;
                fields[size_t(f)] = value;
                break;
            }
        }
    }
    // An empty file, or one of comments only, gets here; GLib says whether it counts as malformed.
    if (groups.isEmpty())
        return std::nullopt;
    if (!firstIsDesktop)
        return Reading {};
    const auto field = [&fields](Field f) { return fields[size_t(f)]; };
    const Reading none;

    if (!field(typeKey))
        return none;
    const std::optional<QByteArray> type = unescaped(*field(typeKey));
    if (!type)
        return std::nullopt;
    if (*type != "Application")
        return none;
    if (field(tryExecKey)) {
        const std::optional<QByteArray> tryExec = unescaped(*field(tryExecKey));
        if (!tryExec)
            return std::nullopt;
        // An empty TryExec counts as absent.
        if (!tryExec->isEmpty() && !programFound(*tryExec, programs))
            return none;
    }
    if (field(execKey)) {
        const std::optional<QByteArray> exec = unescaped(*field(execKey));
        if (!exec)
            return std::nullopt;
        // A missing or empty Exec does not hide the entry, but a command line that cannot be
        // split, or a program that is not found, does.
        if (!exec->isEmpty()) {
            const std::optional<QByteArray> program = firstWord(*exec);
            if (!program || !programFound(*program, programs))
                return none;
        }
    }
    // GLib names an entry without a Name with a translated placeholder: left to it.
    const std::optional<QByteArrayView> rawName
        = nameRank < languageCount ? std::optional<QByteArrayView>(translatedName) : field(nameKey);
    if (!rawName)
        return std::nullopt;
    const std::optional<QByteArray> name = unescaped(*rawName);
    if (!name)
        return std::nullopt;
    // Tested after the Name, so an entry without a usable one goes to GLib even when it is hidden.
    if ((field(hiddenKey) && isTrue(*field(hiddenKey))) || (field(noDisplayKey) && isTrue(*field(noDisplayKey))))
        return none;

    // Shown on this desktop: the first current desktop either list names decides; else only an
    // entry without OnlyShowIn is shown.
    std::optional<QList<QByteArray>> onlyShowIn;
    std::optional<QList<QByteArray>> notShowIn;
    // emplace() makes the list present even for an empty value, so an empty OnlyShowIn still hides
    // the entry on every desktop.
    if (field(onlyShowInKey) && !unescaped(*field(onlyShowInKey), &onlyShowIn.emplace()))
        return std::nullopt;
    if (field(notShowInKey) && !unescaped(*field(notShowInKey), &notShowIn.emplace()))
        return std::nullopt;
    std::optional<bool> shown;
    // With the desktops "ubuntu" and "GNOME" and OnlyShowIn "GNOME;", the first matches nothing
    // and the second shows the entry. With only NotShowIn "KDE;", neither matches, `shown` stays
    // unset and the entry is shown. A desktop named in both lists counts as shown, since
    // OnlyShowIn is tested first.
    for (const QByteArray &desktop : currentDesktops()) {
        if (onlyShowIn && onlyShowIn->contains(desktop)) {
            shown = true;
            break;
        }
        if (notShowIn && notShowIn->contains(desktop)) {
            shown = false;
            break;
        }
    }
    if (!shown.value_or(!onlyShowIn))
        return none;

    Entry entry;
    entry.name = QString::fromUtf8(*name);
    for (const auto &[key, target] : { std::pair { iconKey, &entry.icon }, std::pair { wmClassKey, &entry.startupWMClass } }) {
        if (!field(key))
            continue;
        const std::optional<QByteArray> value = unescaped(*field(key));
        if (!value)
            return std::nullopt;
        *target = QString::fromUtf8(*value);
    }
    Reading reading;
    reading.entry = entry;
    return reading;
}

} // namespace

Reading read(const QString &path, ProgramLookups *programs)
{
    QFile file(path);
    // A file that cannot be opened goes to GLib as well, whose own failure to load it sets
    // `malformed`.
    if (!file.open(QIODevice::ReadOnly))
        return readThroughGLib(path);
    if (std::optional<Reading> reading = readPlain(file.readAll(), programs))
        return *std::move(reading);
    return readThroughGLib(path);
}

// Only a failed load counts as malformed, and that includes a missing file. A key file that loads
// but is no application to show gives an empty Reading.
Reading readThroughGLib(const QString &path)
{
    Reading reading;
    const QByteArray local = QFile::encodeName(path);
    std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), local.constData(), G_KEY_FILE_NONE, nullptr)) {
        reading.malformed = true;
        return reading;
    }
    std::unique_ptr<GDesktopAppInfo, GObjectFree> info(g_desktop_app_info_new_from_keyfile(keys.get()));
    // `info` is null when GLib does not accept the entry, for instance when its program is not
    // found. g_app_info_should_show() covers NoDisplay and the two desktop lists.
    if (!info || g_desktop_app_info_get_is_hidden(info.get()) || !g_app_info_should_show(G_APP_INFO(info.get())))
        return reading;
    Entry entry;
    const char *name = g_app_info_get_name(G_APP_INFO(info.get()));
    entry.name = name ? QString::fromUtf8(name) : QString();
    // This getter returns a new string that must be freed; the name and window class belong to
    // `info` and are only copied.
    entry.icon = takeString(g_desktop_app_info_get_string(info.get(), "Icon"));
    const char *wmClass = g_desktop_app_info_get_startup_wm_class(info.get());
    entry.startupWMClass = wmClass ? QString::fromUtf8(wmClass) : QString();
    reading.entry = entry;
    return reading;
}

// Reads the entry afresh from its path, so it can fail for a file that was removed or changed
// after it was indexed.
std::optional<QString> launch(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    std::unique_ptr<GDesktopAppInfo, GObjectFree> info(g_desktop_app_info_new_from_filename(local.constData()));
    if (!info)
        return QStringLiteral("The application's entry can no longer be read.");
    GError *error = nullptr;
    if (g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error))
        return std::nullopt;
    // The message belongs to `error`, so it is copied before the error is freed.
    QString sentence = error ? QString::fromUtf8(error->message) : QStringLiteral("The application did not start.");
    if (error)
        g_error_free(error);
    return sentence;
}

} // namespace DesktopEntries
