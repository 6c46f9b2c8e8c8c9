// The instructions added to the system prompt when the user asks where a project stands.
#pragma once

#include <QtCore/QString>

#include <optional>

/// Whether the request asks for a project's status ("any updates", "where are we on", ...).
[[nodiscard]] bool isProjectStatusQuestion(const QString &request);

/// The status-answer block for a turn with `sourceCount` coordination sources; none without any.
/// The "Landed" line is there only when `includeLanded` (the turn reads commits).
[[nodiscard]] std::optional<QString> projectStatusPromptSupplement(bool includeLanded, int sourceCount);
