// The recall service: the notes of the connected vault that bear on a request, as hits, as the
// block of a turn's system prompt, or as one note read in full.
#pragma once

#include "conversation/TurnContext.h"
#include "conversation/VaultCitation.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecallLogic.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// @brief The folders of private workspaces that recall must keep from remote models.
struct RecallExclusion {
    /// Lower-cased vault-relative folders.
    QStringList folders;
    bool coversWholeVault = false;

    [[nodiscard]] static RecallExclusion none() { return {}; }
    [[nodiscard]] bool excludesAnything() const { return coversWholeVault || !folders.isEmpty(); }
    /// False for a path in one of the folders (or any path when the whole vault is covered).
    [[nodiscard]] bool permits(const QString &path) const;
    friend bool operator==(const RecallExclusion &, const RecallExclusion &) = default;
};

/// @brief A spelling correction of a query against the vault's words.
struct VaultSpellingCorrection {
    QString original;
    QString corrected;
    QList<QuerySpelling::Replacement> replacements;
    friend bool operator==(const VaultSpellingCorrection &, const VaultSpellingCorrection &) = default;
};

/// @brief What recall needs of the spell checker and the query respeller, injected so the system
/// checker can be wired in. The least form has no dictionary: no word is accepted and nothing is
/// respelled, so queries stay as typed.
struct VaultSpelling {
    /// Whether the system spell checker accepts the word (main thread).
    std::function<bool(const QString &word)> spellCheckWord;
    /// The query with its unknown, unprotected words replaced by the closest known ones; none when
    /// nothing changes.
    std::function<std::optional<VaultSpellingCorrection>(const QString &query, const QSet<QString> &known,
        const QSet<QString> &protectedWords)>
        correct;

    [[nodiscard]] static VaultSpelling least();
};

/// @brief The outcome of one turn's recall.
struct VaultRecallOutcome {
    enum class Kind { injected, skipped, none };
    Kind kind = Kind::none;
    QString block;
    QList<VaultCitation> citations;
    /// Distinct notes among the hits of a skipped recall.
    int skippedNoteCount = 0;
    int withheldNotes = 0;
    std::optional<VaultSpellingCorrection> correction;

    /// One citation per note, the first hit of each.
    [[nodiscard]] static QList<VaultCitation> citationsOf(const QList<VaultHit> &hits);
};

struct VaultRecallHits {
    QList<VaultHit> hits;
    int withheldNotes = 0;
};

struct VaultNoteRead {
    QString path;
    QList<ObsidianChunk> chunks;
};

/// @brief Vault recall. Main thread; never throws.
class VaultRecall {
public:
    using IndexSource = std::function<ObsidianIndex &()>;
    using ExclusionSource = std::function<RecallExclusion()>;
    using Now = std::function<QDateTime()>;

    VaultRecall(ObsidianVault &vault, IndexSource index, VaultSpelling spelling, ExclusionSource exclusion, Now now);
    [[nodiscard]] static VaultRecall &shared();
    /// Replaces the spelling port of shared() (the composition root wires the system checker).
    void setSpelling(VaultSpelling spelling) { m_spelling = std::move(spelling); }
    /// Replaces the exclusion port of shared() (the composition root wires the workspaces).
    void setExclusion(ExclusionSource exclusion) { m_exclusion = std::move(exclusion); }

    QCoro::Task<VaultRecallOutcome> recallForTurn(QString query, int budget, bool gated, QSet<QString> excluded);
    QCoro::Task<VaultRecallHits> recallFromVault(QString query, bool unrestricted);
    /// At most 6 hits, those with the tag when any carries it.
    QCoro::Task<QList<VaultHit>> searchVault(QString query, std::optional<QString> tag);
    QCoro::Task<std::optional<VaultSpellingCorrection>> correctedQuery(QString query);
    QCoro::Task<VaultNoteRead> readVaultNote(QString pathOrTitle, bool unrestricted);
    QCoro::Task<VaultMap> vaultOverview();
    /// The exclusion of the connected vault (none until a source is set).
    [[nodiscard]] RecallExclusion currentRecallExclusion() const;

    /// The lower-cased words of a query of at least 4 characters, without digits, not followed by
    /// ":", that `known` lacks.
    [[nodiscard]] static QSet<QString> unfamiliarWords(const QString &query, const QSet<QString> &known);

private:
    ObsidianVault &m_vault;
    IndexSource m_index;
    VaultSpelling m_spelling;
    ExclusionSource m_exclusion;
    Now m_now;
};

namespace VaultToolLogic {
/// False for an empty path, one beginning with "/" or "~", or one with a ".." component.
[[nodiscard]] bool isSafeRelativePath(const QString &path);
} // namespace VaultToolLogic
