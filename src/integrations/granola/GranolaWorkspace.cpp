/*
 * Keeps the Granola connection state in memory and in storage, and turns the cached server tools
 * into specifications for the models. The validated flag goes to the settings and the tool
 * definitions to the connection records; update() and disconnect() change both along with their
 * in-memory copies, then emit changed(). disconnect() also removes the credential from the
 * keychain, and refreshAtLaunch() feeds a fresh server list into update(). toolSpecs() joins the
 * definitions with the name table, which also translates names for tool calls.
 */
#include "integrations/granola/GranolaWorkspace.h"

#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/screen/ServiceMentions.h"
#include "integrations/ConnectionRecords.h"
#include "integrations/granola/GranolaTokenStore.h"

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct GranolaToolRow {
    const char16_t *model;
    const char16_t *server;
};

// The row position is the enum value: GranolaToolName::listMeetings is 2 and picks the third row.
// Reordering the enum or the table alone would send calls to the wrong server tool. An index past
// the end makes at() throw.
constexpr std::array<GranolaToolRow, GranolaTools::toolCount> granolaToolRows { {
    { u"granola_query_meetings", u"query_granola_meetings" },
    { u"granola_list_meeting_folders", u"list_meeting_folders" },
    { u"granola_list_meetings", u"list_meetings" },
    { u"granola_get_meetings", u"get_meetings" },
    { u"granola_get_meeting_transcript", u"get_meeting_transcript" },
    { u"granola_get_account_info", u"get_account_info" },
} };

} // namespace

namespace GranolaTools {

QString rawValue(GranolaToolName tool)
{
    return QString::fromUtf16(granolaToolRows.at(std::size_t(tool)).model);
}

QString serverToolName(GranolaToolName tool)
{
    return QString::fromUtf16(granolaToolRows.at(std::size_t(tool)).server);
}

std::optional<GranolaToolName> toolName(const QString &raw)
{
    // Compares the text with the model name of each enum value in turn. "granola_get_meetings"
    // matches at 3, while the server's own "get_meetings" matches nothing.
    for (int i = 0; i < toolCount; ++i) {
        if (raw == rawValue(GranolaToolName(i)))
            return GranolaToolName(i);
    }
    return std::nullopt;
}

bool isMeetingTool(const QString &serverName)
{
    for (int i = 0; i < toolCount; ++i) {
        if (serverName == serverToolName(GranolaToolName(i)))
            return true;
    }
    return false;
}

} // namespace GranolaTools

GranolaWorkspace::GranolaWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Comes before the definitions are read below, because they are taken from these records.
    records().moveFromSettings();
    m_validated = this->settings().value(SettingsKeys::granolaOAuthValidated);
    m_definitions = storedToolDefinitions();
    // The definitions come once the keyring opens their file.
    connect(&records(), &ConnectionRecords::reloaded, this, [this] {
        // Replaces the list read during construction, which is empty if the records could not be
        // read then. The validated flag is left alone, as it comes from the settings.
        m_definitions = storedToolDefinitions();
        Q_EMIT changed();
    });
}

GranolaWorkspace &GranolaWorkspace::shared()
{
    // Allocated once and not deleted, so its destructor does not run at exit while other static
    // objects are being torn down.
    static GranolaWorkspace *workspace = new GranolaWorkspace();
    return *workspace;
}

Settings &GranolaWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

ConnectionRecords &GranolaWorkspace::records() const
{
    return ConnectionRecords::of(settings());
}

QList<GranolaMCPClient::ToolDefinition> GranolaWorkspace::storedToolDefinitions() const
{
    const std::optional<QByteArray> stored = records().value(SettingsKeys::granolaMCPToolDefinitions);
    if (!stored)
        return {};
    return GranolaMCPClient::decodeDefinitions(*stored).value_or(QList<GranolaMCPClient::ToolDefinition>());
}

void GranolaWorkspace::update(bool validated, const QList<GranolaMCPClient::ToolDefinition> &tools)
{
    // Both members change before changed() goes out, so a slot that reads them sees the new state.
    m_validated = validated;
    m_definitions = tools;
    settings().setValue(SettingsKeys::granolaOAuthValidated, validated);
    records().set({ { SettingsKeys::granolaMCPToolDefinitions, GranolaMCPClient::encodeDefinitions(tools) } });
    Q_EMIT changed();
}

void GranolaWorkspace::disconnect()
{
    m_validated = false;
    m_definitions.clear();
    settings().remove(SettingsKeys::granolaOAuthValidated);
    records().set({ { SettingsKeys::granolaMCPToolDefinitions, std::nullopt } });
    // Needed along with the deletion: a renewal still under way would otherwise save its record
    // and bring the removed credential back.
    GranolaTokenStore::shared().invalidate();
    KeychainStore::deleteItem(QString(KeychainStore::granolaAccountItem));
    Q_EMIT changed();
}

QCoro::Task<void> GranolaWorkspace::refreshAtLaunch()
{
    if (!m_validated)
        co_return;
    // The object may be destroyed while the server call is awaited. This pointer then becomes
    // null, where "this" would dangle.
    QPointer<GranolaWorkspace> self(this);
    QList<GranolaMCPClient::ToolDefinition> listed;
    try {
        listed = co_await GranolaMCPClient::validate();
    } catch (const std::exception &) {
        // Logged by the client; the connection and its cached tools stay as they were.
        co_return;
    }
    // m_validated is tested again because disconnect() may have run during the wait; without the
    // test, update(true, ...) would revive a connection the user had removed.
    if (!self || listed.isEmpty() || !m_validated)
        co_return;
    update(true, listed);
}

QList<QJsonObject> GranolaWorkspace::toolSpecs(const QList<GranolaMCPClient::ToolDefinition> &definitions)
{
    QHash<QString, GranolaMCPClient::ToolDefinition> byName;
    // The first of two with one name wins.
    for (const GranolaMCPClient::ToolDefinition &definition : definitions) {
        if (!byName.contains(definition.name))
            byName.insert(definition.name, definition);
    }
    QList<QJsonObject> specs;
    // The order follows the enum, not the server: definitions listing get_meetings before
    // list_meetings come out with list_meetings first. Server tools outside the table are left
    // out.
    for (int i = 0; i < GranolaTools::toolCount; ++i) {
        if (const std::optional<QJsonObject> spec = toolSpec(GranolaToolName(i), byName))
            specs.append(*spec);
    }
    return specs;
}

std::optional<QJsonObject> GranolaWorkspace::toolSpec(
    GranolaToolName tool, const QHash<QString, GranolaMCPClient::ToolDefinition> &definitions)
{
    const QString server = GranolaTools::serverToolName(tool);
    const auto found = definitions.constFind(server);
    if (found == definitions.constEnd())
        return std::nullopt;
    // Invalid JSON or an array fails the isObject() test below, and the tool is then offered with
    // an object schema that has no properties.
    const QJsonDocument schema = QJsonDocument::fromJson(found->inputSchemaJSON);
    return QJsonObject {
        { u"name"_s, GranolaTools::rawValue(tool) },
        { u"description"_s,
            found->description.value_or(u"Use the connected Granola account's "_s + server + u" meeting tool."_s) },
        { u"input_schema"_s,
            schema.isObject() ? schema.object()
                              : QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() } } },
    };
}

bool GranolaWorkspace::mentionsMeetings(const QString &text)
{
    return GranolaToolLogic::mentionsMeetings(text);
}
