// A web citation shown under an answer.
#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

/// @brief A web citation: a fresh id, the address and an optional title.
///
/// The id is made when the source is created and is not derived from the address, so two sources
/// for the same page are different values; producers keep each address once per reply.
struct WebSource {
    QUuid id;
    QString url;
    std::optional<QString> title;

    /// A new source with a fresh id.
    [[nodiscard]] static WebSource make(QString url, std::optional<QString> title = std::nullopt)
    {
        return WebSource { QUuid::createUuid(), std::move(url), std::move(title) };
    }

    friend bool operator==(const WebSource &, const WebSource &) = default;
};

inline size_t qHash(const WebSource &source, size_t seed = 0) noexcept
{
    return qHashMulti(seed, source.id, source.url, source.title.value_or(QString()), source.title.has_value());
}

template <> struct std::hash<WebSource> {
    size_t operator()(const WebSource &source) const noexcept { return qHash(source); }
};
