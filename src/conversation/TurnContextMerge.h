// How a tool's reading joins a turn's context rows, and how each source is presented.
#pragma once

#include "conversation/TurnContext.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace TurnContextLogic {

/// The list with the reading merged in: a source read for the first time is appended as given;
/// one already listed gains the activities, items (by id) and corrections it lacks.
[[nodiscard]] QList<TurnContext> merge(TurnContext::Source source, const QStringList &activities,
    const QList<TurnContext::Item> &items, const QList<QuerySpelling::Replacement> &corrections,
    QList<TurnContext> contexts);

/// The row title ("Mail", "Obsidian", "To-dos", ...).
[[nodiscard]] QString title(TurnContext::Source source);
/// The logo image of the source, when it has one.
[[nodiscard]] std::optional<QString> logoAsset(TurnContext::Source source);
/// The symbol shown where there is no logo.
[[nodiscard]] QString systemImage(TurnContext::Source source);

} // namespace TurnContextLogic
