// The tool catalogs of one turn fitted to the tool budget, with the prompt parts that go with them.
#pragma once

#include "conversation/TurnToolServices.h"

#include "models/ToolAttribution.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>

/// "tamsorvell.pravel.ClientTools": tool budget and coordination.
Q_DECLARE_LOGGING_CATEGORY(lcClientTools)

/// @brief What the catalogs of a turn came to.
struct ToolCatalogPlan {
    /// Every catalog built, in offer order (before the compose filter and the budget).
    int builtCount = 0;
    /// Names of the catalogs sent, in order.
    QStringList attached;
    /// Names of the catalogs the budget dropped, in drop order.
    QStringList dropped;
    /// The specifications to send; none when nothing is sent.
    std::optional<QList<QJsonObject>> specs;
    /// The names of the tools sent: a call to any other tool is refused.
    QSet<QString> offeredToolNames;
    /// The record shown under the answer; none when nothing was attached or dropped.
    std::optional<ToolAttribution> attribution;
    /// Sections for the system context (the cross-app block first, when the catalogs sent reach
    /// across two or more work services) and notes for the user message, in order.
    QList<std::optional<QString>> systemSections;
    QList<std::optional<QString>> noteParts;

    /// The specifications as compact JSON with sorted keys; none without tools.
    [[nodiscard]] std::optional<QString> toolsText() const;
};

/// Builds the catalogs of the turn from the services, keeps the tools of a cross-app turn through
/// the budget, fits them to it and gathers the sections of the attached services and the notes of
/// the others. A service whose catalog the budget dropped gets no section: the model cannot call
/// its tools.
QCoro::Task<ToolCatalogPlan> planToolCatalogs(ToolTurnFacts facts, TurnToolServices services);
