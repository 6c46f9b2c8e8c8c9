// What connecting Google gives access to, as the notice before the sign-in lists it, and the
// scopes the sign-in asks for, taken from the same list so the two cannot drift apart.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

namespace GoogleDataDisclosure {

/// @brief One disclosed access.
struct Item {
    QStringList scopes;
    QString symbol;
    QString title;
    QString detail;
    friend bool operator==(const Item &, const Item &) = default;
};

/// The calendar item, the sending item when mail is included, then the address item.
[[nodiscard]] QList<Item> items(bool includeMail);
/// "openid", "email", then the items' scopes in order, each once.
[[nodiscard]] QStringList scopes(bool includeMail);
/// The four statements of what is done with the data, in order.
[[nodiscard]] QStringList commitments();
/// The policy line as Markdown with its two links.
[[nodiscard]] QString policyMarkdown();
/// The items with mail included as {symbol, title, detail} maps, for the notice.
[[nodiscard]] QVariantList noticeItems();

} // namespace GoogleDataDisclosure
