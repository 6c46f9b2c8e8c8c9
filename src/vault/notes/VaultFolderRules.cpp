/*
 * Judges whether a vault folder may be removed and works out where a new vault would go, without
 * changing anything on disk. audit() turns a folder name and the files found in it into a verdict,
 * which refusalText() words when it is a refusal. On the other side, plan() turns a name and a
 * location into either a plan or a refusal, and createdText() words the result once the vault
 * exists.
 */
#include "vault/notes/VaultFolderRules.h"

#include "vault/notes/NoteDestinationLogic.h"

#include "base/text/Graphemes.h"
#include "organizer/MemoryCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace VaultFolderAudit {

namespace {

// Unlike QString::trimmed(), this leaves line breaks and other white space in place.
QString trimSpacesTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [&text](qsizetype i) { return text.at(i) == u' ' || text.at(i) == u'\t'; };
    while (start < end && blank(start))
        ++start;
    while (end > start && blank(end - 1))
        --end;
    return text.mid(start, end - start);
}

// For refusals decided by the folder name alone, before the entries are looked at, so the result
// lists no paths.
Result refused(QString folder, Refusal::Kind kind)
{
    return { std::move(folder), Verdict { Verdict::Kind::refused, 0, Refusal { kind, {}, 0 } }, {} };
}

} // namespace

// The name is checked first, then the contents. Order decides the reason given: "/" is cleaned to
// nothing and reported as the vault root, while "/Notes" is reported as an unsafe path.
Result audit(const QString &folder, const QList<Entry> &entries)
{
    const QString trimmed = trimSpacesTabs(folder);
    QString cleaned = trimmed;
    while (cleaned.startsWith(u'/'))
        cleaned.remove(0, 1);
    while (cleaned.endsWith(u'/'))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        return refused(cleaned, Refusal::Kind::vaultRoot);
    // Tests the text from before the slashes were removed, since the cleaned name no longer shows
    // that the path was absolute.
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~'))
        return refused(cleaned, Refusal::Kind::unsafePath);
    const QStringList components = cleaned.split(u'/', Qt::SkipEmptyParts);
    // Only a whole ".." component counts, so "a..b" passes. This must come before the
    // hidden-folder check, which would also match "..", but with the wrong reason.
    if (components.isEmpty() || components.contains(u".."_s))
        return refused(cleaned, Refusal::Kind::unsafePath);
    if (std::any_of(components.cbegin(), components.cend(), [](const QString &c) { return c.startsWith(u'.'); }))
        return refused(cleaned, Refusal::Kind::hiddenFolder);
    QStringList visible;
    QStringList foreign;
    for (const Entry &entry : entries) {
        // Files whose own name starts with a dot are left out of the verdict, so a folder holding
        // just ".DS_Store" counts as empty.
        if (entry.path.section(u'/', -1).startsWith(u'.'))
            continue;
        visible.append(entry.path);
        // Anything that isn't a note marked with this exact source is foreign, including a note
        // with no source, and one foreign file is enough to refuse the folder.
        if (!(entry.isNote && entry.source == u"quorvel"_s))
            foreign.append(entry.path);
    }
    if (visible.isEmpty())
        return { cleaned, Verdict { Verdict::Kind::empty, 0, std::nullopt }, {} };
    std::sort(visible.begin(), visible.end());
    std::sort(foreign.begin(), foreign.end());
    if (!foreign.isEmpty()) {
        // Lists the first five paths in sorted order but counts them all: with 8 foreign files,
        // refusalText() shows 5 and adds "and 3 more".
        Refusal refusal { Refusal::Kind::userContent, foreign.first(std::min<qsizetype>(foreign.size(), listedPaths)),
            int(foreign.size()) };
        return { cleaned, Verdict { Verdict::Kind::refused, 0, refusal }, visible };
    }
    return { cleaned, Verdict { Verdict::Kind::quorvelOnly, int(visible.size()), std::nullopt }, visible };
}

QString refusalText(const Refusal &refusal, const QString &folder)
{
    const QString quoted = u'"' + folder + u'"';
    switch (refusal.kind) {
    case Refusal::Kind::vaultRoot:
        return u"That resolves to the vault root. Quorvel won't delete the whole vault."_s;
    case Refusal::Kind::unsafePath:
        return quoted + u" isn't a path inside the vault."_s;
    case Refusal::Kind::hiddenFolder:
        return quoted + u" is Obsidian's own configuration or history, not notes. Quorvel won't touch it."_s;
    case Refusal::Kind::userContent: {
        QString text = quoted
            + u" holds writing that isn't Quorvel's, so it won't be deleted. Quorvel only removes a folder that is "
              u"empty or that contains nothing but notes it wrote itself:\n"_s;
        QStringList lines;
        for (const QString &path : refusal.paths)
            lines.append(u"- "_s + path);
        text += lines.join(u'\n');
        if (refusal.total > refusal.paths.size())
            text += u"\n- …and "_s + QString::number(refusal.total - refusal.paths.size()) + u" more"_s;
        return text;
    }
    }
    return {};
}

// No value means permanent deletion, not an unknown setting. Missing settings, broken JSON and
// unrecognized options therefore all give the system Trash, and just the explicit option "none"
// gives no value.
std::optional<TrashRoute> trashSetting(const std::optional<QByteArray> &appSettings)
{
    if (!appSettings)
        return TrashRoute::systemTrash;
    const QJsonDocument document = QJsonDocument::fromJson(*appSettings);
    if (!document.isObject())
        return TrashRoute::systemTrash;
    const QJsonValue value = document.object().value(u"trashOption"_s);
    if (!value.isString())
        return TrashRoute::systemTrash;
    const QString option = trimSpacesTabs(value.toString()).toLower();
    if (option == u"local"_s)
        return TrashRoute::vaultTrash;
    if (option == u"none"_s)
        return std::nullopt;
    return TrashRoute::systemTrash;
}

QString trashTimestamp(const QDateTime &moment, const QTimeZone &zone)
{
    return NoteDestinationLogic::formatDate(moment, u"yyyy-MM-dd HHmmss"_s, zone);
}

} // namespace VaultFolderAudit

namespace VaultScaffold {

namespace {

// Stripping dots as well as spaces and hyphens keeps a vault folder from starting with a dot and
// so being hidden.
QString trimNameEnds(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto strip = [&text](qsizetype i) { return QStringView(u" -.").contains(text.at(i)); };
    while (start < end && strip(start))
        ++start;
    while (end > start && strip(end - 1))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString Refusal::text() const
{
    switch (kind) {
    case Kind::nameIsAPath:
        return u"A vault name can't contain \"/\" — it's one folder, not a path. Pass just the name."_s;
    case Kind::unusableName:
        return u"That name doesn't leave anything usable as a folder name."_s;
    case Kind::alreadyExists:
        return path + u" already exists. Pick a different name, or connect that folder if it's already a vault."_s;
    }
    return {};
}

QStringList categoryFolders()
{
    QStringList folders = MemoryCategories::folderNames();
    folders.sort();
    return folders;
}

// Characters unfit for file names become hyphens first, so that the later steps can collapse and
// trim them: "a::b?" becomes "a--b-", then "a-b-", then "a-b".
QString folderName(const QString &trimmedName)
{
    static const QRegularExpression newlines(u"[\\n\\r\\x{2028}\\x{2029}]+"_s);
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression hyphens(u"-{2,}"_s);
    static const QString replaced = u"/\\:*?\"<>|"_s;
    QString name = trimmedName;
    name.replace(newlines, u" "_s);
    for (QChar &c : name) {
        if (replaced.contains(c))
            c = u'-';
    }
    name.replace(spaces, u" "_s);
    name.replace(hyphens, u"-"_s);
    name = trimNameEnds(name);
    // Cut by user-perceived characters: a cut inside a surrogate pair would leave half an emoji,
    // which no file name can hold.
    name = Graphemes::prefix(name, nameLimit);
    // Trimmed again because the cut may have left a space, hyphen or dot at the end.
    return trimNameEnds(name);
}

std::variant<Plan, Refusal> plan(const QString &name, const VaultLocation &location,
    const std::optional<QString> &connectedVault, const QString &documents)
{
    // The Documents folder is the default, and it also serves a request for a place beside the
    // connected vault when none is connected.
    QString parent = documents;
    if (location.kind == VaultLocation::Kind::chosen)
        parent = location.path;
    else if (location.kind == VaultLocation::Kind::besideConnectedVault && connectedVault)
        parent = QFileInfo(QDir::cleanPath(*connectedVault)).path();
    const QString trimmed = name.trimmed();
    // Checked on the raw name, because folderName() would quietly turn "a/b" into "a-b" instead of
    // refusing it.
    if (trimmed.contains(u'/') || trimmed.contains(u'\\'))
        return Refusal { Refusal::Kind::nameIsAPath, {} };
    const QString folder = folderName(trimmed);
    if (folder.isEmpty())
        return Refusal { Refusal::Kind::unusableName, {} };
    const QString path = QDir::cleanPath(parent + u'/' + folder);
    // exists() follows links and is false for a broken one, so the link test is needed to notice
    // that the name is taken.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return Refusal { Refusal::Kind::alreadyExists, path };
    // The new vault becomes the connected one only when there was none before, so an existing
    // connection is kept.
    return Plan { folder, path, location, categoryFolders(), !connectedVault.has_value() };
}

QString displayPath(const Plan &plan, const QString &home)
{
    // The slash keeps "/home/user2/Notes" from being shortened when the home folder is
    // "/home/user".
    if (!home.isEmpty() && plan.path.startsWith(home + u'/'))
        return u'~' + plan.path.mid(home.size());
    return plan.path;
}

QString createdText(const Plan &plan, const std::optional<QString> &workspaceName, bool organizerOn,
    const QString &home)
{
    QStringList sentences { u"Created a vault at "_s + displayPath(plan, home) + u'.' };
    if (!plan.categoryFolders.isEmpty())
        sentences.append(u"Category folders: "_s + plan.categoryFolders.join(u", "_s) + u'.');
    if (plan.becomesConnectedVault)
        sentences.append(u"It is now the connected vault, so search and recall read from it."_s);
    // The warning about the organizer depends on a workspace having been added; without one, no
    // filing is promised and none needs correcting.
    if (workspaceName) {
        sentences.append(u"Added a \""_s + *workspaceName
            + u"\" workspace that files into it, so notes routed there land in the matching category folder."_s);
        if (!organizerOn)
            sentences.append(
                u"IMPORTANT: organized memory is switched off, so nothing will be filed there automatically yet. Tell the user to turn it on in Settings ▸ Obsidian ▸ Workspaces — do not imply filing is already happening."_s);
    }
    sentences.append(u"Tell the user where it is and what is in it."_s);
    return sentences.join(u' ');
}

} // namespace VaultScaffold
