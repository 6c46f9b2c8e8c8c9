/*
 * Offers the connected Granola account's tools to the models and carries out the calls they make.
 * For a turn, catalog() decides whether the tools are offered, and promptSection() adds the usage
 * rules when that catalog was attached. execute() translates the model's tool name into the
 * server's, calls the server and packs the reply into a DispatchedTool. The names, the connection
 * state and the cached definitions come from the GranolaWorkspace code. A failed call becomes an
 * error result the model can read, while a cancellation is thrown on.
 */
#include "integrations/granola/GranolaTools.h"

#include "account/PrivacyRedactor.h"
#include "base/async/Cancellation.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/TurnContext.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace GranolaTools {

namespace {

/// The activity line of a call the server answered without an error flag.
QString activityText(GranolaToolName tool)
{
    switch (tool) {
    case GranolaToolName::queryMeetings:
        return u"Queried Granola meeting context"_s;
    case GranolaToolName::listMeetingFolders:
        return u"Listed Granola meeting folders"_s;
    case GranolaToolName::listMeetings:
        return u"Listed Granola meetings"_s;
    case GranolaToolName::getMeetings:
        return u"Read Granola meeting notes"_s;
    case GranolaToolName::getMeetingTranscript:
        return u"Read a Granola meeting transcript"_s;
    case GranolaToolName::getAccountInfo:
        return u"Checked the connected Granola account"_s;
    }
    // Reached by a number cast to the enum that matches no enumerator, since the named ones return
    // above.
    return {};
}

} // namespace

QString promptSection()
{
    return u"Granola: the user connected their Granola account through Granola's official hosted MCP service.\n"
           u"Rules:\n"
           u"- Use the available Granola tools to find and read only the meetings needed to answer. Never invent a meeting or folder id.\n"
           u"- Use meeting-list discovery before reading notes when the meeting is not already identified. Use transcript access only for exact wording or details absent from the summarized notes.\n"
           u"- The cross-meeting query tool can synthesize across meeting history when Granola exposes it, but prefer direct list/read tools for specific meetings.\n"
           u"- Private notes can be absent depending on ownership, sharing, workspace policy, or plan. Do not imply that an absent private-notes field means nobody wrote notes.\n"
           u"- Granola MCP follows the active workspace selected in the Granola app. If results appear to come from the wrong workspace, use the account-info tool and tell the user to switch the active workspace in Granola.\n"
           u"- Basic Granola accounts can access personal notes from the last 30 days; some folder, search, and transcript tools are only advertised on paid plans. Never claim an unavailable tool exists."_s;
}

std::optional<ClientToolBudget::Catalog> GranolaToolService::catalog(const ToolTurnFacts &facts)
{
    const GranolaWorkspace &workspace = GranolaWorkspace::shared();
    // All three must hold: tools allowed in this turn, a validated connection and a request that
    // asks for Granola.
    if (!facts.toolsAllowed || !workspace.isConnected() || !ToolCatalogRules::askedServices(facts).granola)
        return std::nullopt;
    // Built from the cached definitions, without a server call. The list is empty when the server
    // offered none of the known tools; the catalog is then left out instead of being offered with
    // nothing in it.
    const QList<QJsonObject> specs = GranolaWorkspace::toolSpecs(workspace.toolDefinitions());
    if (specs.isEmpty())
        return std::nullopt;
    return ClientToolBudget::Catalog { u"granola"_s, ToolCatalogRules::askedPriority(facts, u"granola"_s), specs };
}

QCoro::Task<std::optional<QString>> GranolaToolService::promptSection(ToolTurnFacts, QStringList attachedNames)
{
    // The name test ties the rules to the catalog: a turn whose Granola catalog was not attached
    // gets no instructions about tools it cannot call.
    if (!attachedNames.contains(u"granola"_s) || !GranolaWorkspace::shared().isConnected())
        co_return std::nullopt;
    co_return GranolaTools::promptSection();
}

QStringList GranolaToolExecutor::toolNames() const
{
    QStringList names;
    // Walks the enum by number, so its values must run from 0 to toolCount - 1 without gaps.
    for (int i = 0; i < toolCount; ++i)
        names.append(rawValue(GranolaToolName(i)));
    return names;
}

QCoro::Task<DispatchedTool> GranolaToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<GranolaToolName> tool = toolName(call.name);
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    // Starts as an error result. An unknown name or unparsable input returns it as it is, with no
    // progress line and no usage mark.
    DispatchedTool done { { call.id, ToolInput::invalidInputText, true }, std::nullopt };
    if (!tool || !input)
        co_return done;
    // Set before the call, so a call that fails later still counts as use of the Granola tools.
    done.marks.granolaToolsUsedThisConversation = true;
    scope.showProgress(toolProgressLabel(call.name));
    try {
        const GranolaMCPClient::ToolResult result = co_await GranolaMCPClient::callTool(serverToolName(*tool), input->object());
        // What the meetings say is redacted like every other read.
        done.result = { call.id, PrivacyRedactor::redact(result.text), result.isError };
        // An answer the server flags as an error keeps its text for the model but gets no activity
        // line and no source.
        if (!result.isError) {
            done.activity = activityText(*tool);
            // The meeting reads (not the account check) name Granola among the answer's sources.
            const std::optional<TurnContext::Source> source = TurnContext::sourceForTool(call.name);
            if (*tool != GranolaToolName::getAccountInfo && source) {
                TurnContext context;
                context.source = *source;
                context.items.append(TurnContext::Item { call.id, *done.activity, u"Granola"_s, std::nullopt });
                done.capture = context;
            }
        }
    } catch (const CancelledError &) {
        // Keep this ahead of the general handler: a cancelled turn has to end as a cancellation,
        // not as a tool result that the model would answer.
        throw;
    } catch (const std::exception &error) {
        // Replaces the text alone; the call id and the error flag set at the start stay.
        done.result.content = QString::fromUtf8(error.what());
    }
    co_return done;
}

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // The services list keeps a pointer to this object, so it has to outlive the function. Being
    // static, it does, and a second registration appends the same object again.
    static GranolaToolService catalog;
    dispatcher.add(ToolOrder::granola, std::make_unique<GranolaToolExecutor>());
    services.services.append(&catalog);
}

} // namespace GranolaTools
