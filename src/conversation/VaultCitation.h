// A vault note cited under an answer.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

/// @brief A cited vault note: its path, title and where in the vault the citation came from.
struct VaultCitation {
    QString path;
    QString title;
    std::optional<QString> heading;
    /// The note that links to this one, when the citation came through a link.
    std::optional<QString> linkedFrom;
    /// The note this one links back to, when the citation came through a backlink.
    std::optional<QString> backlinkFrom;

    /// "path" and "title", the optional keys only when present.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when "path" or "title" is missing or a key has another type.
    [[nodiscard]] static VaultCitation fromJson(const QJsonObject &object);
    friend bool operator==(const VaultCitation &, const VaultCitation &) = default;
};
