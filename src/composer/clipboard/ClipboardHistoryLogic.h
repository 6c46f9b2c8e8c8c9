// The rules of the clipboard history: which copies are remembered, how a new one joins the list,
// how the screen searches, previews and moves its highlight. Pure functions.
#pragma once

#include "composer/clipboard/ClipboardEntry.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

/// @brief Pure functions over clipboard contents and entry lists.
namespace ClipboardHistoryLogic {

inline constexpr qsizetype maximumEntries = 200;
/// In user-perceived characters; longer copies are not recorded at all.
inline constexpr qsizetype maximumTextLength = 20000;
inline constexpr qsizetype previewLength = 160;
/// The marker clipboard managers honour: a copy carrying it with the value "secret" is concealed.
inline constexpr QLatin1StringView concealMarkerType { "x-kde-passwordManagerHint" };
inline constexpr QLatin1StringView concealMarkerValue { "secret" };
/// Clipboard types whose presence keeps a copy out of the history, compared exactly: concealed,
/// transient and generated copies, and those of a password manager that marks its own.
[[nodiscard]] const QSet<QString> &blockingTypes();

/// What the clipboard holds at one poll, as far as the history reads it.
struct ClipboardContents {
    /// Every type the clipboard offers.
    QStringList types;
    /// The data of the conceal marker type; empty when the type is absent.
    QByteArray concealMarker;
    /// The plain-text form; none for images, files without a text form and empty clipboards.
    std::optional<QString> text;
};

/// Why a copy is passed over, or that it is recorded.
enum class Verdict { record, concealed, noText, blank, tooLong, credential };

/// The verdict on one copy, in the order: concealed (the marker or a blocking type), no text,
/// blank or too long, credential.
[[nodiscard]] Verdict verdict(const ClipboardContents &contents);

/// Whether the credential rules of the redactor would change the text.
[[nodiscard]] bool looksLikeCredential(const QString &text);

/// The list with every entry of the same text dropped, the entry first, cut to maximumEntries.
[[nodiscard]] QList<ClipboardEntry> inserting(QList<ClipboardEntry> list, const ClipboardEntry &entry);

/// The loaded list with the entries recorded meanwhile on top, in their own order.
[[nodiscard]] QList<ClipboardEntry> merged(QList<ClipboardEntry> loaded, const QList<ClipboardEntry> &recorded);

/// The search terms: the text split at any whitespace, empty pieces dropped.
[[nodiscard]] QStringList searchTerms(const QString &searchText);
/// Whether every term occurs in the text, ignoring case and diacritics.
[[nodiscard]] bool matches(const QString &text, const QStringList &terms);
/// The entries that match the search, in their order.
[[nodiscard]] QList<ClipboardEntry> filtered(const QList<ClipboardEntry> &entries, const QString &searchText);

/// @brief The folded text of each entry, kept from one search to the next so that a keystroke
/// folds only the entries it has not seen (an entry of a new text is folded again).
class FoldedTexts {
public:
    /// The entry's text folded as matches() folds it.
    [[nodiscard]] const QString &of(const ClipboardEntry &entry);
    /// Forgets the entries that are not in `entries`.
    void retainOnly(const QList<ClipboardEntry> &entries);
    /// Folds every entry of `entries` not folded yet and forgets the others (any thread, on a copy).
    void prepare(const QList<ClipboardEntry> &entries);
    /// Takes the folds of `other` for the entries not folded here.
    void absorb(const FoldedTexts &other);
    [[nodiscard]] qsizetype size() const { return m_folds.size(); }

private:
    struct Fold {
        QString text;
        QString folded;
    };
    QHash<QUuid, Fold> m_folds;
};
/// filtered(), folding each entry's text once across calls through `folds`.
[[nodiscard]] QList<ClipboardEntry> filtered(
    const QList<ClipboardEntry> &entries, const QString &searchText, FoldedTexts &folds);

/// Whitespace runs made single spaces, ends trimmed, cut after previewLength characters with "…".
[[nodiscard]] QString preview(const QString &text);

/// The position of the chosen entry in the list; 0 when none is chosen or it is not listed.
[[nodiscard]] qsizetype highlightedIndex(const QList<ClipboardEntry> &list, const std::optional<QUuid> &chosen);
/// The index one step (+1 or -1) from `index`, wrapping; none for an empty list.
[[nodiscard]] std::optional<qsizetype> stepped(qsizetype count, qsizetype index, int step);

} // namespace ClipboardHistoryLogic
