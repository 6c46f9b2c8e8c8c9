// The conversation takeaway: when a finished conversation reached a decision the user stated, a
// background model writes it up as a short note with a verbatim quote as evidence, saved through
// the vault writer or handed to the organizer.
#pragma once

#include "knowledge/memory/MemoryRecordLogic.h"
#include "vault/notes/ObsidianWriter.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace TakeawayNote {

inline constexpr int linkTitleLimit = 6;
inline constexpr qsizetype titleLimit = 80;
inline constexpr qsizetype takeawayLimit = 600;

/// (role, text) pairs, oldest first.
using Messages = QList<std::pair<QString, QString>>;

[[nodiscard]] const QStringList &decisionPhrases();
/// At least 4 messages and 200 assistant characters; more than 9 messages, or a decision phrase.
[[nodiscard]] bool isCandidate(const Messages &messages);
/// Trimmed, non-empty, case-insensitively distinct, at most 6.
[[nodiscard]] QStringList linkTitles(const QStringList &titles);
[[nodiscard]] QString prompt(const QStringList &offeredTitles, const QString &transcript);
/// The JSON text of the sources: objects with "message" and "text".
[[nodiscard]] QString transcript(const QList<MemoryRecordLogic::Source> &sources);

/// A reply that passed every check.
struct Accepted {
    QString title;
    QString takeaway;
    QStringList links;
    MemoryRecordLogic::Evidence evidence;
    friend bool operator==(const Accepted &, const Accepted &) = default;
};
[[nodiscard]] std::optional<Accepted> accept(const QString &reply, const QList<MemoryRecordLogic::Source> &sources,
    const QStringList &offeredTitles, const QString &conversationID);
/// Backslashes doubled, then "[", "]", "*", "_", "`", "<", ">", "#" and "!" escaped.
[[nodiscard]] QString markdownEscaped(const QString &text);
/// The takeaway line and the evidence section.
[[nodiscard]] QString noteBody(const Accepted &accepted);

struct Input {
    Messages messages;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceDomain;
    QStringList detectedSecrets;
    QString conversationID;
};

struct Ports {
    ObsidianWriter::Services services;
    /// The background model's reply; none when no model is reachable.
    std::function<std::optional<QCoro::Task<QString>>(QString prompt)> ask;
    /// The organizer's filing, used while the workspace organizer is on.
    std::function<QCoro::Task<void>(Accepted, Input)> organize;
    /// The recently changed notes' paths, newest first.
    std::function<QCoro::Task<QStringList>(int limit)> recentPaths;
};
/// The on-device model or the cloud route, and the shared organizer hand-off.
[[nodiscard]] Ports applicationPorts();

/// Whether the conversation may leave a takeaway at all: no mail read, the setting on, a vault
/// connected, and a candidate conversation.
[[nodiscard]] bool shouldRun(const Input &input, bool readMail, const ObsidianWriter::Services &services);
/// Never fails towards the caller.
[[nodiscard]] QCoro::Task<void> saveIfConcluded(Ports ports, Input input);

} // namespace TakeawayNote
