// Masks credentials and personal numbers in text, and names the kinds of credential a text holds.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include <unicode/regex.h>

/// @brief One ordered table of masking rules and the pure functions over it.
///
/// Every function is callable from any thread. The table is compiled once per process on first use and is
/// only read afterwards. The functions never fail: empty text, unpaired surrogates and very long text are
/// all handled.
namespace PrivacyRedactor {

/// One masking rule.
struct Pattern {
    /// What to find; compiled case-insensitive. Shared, read-only: a matcher is made per use.
    std::shared_ptr<const icu::RegexPattern> regex;
    /// Replacement template; "$1" stands for the first capture group of the match.
    QString replacement;
    /// The kind of secret, as shown to the user and stored in detected-secret lists.
    QString label;
    /// True for credentials, false for personal numbers.
    bool isCredential = false;
    /// Optional: what every match of the rule ends with. Text after its last occurrence is not searched,
    /// which keeps a rule whose match spans many lines linear when nothing can close it.
    std::shared_ptr<const icu::RegexPattern> endMarker;

    /// The text with every match of this rule replaced, searched from the start without overlaps.
    [[nodiscard]] QString replacingMatches(const QString &text) const;
    /// Whether this rule finds a match anywhere in the text.
    [[nodiscard]] bool matchesIn(const QString &text) const;
};

/// The ordered table of nineteen rules: seventeen credential rules, then social-security and card numbers.
[[nodiscard]] const std::vector<Pattern> &patterns();

/// The text with every rule applied in table order; a later rule sees what an earlier one wrote.
[[nodiscard]] QString redact(const QString &text);

/// The text with only the credential rules applied, in table order.
[[nodiscard]] QString redactCredentials(const QString &text);

/// The credential-masked text and whether any credential rule matched while masking.
struct CredentialRedaction {
    QString text;
    bool foundCredential = false;
};
[[nodiscard]] CredentialRedaction redactReportingCredentials(const QString &text);

/// The labels of the credential rules that match the unchanged text, each once, in table order.
/// Never the matched text itself; personal numbers are not reported.
[[nodiscard]] QStringList detectedSecrets(const QString &text);

/// Same as detectedSecrets(); the name the memory screens use.
[[nodiscard]] inline QStringList credentialLabels(const QString &text)
{
    return detectedSecrets(text);
}

} // namespace PrivacyRedactor
