// One row of the conversation in the panel, and the picture of an image answer.
#pragma once

#include "conversation/StoredTurnDisplay.h"
#include "conversation/TurnContext.h"
#include "conversation/VaultCitation.h"

#include "models/ToolAttribution.h"
#include "models/WebSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

struct StoredMessage;

/// @brief The picture an image request produced. Two images are the same image when their ids are.
struct GeneratedImage {
    QUuid id = QUuid::createUuid();
    QByteArray pngData;
    /// The request the picture was made for.
    QString prompt;

    friend bool operator==(const GeneratedImage &a, const GeneratedImage &b) { return a.id == b.id; }
};

/// @brief One turn in the panel: the user's request as shown, or the answer with what it read.
/// Turns are told apart by their id; they are never compared as a whole.
struct ConversationTurn {
    enum class Role { user, assistant };

    QUuid id = QUuid::createUuid();
    Role role = Role::user;
    /// The request as submitted, or the answer in Markdown.
    QString content;
    /// Display name of the answering model; none for user turns.
    std::optional<QString> modelName;
    QList<WebSource> sources;
    std::optional<GeneratedImage> generatedImage;
    QStringList toolActivities;
    QList<TurnContext> contexts;
    std::optional<ToolAttribution> toolAttribution;
    /// Vault notes cited under the answer.
    QList<VaultCitation> vaultNotes;
    /// Notes the vault recall found but skipped, when it skipped.
    std::optional<int> vaultSkippedCount;
    /// Notes withheld from the turn, when any.
    std::optional<int> vaultWithheldCount;
    /// From the start of the turn to its first text.
    std::optional<double> thinkingSeconds;
    /// From the first text to the end of the answer.
    std::optional<double> answerSeconds;
    /// Why the answer failed, shown under whatever text arrived; never sent to the model.
    std::optional<QString> error;
    /// The failure was the provider's key (missing or refused): Settings is where to mend it.
    bool errorAsksForKey = false;
    /// The names of the files sent with a user turn, in the order attached (shown with it, not stored).
    QStringList attachmentNames;

    /// A user turn: only id, role and content.
    [[nodiscard]] static ConversationTurn user(QString content)
    {
        ConversationTurn turn;
        turn.content = std::move(content);
        return turn;
    }

    /// What redraws this answer after it is stored, its error included (the picture is not kept).
    [[nodiscard]] StoredTurnDisplay storedDisplay() const;
    /// An assistant turn from its stored form: a fresh id, fresh source ids, no picture.
    [[nodiscard]] static ConversationTurn fromStoredDisplay(const StoredTurnDisplay &display);
    /// A turn from a stored message: the user's text as shown, or the answer without its model notes
    /// and with the display name of `modelID` (the identifier itself when it names no model). An
    /// answer marked interrupted keeps its stored error (the cut-off sentence when it has none); no
    /// other answer has one.
    [[nodiscard]] static ConversationTurn fromStoredMessage(const StoredMessage &message, const QString &modelID);
};

Q_DECLARE_METATYPE(ConversationTurn)
