// The browser sign-in providers of the account backend.
#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace SupabaseOAuth {

/// @brief A browser sign-in provider; its raw value is the name the backend uses ("google").
enum class Provider { google };

[[nodiscard]] inline QString rawValue(Provider provider)
{
    using namespace Qt::StringLiterals;
    switch (provider) {
    case Provider::google:
        return u"google"_s;
    }
    return {};
}

/// The provider named by `raw`; none for any other text.
[[nodiscard]] inline std::optional<Provider> providerFromRawValue(const QString &raw)
{
    if (raw == rawValue(Provider::google))
        return Provider::google;
    return std::nullopt;
}

[[nodiscard]] inline QStringList rawValues(const QSet<Provider> &providers)
{
    QStringList names;
    for (const Provider provider : { Provider::google })
        if (providers.contains(provider))
            names.append(rawValue(provider));
    return names;
}

} // namespace SupabaseOAuth
