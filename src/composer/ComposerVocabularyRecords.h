// The user's own vocabulary records: skills, Zuz Links and floating web windows, with the rules
// that turn a typed destination into an address.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <tuple>

/// @brief A named set of standing instructions, applied by typing "/" + the slug of its name.
struct AISkill {
    QUuid id;
    QString name;
    QString instructions;
    friend bool operator==(const AISkill &, const AISkill &) = default;

    /// { "id", "name", "instructions" }, the id in upper-case UUID form.
    [[nodiscard]] QJsonObject toJson() const;
    /// None unless all three keys hold texts and the id is a UUID.
    [[nodiscard]] static std::optional<AISkill> fromJson(const QJsonObject &object);
};

namespace ComposerDestinations {
/// The address a typed destination stands for: the trimmed text when it parses strictly as a URL
/// with a scheme, else "https://" + the text parsed strictly; none for empty text, for text that
/// parses neither way, and for the schemes file, data and javascript, which are never opened.
[[nodiscard]] std::optional<QUrl> url(const QString &typed);
/// http or https, in any letter case.
[[nodiscard]] bool isWebURL(const QUrl &url);
/// The text with white space and line breaks removed from both ends.
[[nodiscard]] QString trimmedText(const QString &text);
} // namespace ComposerDestinations

/// @brief A named destination opened by typing "/" + the slug of its name: a web page or an app link.
struct UserZuzLink {
    QUuid id;
    QString name;
    QString urlString; ///< as the user typed it, trimmed; no scheme added
    friend bool operator==(const UserZuzLink &, const UserZuzLink &) = default;

    [[nodiscard]] std::optional<QUrl> url() const { return ComposerDestinations::url(urlString); }
    /// "Open " + the host, or "Open " + the typed text when the address has no host.
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<UserZuzLink> fromJson(const QJsonObject &object);
};

/// @brief A named web page floated over the user's work by typing "/" + the slug of its name.
struct CopilotWindow {
    QUuid id;
    QString name;
    QString urlString; ///< as the user typed it, trimmed; no scheme added
    friend bool operator==(const CopilotWindow &, const CopilotWindow &) = default;

    [[nodiscard]] std::optional<QUrl> url() const { return ComposerDestinations::url(urlString); }
    /// "Float " + the host + " over your work", or "Float " + the typed text without a host.
    [[nodiscard]] QString subtitle() const;
    /// The address exists and is http or https.
    [[nodiscard]] bool isAllowedURL() const;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<CopilotWindow> fromJson(const QJsonObject &object);
};
