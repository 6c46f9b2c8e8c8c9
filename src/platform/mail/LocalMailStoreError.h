// The error of the local mail store, worded for the user and the model.
#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace LocalMailStore {

/// @brief Why a local mail search or read did not run; `description()` is the sentence shown.
class StoreError : public std::exception {
public:
    enum class Kind { indexUnavailable, messageNotFound, noStore, accessDenied, searchFailed };

    [[nodiscard]] static StoreError indexUnavailable(const QString &detail) { return { Kind::indexUnavailable, detail }; }
    [[nodiscard]] static StoreError messageNotFound(const QString &id) { return { Kind::messageNotFound, id }; }
    [[nodiscard]] static StoreError noStore() { return { Kind::noStore, QString() }; }
    [[nodiscard]] static StoreError accessDenied() { return { Kind::accessDenied, QString() }; }
    /// The index opened but the search statement did not run (SQLite's words stay out of it).
    [[nodiscard]] static StoreError searchFailed() { return { Kind::searchFailed, QString() }; }

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The detail of indexUnavailable or the id of messageNotFound.
    [[nodiscard]] const QString &detail() const noexcept { return m_detail; }
    [[nodiscard]] QString description() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    StoreError(Kind kind, QString detail);

    Kind m_kind;
    QString m_detail;
    std::string m_what;
};

} // namespace LocalMailStore
