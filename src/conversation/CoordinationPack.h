// A turn that reaches across the user's work services: when the catalogs of two or more of Slack,
// GitHub, the notes vault and Linear go out together, their tools are kept through the tool budget
// and the model is told to use all of them.
#pragma once

#include "models/ClientToolBudget.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace CoordinationPack {

/// The work sources, in this order; "where things are said" (Slack, notes) and "where things are
/// tracked" (GitHub, Linear).
enum class Source { slack, github, notes, linear };

/// "slack", "github", "notes", "linear".
[[nodiscard]] QString rawValue(Source source);
/// The source of a raw value (exact); none for any other text.
[[nodiscard]] std::optional<Source> sourceFromRawValue(const QString &raw);
/// The sources of the catalog names "slack", "github", "vault" and "linear", in the given order;
/// other names give nothing.
[[nodiscard]] QList<Source> coordinationKinds(const QStringList &catalogNames);

/// @brief The catalogs to go on with and the sources found in them.
struct Outcome {
    QList<ClientToolBudget::Catalog> catalogs;
    /// In catalog order.
    QList<Source> sources;
    /// The coordinated catalogs were cut down to their essential tools.
    bool condensed = false;
};

/// With two or more sources among the catalogs: their priorities raised to at least 3 and, when
/// the set would not fit whole, each of their catalogs cut to its essential tools (all of them
/// when it has none). Fewer sources leave the catalogs unchanged.
[[nodiscard]] Outcome sources(const QList<ClientToolBudget::Catalog> &catalogs);
/// Whether the catalogs of priority above 1 fit whole under the current tool ceiling.
[[nodiscard]] bool fitsWhole(const QList<ClientToolBudget::Catalog> &catalogs);
/// The system prompt block of a cross-app turn; none for fewer than two sources.
[[nodiscard]] std::optional<QString> prompt(const QList<Source> &sources);

} // namespace CoordinationPack
