// The one-line description of a local checkout written by the on-device model: the evidence it is made from,
// the prompt, and the reading of the model's answer with strict fallbacks.
#pragma once

#include "integrations/git/LocalRepoLogic.h"
#include "integrations/git/RepoBrowserState.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace LocalRepoDigestLogic {

inline constexpr int kReadmeBudget = 500;
inline constexpr int kMaxTopLevelNames = 24;
inline constexpr int kSummaryLimit = 72;

struct Evidence {
    QString folderName;
    std::optional<QString> slug;
    QStringList topLevelNames;
    std::optional<QString> readmeExcerpt;
    friend bool operator==(const Evidence &, const Evidence &) = default;
};

using Digest = RepoDigest;

/// The README names tried, in order.
[[nodiscard]] const QStringList &readmeNames();

std::optional<QString> readmeExcerpt(const QString &readme, int budget);
QString prompt(const Evidence &evidence);
std::optional<Digest> parseReply(const QString &reply);
QString cleanField(const QString &field);
bool isNonAnswer(const QString &text);
std::optional<QString> validSummary(const QString &field);
std::optional<QString> validStack(const QString &field);

/// Gathers the evidence from the checkout's folder.
Evidence evidence(const LocalRepoLogic::LocalRepo &repo);
/// "<folder name>@<seconds of the first README's modification time, else 0>".
QString fingerprint(const LocalRepoLogic::LocalRepo &repo);

} // namespace LocalRepoDigestLogic
