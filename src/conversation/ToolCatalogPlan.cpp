/*
 * Turns the facts of one turn into the tools to send and the prompt text that goes with them.
 * Catalogs are collected in service order, pass through the task filter and the coordination step,
 * and are then fitted to the budget. The list of attached names is final only after that, so
 * sections and notes are gathered last, by asking the same services again with that list in hand.
 * The plan is filled step by step along the way, and toolsText renders its specs afterwards.
 */
#include "conversation/ToolCatalogPlan.h"

#include "conversation/CoordinationPack.h"

#include "models/ProjectStatusPrompt.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcClientTools, "tamsorvell.pravel.ClientTools")

std::optional<QString> ToolCatalogPlan::toolsText() const
{
    if (!specs)
        return std::nullopt;
    QJsonArray array;
    for (const QJsonObject &spec : *specs)
        array.append(spec);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Both parameters are taken by value so that they live in the coroutine across each co_await. The
// services are held as pointers, so the objects behind them must outlive the task.
QCoro::Task<ToolCatalogPlan> planToolCatalogs(ToolTurnFacts facts, TurnToolServices services)
{
    ToolCatalogPlan plan;
    QList<ClientToolBudget::Catalog> built;
    // Runs parallel to built: owners[i] supplied built[i]. Append to both or to neither, because
    // the section loop finds a service's catalog through its index here.
    QList<TurnToolService *> owners;
    if (facts.toolsAllowed) {
        for (TurnToolService *service : services.services) {
            auto catalog = service->catalog(facts);
            // An empty catalog counts as not built, so it is left out of builtCount and its
            // service later gets builtHere as false.
            if (!catalog || catalog->specs.isEmpty())
                continue;
            built.append(*catalog);
            owners.append(service);
        }
    }
    plan.builtCount = int(built.size());

    const QStringList oversized = ClientToolBudget::oversizedCatalogs(built);
    if (!oversized.isEmpty())
        qCCritical(lcClientTools,
            "Tool catalog(s) %s exceed ClientToolBudget.maxSpecs (%d) and can never be sent. Split them by area.",
            qUtf8Printable(oversized.join(u", "_s)), ClientToolBudget::maxSpecs());

    // Only the task matters here: this TurnPlan exists to run filterCatalogs on the built
    // catalogs.
    const TurnPlan kind = [&] {
        TurnPlan p(QString(), false, false);
        p.task = facts.task;
        return p;
    }();
    // A turn across several work services keeps their tools through the budget.
    const CoordinationPack::Outcome coordination = CoordinationPack::sources(kind.filterCatalogs(built));
    if (coordination.sources.size() > 1) {
        QStringList names;
        for (const CoordinationPack::Source source : coordination.sources)
            names.append(CoordinationPack::rawValue(source));
        qCDebug(lcClientTools, "Coordination pack engaged for %s%s.", qUtf8Printable(names.join(u'+')),
            coordination.condensed ? " (condensed)" : "");
    }
    const QList<ClientToolBudget::Catalog> &offered = coordination.catalogs;
    const auto [specs, dropped] = ClientToolBudget::fit(offered);
    plan.dropped = dropped;
    QList<ToolAttribution::Catalog> considered;
    for (const auto &catalog : offered) {
        considered.append({ catalog.name, catalog.priority });
        if (!dropped.contains(catalog.name))
            plan.attached.append(catalog.name);
    }
    // The block names the services whose catalogs are actually sent.
    const QList<CoordinationPack::Source> keptSources = CoordinationPack::coordinationKinds(plan.attached);
    if (const auto block = CoordinationPack::prompt(keptSources))
        plan.systemSections.append(*block);
    if (!dropped.isEmpty())
        qCInfo(lcClientTools, "Tool budget dropped %s — %d catalogs offered, %lld specs sent.",
            qUtf8Printable(dropped.join(u", "_s)), plan.builtCount, static_cast<long long>(specs.size()));
    if (!specs.isEmpty()) {
        // Set together with offeredToolNames. With no specs the optional stays unset, so toolsText
        // gives none instead of "[]".
        plan.specs = specs;
        for (const QJsonObject &spec : specs)
            plan.offeredToolNames.insert(spec.value(u"name"_s).toString());
    }
    if (isProjectStatusQuestion(facts.query))
        plan.noteParts.append(projectStatusPromptSupplement(
            keptSources.contains(CoordinationPack::Source::github), int(keptSources.size())));
    const ToolAttribution attribution = ToolAttribution::fromBudget(considered, dropped, coordination.condensed);
    if (!attribution.attached.isEmpty() || !attribution.dropped.isEmpty())
        plan.attribution = attribution;

    for (TurnToolService *service : services.services) {
        // The index is -1 for a service that built nothing; builtHere is tested first so that
        // built.at never receives it.
        const qsizetype index = owners.indexOf(service);
        const bool builtHere = index >= 0;
        const bool attached = builtHere && plan.attached.contains(built.at(index).name);
        if (attached) {
            auto section = service->promptSection(facts, plan.attached);
            plan.systemSections.append(co_await section);
        } else {
            auto note = service->unavailableNote(facts, builtHere);
            plan.noteParts.append(co_await note);
        }
    }
    // Asks attached and unattached services alike, in a second pass, so that standing sections
    // follow all the tool sections.
    for (TurnToolService *service : services.services) {
        auto standing = service->standingSection(facts, plan.attached);
        if (std::optional<QString> section = co_await standing)
            plan.systemSections.append(std::move(section));
    }
    co_return plan;
}
