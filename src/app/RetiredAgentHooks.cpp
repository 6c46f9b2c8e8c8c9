/*
 * Strips the bridge's hook commands from two agent settings files, deletes its scripts and state
 * files, and records that this was done. The work narrows step by step: stripAgentHooks() handles
 * a file, cleanedHookSettings() its "hooks" object, cleanedHookGroups() one event's groups, and
 * isBridgeEntry() a single command. Data of an unexpected shape is passed through unchanged at
 * each of these levels. removeRetiredAgentHooks() drops the old preferences on the caller's thread
 * and leaves the file work to a pool thread, so the Settings object must outlive the returned
 * future.
 */
#include "app/RetiredAgentHooks.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAgentCleanup, "tamsorvell.pravel.agent-cleanup")

namespace RetiredAgentHooks {

namespace {

const QStringList eventNames { u"SessionStart"_s, u"Stop"_s, u"SessionEnd"_s, u"PermissionRequest"_s };

// An empty array passes too, since all_of is true for no elements. An event with no groups, or a
// group with no entries, is therefore treated as cleanable and dropped by the callers.
bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); });
}

// Matches a marker anywhere in the command, so the script's folder, its arguments and the "-codex"
// variant make no difference: "sh /x/quorvel-agent-event-codex.sh" counts because it contains
// "quorvel-agent-event".
bool isBridgeEntry(const QJsonObject &entry)
{
    const QJsonValue command = entry.value("command"_L1);
    if (!command.isString())
        return false;
    const QString text = command.toString();
    return std::any_of(std::begin(markers), std::end(markers),
        [&text](const char *marker) { return text.contains(QLatin1StringView(marker)); });
}

// Removes a file, or a folder with its contents; a symbolic link is removed itself, never followed.
void removeItem(const QString &path)
{
    // isDir() follows links, so without the isSymLink() test a link to a folder would have its
    // target's contents deleted.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void runCleanup(Settings &settings, const QString &homeFolder, const QString &supportFolder)
{
    stripAgentHooks(homeFolder, u".claude/settings.json"_s, false);
    stripAgentHooks(homeFolder, u".codex/hooks.json"_s, true);
    removeAgentBridgeFiles(supportFolder);
    // Set after the file work, so a run that is cut off earlier starts again at the next launch.
    settings.setValue(SettingsKeys::agentHooksRemoved, true);
    settings.sync();
}

} // namespace

// Filters the entries inside each group. A group with one bridge command and one of the user's
// keeps the latter along with its other keys; a group holding nothing but bridge commands
// disappears.
QJsonArray cleanedHookGroups(const QJsonArray &groups)
{
    QJsonArray result;
    for (const QJsonValue &value : groups) {
        QJsonObject group = value.toObject();
        // Groups of an unknown shape are copied as they are, because the file belongs to another
        // program.
        if (group.isEmpty() || !isArrayOfObjects(group.value("hooks"_L1))) {
            result.append(value);
            continue;
        }
        QJsonArray kept;
        for (const QJsonValue &entry : group.value("hooks"_L1).toArray()) {
            if (!isBridgeEntry(entry.toObject()))
                kept.append(entry);
        }
        if (kept.isEmpty())
            continue;
        group.insert("hooks"_L1, kept);
        result.append(group);
    }
    return result;
}

// Visits just the events in eventNames and leaves other keys alone. Emptiness moves upwards: an
// event without groups is removed, and a "hooks" object without events is removed with it, so a
// file that held nothing else ends as an empty object.
QJsonObject cleanedHookSettings(QJsonObject settings)
{
    if (settings.isEmpty() || !settings.value("hooks"_L1).isObject())
        return settings;
    QJsonObject hooks = settings.value("hooks"_L1).toObject();
    for (const QString &name : eventNames) {
        if (!hooks.contains(name) || !isArrayOfObjects(hooks.value(name)))
            continue;
        const QJsonArray cleaned = cleanedHookGroups(hooks.value(name).toArray());
        if (cleaned.isEmpty())
            hooks.remove(name);
        else
            hooks.insert(name, cleaned);
    }
    if (hooks.isEmpty())
        settings.remove("hooks"_L1);
    else
        settings.insert("hooks"_L1, hooks);
    return settings;
}

void stripAgentHooks(const QString &homeFolder, const QString &relativePath, bool deleteWhenEmpty)
{
    if (homeFolder.isEmpty())
        return;
    const QString path = QDir(homeFolder).filePath(relativePath);
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    // Leaves before parsing, since empty input would count as a parse error and log a warning.
    if (bytes.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcAgentCleanup).noquote() << name << "isn't readable JSON; leaving it alone.";
        return;
    }
    const QJsonObject original = document.object();
    const QJsonObject cleaned = cleanedHookSettings(original);
    // Both sides are serialized the same way before comparing, so the file's own spacing and key
    // order never count as a change. When there is a change, the whole file is written in this
    // indented form.
    const QByteArray cleanedText = QJsonDocument(cleaned).toJson(QJsonDocument::Indented);
    if (cleanedText == QJsonDocument(original).toJson(QJsonDocument::Indented))
        return;
    // Reached after a real change, so a file that was already {} is not deleted.
    if (deleteWhenEmpty && cleaned.isEmpty()) {
        QFile::remove(path);
        qCDebug(lcAgentCleanup).noquote() << "Removed" << name + u"; no hooks left in it."_s;
        return;
    }
    // Written beside the file and renamed over it, so the settings are never half-written.
    QSaveFile staged(path);
    // Without a successful commit() the QSaveFile discards its temporary file and the old settings
    // stay in place.
    if (!staged.open(QIODevice::WriteOnly) || staged.write(cleanedText) != cleanedText.size() || !staged.commit()) {
        qCWarning(lcAgentCleanup).noquote() << "Couldn't stage an update to" << name + u"."_s;
        return;
    }
    qCDebug(lcAgentCleanup).noquote() << "Removed Quorvel hooks from" << name + u"."_s;
}

void removeAgentBridgeFiles(const QString &supportFolder)
{
    if (supportFolder.isEmpty())
        return; // never relative to the working folder
    const QDir support(supportFolder);
    const QDir hooks(support.filePath(u"hooks"_s));
    // Two markers with two suffixes each give four script names to try.
    for (const char *marker : markers) {
        QFile::remove(hooks.filePath(QLatin1StringView(marker) + u".sh"_s));
        QFile::remove(hooks.filePath(QLatin1StringView(marker) + u"-codex.sh"_s));
    }
    // Hidden and system entries are listed as well, so a folder with any other file in it is kept,
    // as is one that is a symbolic link.
    if (hooks.exists() && !QFileInfo(hooks.path()).isSymLink()
        && hooks.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        support.rmdir(u"hooks"_s);
    for (const QString &item : { u"agent-events"_s, u"agent-sessions.json"_s, u"bridge-state.json"_s,
             u"agent-permissions"_s, u"orchestrator"_s })
        removeItem(support.filePath(item));
}

QFuture<void> removeRetiredAgentHooks(Settings &settings, QString homeFolder, QString supportFolder)
{
    if (settings.value(SettingsKeys::agentHooksRemoved))
        return QtFuture::makeReadyFuture();
    settings.remove(u"agentHooksInstalled"_s);
    settings.remove(u"agentBridgeEnabled"_s);
    Settings *target = &settings;
    // The closure owns its copies of the paths but holds Settings by raw pointer.
    return QtConcurrent::run([target, home = std::move(homeFolder), support = std::move(supportFolder)] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        runCleanup(*target, home, support);
    });
}

QFuture<void> removeRetiredAgentHooks(Settings &settings)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location stays empty instead of becoming "/Quorvel" at the root;
    // removeAgentBridgeFiles() then does nothing.
    return removeRetiredAgentHooks(settings, QDir::homePath(), data.isEmpty() ? QString() : data + u"/Quorvel"_s);
}

} // namespace RetiredAgentHooks
