// What the selection bubble can do with selected text: the seven actions, their names, key hints,
// card titles and the exact prompt each sends.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

/// @brief One bubble action; `ask` carries the typed question.
class QuorvelBubbleAction {
public:
    enum class Kind { summarize, explain, rewrite, translate, fixGrammar, copyMarkdown, ask };

    QuorvelBubbleAction() = default;
    QuorvelBubbleAction(Kind kind) // NOLINT: an action is its kind
        : m_kind(kind)
    {
    }
    [[nodiscard]] static QuorvelBubbleAction ask(QString question);

    [[nodiscard]] Kind kind() const { return m_kind; }
    /// The typed question; empty for every other kind.
    [[nodiscard]] const QString &question() const { return m_question; }

    /// The tooltip name; none for ask.
    [[nodiscard]] std::optional<QString> title() const;
    /// The shortcut as the tooltip shows it ("Alt+S"); none for ask.
    [[nodiscard]] std::optional<QString> keyHint() const;
    /// The card's header.
    [[nodiscard]] QString resultTitle() const;
    /// The icon's symbol name.
    [[nodiscard]] QString symbol() const;
    /// The letter of the Alt shortcut ('S'...); none for ask.
    [[nodiscard]] std::optional<QChar> shortcutLetter() const;

    /// The single user message sent to the model for `selection` (taken untrimmed, cut to its
    /// first 12,000 graphemes). `language` is the translate prompt's target.
    [[nodiscard]] QString prompt(const QString &selection, const QString &language) const;
    /// The prompt with the current locale's language as the translate target.
    [[nodiscard]] QString prompt(const QString &selection) const { return prompt(selection, targetLanguageName()); }
    /// What stands for the request where the user sees it.
    [[nodiscard]] QString displayText(const QString &selection) const;

    /// The current locale's own name for its language; "English" when it has none.
    [[nodiscard]] static QString targetLanguageName(const QLocale &locale = QLocale());

    [[nodiscard]] static const QList<QuorvelBubbleAction> &primaryActions();
    [[nodiscard]] static const QList<QuorvelBubbleAction> &secondaryActions();

    /// Its position among the kinds, 0 to 6.
    [[nodiscard]] int position() const { return int(m_kind); }

    friend bool operator==(const QuorvelBubbleAction &, const QuorvelBubbleAction &) = default;

private:
    Kind m_kind = Kind::summarize;
    QString m_question;
};

[[nodiscard]] size_t qHash(const QuorvelBubbleAction &action, size_t seed = 0);

Q_DECLARE_METATYPE(QuorvelBubbleAction)

namespace BubbleText {

/// The first `count` graphemes of `text`.
[[nodiscard]] QString firstGraphemes(const QString &text, qsizetype count);
/// How many graphemes `text` holds.
[[nodiscard]] qsizetype graphemeCount(const QString &text);
/// Whether a read selection may show the bubble: two or more graphemes once trimmed.
[[nodiscard]] bool isEligibleSelection(const QString &text);

inline constexpr qsizetype excerptLimit = 12000;
inline constexpr qsizetype displayLimit = 220;

} // namespace BubbleText
