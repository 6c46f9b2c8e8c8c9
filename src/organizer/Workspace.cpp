/*
 * Holds the rules by which workspaces accept, place and protect notes, along with their JSON form.
 * Rule matching and the app and domain lists ignore case and treat empty values specially, so that
 * a blank entry doesn't match everything. Folders are reduced to a form without outer slashes
 * before use, and an empty folder stands for the whole vault. Encoding and decoding mirror each
 * other key by key; a decoding error anywhere discards the entire list instead of returning part
 * of it.
 */
#include "organizer/Workspace.h"

#include "base/json/JsonCoding.h"
#include "base/text/TextHelpers.h"
#include "vault/VaultRecall.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Removes slashes at both ends only: "//a/b/" becomes "a/b", and "/" becomes empty, which the
// workspace methods read as the root of the vault.
QString trimmedOfSlashes(QString text)
{
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// Compares whole entries, not parts: "slack" matches "Slack" but not "Slack Beta".
bool containsIgnoringCase(const QStringList &list, const QString &name)
{
    return std::any_of(list.cbegin(), list.cend(),
        [&name](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

/// A vault path as compared: white space, then "/" trimmed, lower-cased.
QString comparableVaultPath(const QString &path)
{
    return trimmedOfSlashes(trimmedOfSpacesAndTabs(path)).toLower();
}

QJsonArray stringArray(const QStringList &list)
{
    QJsonArray array;
    for (const QString &entry : list)
        array.append(entry);
    return array;
}

// The keys must agree with those read in ruleFromJson. Field and match are stored by name, so
// reordering the enumerators doesn't change the meaning of saved rules.
QJsonObject ruleToJson(const RoutingRule &rule)
{
    return { { u"id"_s, JsonCoding::uuidText(rule.id) }, { u"field"_s, RoutingRule::fieldName(rule.field) },
        { u"match"_s, RoutingRule::matchName(rule.match) }, { u"value"_s, rule.value }, { u"weight"_s, rule.weight },
        { u"isVeto"_s, rule.isVeto } };
}

// Every key is required. An unknown field or match name throws JsonDecodeError, which makes decode
// reject the whole list, not just this rule.
RoutingRule ruleFromJson(const QJsonObject &object)
{
    RoutingRule rule;
    rule.id = JsonCoding::requireUuid(object, u"id"_s);
    const auto field = RoutingRule::fieldFromName(JsonCoding::requireString(object, u"field"_s));
    const auto match = RoutingRule::matchFromName(JsonCoding::requireString(object, u"match"_s));
    if (!field)
        throw JsonDecodeError(u"field"_s);
    if (!match)
        throw JsonDecodeError(u"match"_s);
    rule.field = *field;
    rule.match = *match;
    rule.value = JsonCoding::requireString(object, u"value"_s);
    rule.weight = JsonCoding::requireDouble(object, u"weight"_s);
    rule.isVeto = JsonCoding::requireBool(object, u"isVeto"_s);
    return rule;
}

// Creates an ordinary scoring rule, never a veto, with a new id on each call.
RoutingRule seededRule(RoutingRule::Field field, RoutingRule::Match match, const QString &value, double weight)
{
    return RoutingRule { QUuid::createUuid(), field, match, value, weight, false };
}

} // namespace

// The rule's value is trimmed and both sides are lower-cased, but the candidate is not trimmed. A
// value of " Slack " with equals matches "slack" and doesn't match "slack ".
bool RoutingRule::matches(const QString &candidate) const
{
    const QString needle = value.trimmed().toLower();
    // A blank value must match nothing; without this check, contains and prefix would accept every
    // candidate.
    if (needle.isEmpty())
        return false;
    const QString haystack = candidate.toLower();
    switch (match) {
    case Match::contains:
        return haystack.contains(needle);
    case Match::equals:
        return haystack == needle;
    case Match::prefix:
        return haystack.startsWith(needle);
    }
    // Reached only if match holds a number outside the enumeration.
    return false;
}

// For display only: a rule on the app with equals and the value Slack reads App is "Slack". The
// value is shown as entered, not trimmed or lower-cased.
QString RoutingRule::summary() const
{
    return fieldLabel(field) + u' ' + matchLabel(match) + u" \""_s + value + u'"';
}

// These are the spellings written to JSON and read back by fieldFromName. Changing one makes rules
// saved under the old spelling undecodable.
QString RoutingRule::fieldName(Field field)
{
    switch (field) {
    case Field::text:
        return u"text"_s;
    case Field::app:
        return u"app"_s;
    case Field::domain:
        return u"domain"_s;
    case Field::category:
        return u"category"_s;
    case Field::tag:
        return u"tag"_s;
    case Field::memoryKey:
        return u"memoryKey"_s;
    }
    return {};
}

// Stored spellings as well, with the same constraint; the wording for the user is in matchLabel.
QString RoutingRule::matchName(Match match)
{
    switch (match) {
    case Match::contains:
        return u"contains"_s;
    case Match::equals:
        return u"equals"_s;
    case Match::prefix:
        return u"prefix"_s;
    }
    return {};
}

// Searches through fieldName instead of keeping a second table, so the two can't drift apart. A
// new enumerator has to be added to this list, or rules that use it could be saved but not loaded.
// The comparison is case-sensitive.
std::optional<RoutingRule::Field> RoutingRule::fieldFromName(const QString &name)
{
    for (Field field : { Field::text, Field::app, Field::domain, Field::category, Field::tag, Field::memoryKey }) {
        if (fieldName(field) == name)
            return field;
    }
    return std::nullopt;
}

// Works like fieldFromName, including the need to extend the list for a new enumerator.
std::optional<RoutingRule::Match> RoutingRule::matchFromName(const QString &name)
{
    for (Match match : { Match::contains, Match::equals, Match::prefix }) {
        if (matchName(match) == name)
            return match;
    }
    return std::nullopt;
}

// Wording for summary, kept apart from the stored names so that it can change freely; memoryKey,
// for instance, reads "Linked memory".
QString RoutingRule::fieldLabel(Field field)
{
    switch (field) {
    case Field::text:
        return u"Text"_s;
    case Field::app:
        return u"App"_s;
    case Field::domain:
        return u"Domain"_s;
    case Field::category:
        return u"Category"_s;
    case Field::tag:
        return u"Tag"_s;
    case Field::memoryKey:
        return u"Linked memory"_s;
    }
    return {};
}

QString RoutingRule::matchLabel(Match match)
{
    switch (match) {
    case Match::contains:
        return u"contains"_s;
    case Match::equals:
        return u"is"_s;
    case Match::prefix:
        return u"starts with"_s;
    }
    return {};
}

// A missing or empty app name is never blocked, even if the list holds an empty entry.
bool WorkspacePrivacy::blocksApp(const std::optional<QString> &app) const
{
    return app && !app->isEmpty() && containsIgnoringCase(blockedApps, *app);
}

// An entry covers the domain itself and its subdomains: "b.c" blocks "b.c" and "a.b.c" but not
// "ab.c", because the suffix is tested with its leading dot. An unknown domain is not blocked.
bool WorkspacePrivacy::blocksDomain(const std::optional<QString> &domain) const
{
    if (!domain || domain->isEmpty())
        return false;
    const QString lowered = domain->toLower();
    for (const QString &entry : blockedDomains) {
        const QString blocked = entry.toLower();
        // An empty entry would turn into the suffix "." and block any domain written with a
        // trailing dot.
        if (blocked.isEmpty())
            continue;
        if (lowered == blocked || lowered.endsWith(u'.' + blocked))
            return true;
    }
    return false;
}

// An app that isn't known passes only if there is no allow list, since it can't be shown to be on
// one. This looks at the workspace's own lists, not at those in privacy.
bool Workspace::allowsApp(const std::optional<QString> &app) const
{
    if (!app || app->isEmpty())
        return allowedApps.isEmpty();
    // Tested before the allow list, so an app on both lists is refused.
    if (containsIgnoringCase(blockedApps, *app))
        return false;
    return allowedApps.isEmpty() || containsIgnoringCase(allowedApps, *app);
}

// White space goes first, then the slashes, so " /Work/ " becomes "Work". Letter case is kept,
// because the result is also used as a real folder name.
QString Workspace::normalizedFolder() const
{
    return trimmedOfSlashes(trimmedOfSpacesAndTabs(folder));
}

// Tells whether a note lies in this workspace's folder or below it. Without a folder the workspace
// spans the vault and contains every path. Case matters in this comparison.
bool Workspace::containsNotePath(const QString &notePath) const
{
    const QString own = normalizedFolder();
    if (own.isEmpty())
        return true;
    const QString path = trimmedOfSlashes(notePath);
    // The added slash keeps "Work" from claiming "Workshop/a.md", while "Work/a.md" still matches.
    return path == own || path.startsWith(own + u'/');
}

// Appends the category's subfolder only if the workspace sorts by category. With no folder of its
// own, the subfolder stands alone, so the result never starts with a slash.
QString Workspace::destinationFolder(MemoryCategory category) const
{
    const QString own = normalizedFolder();
    if (!organization.foldersByCategory)
        return own;
    const QString sub = MemoryCategories::folderName(category);
    return own.isEmpty() ? sub : own + u'/' + sub;
}

QJsonObject Workspace::toJson() const
{
    QJsonArray ruleArray;
    for (const RoutingRule &rule : rules)
        ruleArray.append(ruleToJson(rule));
    QJsonArray review;
    for (MemoryCategory category : organization.alwaysReviewCategories)
        review.append(MemoryCategories::rawName(category));
    const QJsonObject organizationObject { { u"foldersByCategory"_s, organization.foldersByCategory },
        { u"autoFileThreshold"_s, organization.autoFileThreshold }, { u"alwaysReviewCategories"_s, review },
        { u"defaultTags"_s, stringArray(organization.defaultTags) },
        { u"mergeIntoExistingEntities"_s, organization.mergeIntoExistingEntities } };
    const QJsonObject privacyObject { { u"allowsRemoteProcessing"_s, privacy.allowsRemoteProcessing },
        { u"blockedApps"_s, stringArray(privacy.blockedApps) },
        { u"blockedDomains"_s, stringArray(privacy.blockedDomains) },
        { u"requireApprovalForSensitive"_s, privacy.requireApprovalForSensitive } };
    QJsonObject object { { u"id"_s, JsonCoding::uuidText(id) }, { u"name"_s, name }, { u"folder"_s, folder },
        { u"rules"_s, ruleArray }, { u"allowedApps"_s, stringArray(allowedApps) },
        { u"blockedApps"_s, stringArray(blockedApps) }, { u"organization"_s, organizationObject },
        { u"privacy"_s, privacyObject }, { u"isDefault"_s, isDefault }, { u"sortIndex"_s, sortIndex } };
    // Left out entirely when unset, and fromJson reads a missing key as unset, so the distinction
    // survives saving and loading.
    if (vaultPath)
        object.insert(u"vaultPath"_s, *vaultPath);
    return object;
}

// Builds a workspace from its stored form and throws JsonDecodeError on the first value it can't
// accept. vaultPath is the one key that may be missing.
Workspace Workspace::fromJson(const QJsonObject &object)
{
    Workspace workspace;
    workspace.id = JsonCoding::requireUuid(object, u"id"_s);
    workspace.name = JsonCoding::requireString(object, u"name"_s);
    workspace.folder = JsonCoding::requireString(object, u"folder"_s);
    // A string is taken over, a missing or null value leaves the path unset, and any other type is
    // an error rather than being treated as unset.
    const QJsonValue path = object.value(u"vaultPath"_s);
    if (path.isString())
        workspace.vaultPath = path.toString();
    else if (!path.isUndefined() && !path.isNull())
        throw JsonDecodeError(u"vaultPath"_s);
    for (const QJsonValue &value : JsonCoding::requireArray(object, u"rules"_s)) {
        if (!value.isObject())
            throw JsonDecodeError(u"rules"_s);
        workspace.rules.append(ruleFromJson(value.toObject()));
    }
    workspace.allowedApps = JsonCoding::requireStrings(object, u"allowedApps"_s);
    workspace.blockedApps = JsonCoding::requireStrings(object, u"blockedApps"_s);
    const QJsonObject organization = JsonCoding::requireObject(object, u"organization"_s);
    workspace.organization.foldersByCategory = JsonCoding::requireBool(organization, u"foldersByCategory"_s);
    workspace.organization.autoFileThreshold = JsonCoding::requireDouble(organization, u"autoFileThreshold"_s);
    // Cleared first so that only the stored categories remain, whatever a new Workspace starts
    // with; an empty stored list therefore stays empty.
    workspace.organization.alwaysReviewCategories.clear();
    for (const QString &name : JsonCoding::requireStrings(organization, u"alwaysReviewCategories"_s)) {
        const auto category = MemoryCategories::fromRawName(name);
        if (!category)
            throw JsonDecodeError(u"alwaysReviewCategories"_s);
        workspace.organization.alwaysReviewCategories.append(*category);
    }
    workspace.organization.defaultTags = JsonCoding::requireStrings(organization, u"defaultTags"_s);
    workspace.organization.mergeIntoExistingEntities
        = JsonCoding::requireBool(organization, u"mergeIntoExistingEntities"_s);
    const QJsonObject privacy = JsonCoding::requireObject(object, u"privacy"_s);
    workspace.privacy.allowsRemoteProcessing = JsonCoding::requireBool(privacy, u"allowsRemoteProcessing"_s);
    workspace.privacy.blockedApps = JsonCoding::requireStrings(privacy, u"blockedApps"_s);
    workspace.privacy.blockedDomains = JsonCoding::requireStrings(privacy, u"blockedDomains"_s);
    workspace.privacy.requireApprovalForSensitive
        = JsonCoding::requireBool(privacy, u"requireApprovalForSensitive"_s);
    workspace.isDefault = JsonCoding::requireBool(object, u"isDefault"_s);
    workspace.sortIndex = JsonCoding::requireInt(object, u"sortIndex"_s);
    return workspace;
}

// Collects the folders that must be kept out of recall for the given vault: those of each
// workspace that doesn't allow remote processing.
RecallExclusion Workspace::recallExclusion(const QList<Workspace> &workspaces, const std::optional<QString> &vaultPath)
{
    RecallExclusion exclusion;
    const std::optional<QString> vault = vaultPath ? std::optional(comparableVaultPath(*vaultPath)) : std::nullopt;
    for (const Workspace &workspace : workspaces) {
        if (workspace.privacy.allowsRemoteProcessing)
            continue;
        // A workspace tied to a vault counts only for that vault, and for none if vaultPath is not
        // given; a workspace without a vault path counts in every case. Both paths are normalised
        // first, so "/Notes/A/" and "/notes/a" are the same vault.
        if (workspace.vaultPath && (!vault || comparableVaultPath(*workspace.vaultPath) != *vault))
            continue;
        const QString folder = workspace.normalizedFolder().toLower();
        // A private workspace without a folder spans the vault, so a flag is set instead of adding
        // an empty folder entry. Folders are stored in lower case and without repeats: "Work" and
        // "/work/" give the single entry "work".
        if (folder.isEmpty())
            exclusion.coversWholeVault = true;
        else if (!exclusion.folders.contains(folder))
            exclusion.folders.append(folder);
    }
    return exclusion;
}

// Sets only the id, name and position and leaves the rest at the type's defaults; the id is new on
// each call.
Workspace Workspace::blank(const QString &name, int sortIndex)
{
    Workspace workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    workspace.sortIndex = sortIndex;
    return workspace;
}

// Ties the workspace to the given vault and sets no folder, so unless the type has a default one
// it covers the whole vault.
Workspace Workspace::forNewVault(const QString &name, const QString &vaultPath)
{
    Workspace workspace = blank(name, 0);
    workspace.vaultPath = vaultPath;
    return workspace;
}

// Builds the starter workspaces, with sortIndex 0 to 4 in the order they are returned. Ids are
// created on each call, so two calls give sets that don't match by id. Personal is marked as the
// default and has no rules.
QList<Workspace> Workspace::firstRunSet()
{
    using F = RoutingRule::Field;
    using M = RoutingRule::Match;
    Workspace personal = blank(u"Personal"_s, 0);
    personal.folder = u"Personal"_s;
    personal.isDefault = true;
    Workspace work = blank(u"Work"_s, 1);
    work.folder = u"Work"_s;
    work.rules = { seededRule(F::app, M::equals, u"Slack"_s, 1.2), seededRule(F::app, M::equals, u"Linear"_s, 1.2),
        seededRule(F::category, M::equals, u"meeting"_s, 0.6) };
    Workspace jobs = blank(u"Job Search"_s, 2);
    jobs.folder = u"Job Search"_s;
    // Turned off for this workspace, so recallExclusion on this set includes the folder "job
    // search".
    jobs.privacy.allowsRemoteProcessing = false;
    jobs.rules = { seededRule(F::text, M::contains, u"interview"_s, 1.4),
        seededRule(F::text, M::contains, u"recruiter"_s, 1.4),
        seededRule(F::text, M::contains, u"offer letter"_s, 1.4) };
    Workspace learning = blank(u"Learning"_s, 3);
    learning.folder = u"Learning"_s;
    // The browser as the context engine names it.
    learning.rules = { seededRule(F::category, M::equals, u"reference"_s, 0.8),
        seededRule(F::app, M::equals, u"Firefox"_s, 0.4) };
    Workspace projects = blank(u"Projects"_s, 4);
    projects.folder = u"Projects"_s;
    projects.rules = { seededRule(F::category, M::equals, u"project"_s, 1.0),
        seededRule(F::category, M::equals, u"decision"_s, 0.5) };
    return { personal, work, jobs, learning, projects };
}

// Sorts by sortIndex and, for equal positions, by name with case taken into account. Two
// workspaces equal in both are neither before the other, as a sorting function requires.
bool Workspace::precedes(const Workspace &a, const Workspace &b)
{
    if (a.sortIndex != b.sortIndex)
        return a.sortIndex < b.sortIndex;
    // Code-point order: UTF-16 order differs only beyond the basic plane, where it still ranks
    // surrogate pairs after every other unit; compare as UCS-4 to be exact.
    return a.name.toUcs4() < b.name.toUcs4();
}

namespace WorkspaceCoding {

// Keeps the order of the list as given; nothing is sorted by sortIndex here.
QByteArray encode(const QList<Workspace> &workspaces)
{
    QJsonArray array;
    for (const Workspace &workspace : workspaces)
        array.append(workspace.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// All or nothing: a syntax error, a top level that isn't an array, or one bad workspace gives
// nullopt. An empty array is valid and gives an empty list, so callers can tell "no workspaces"
// from "unreadable".
std::optional<QList<Workspace>> decode(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Workspace> workspaces;
    try {
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                return std::nullopt;
            workspaces.append(Workspace::fromJson(value.toObject()));
        }
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    return workspaces;
}

// The bytes of one workspace on its own, without the surrounding array that decode expects. The
// fixed key order and compact form mean that equal workspaces give equal bytes.
QByteArray payload(const Workspace &workspace)
{
    // Qt's objects keep their members sorted by key.
    return QJsonDocument(workspace.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace WorkspaceCoding
