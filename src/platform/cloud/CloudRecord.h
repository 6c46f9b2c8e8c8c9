// Records of the private cloud database: a type, a name and typed fields.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <optional>
#include <string>
#include <variant>

/// One field value: text, integer, double, date, bytes or a list of texts.
using CloudValue = std::variant<QString, qint64, double, QDateTime, QByteArray, QStringList>;

/// @brief One record: its type, its name (unique within the database) and its fields.
///
/// A field without a value is absent; saving a record replaces every field of the stored record,
/// so a field left without a value clears what the stored record held.
struct CloudRecord {
    QString recordType;
    QString recordName;
    QMap<QString, CloudValue> fields;

    /// Sets the field, or clears it when the value is none.
    void set(const QString &key, std::optional<CloudValue> value);

    /// The field when it holds text / an integer / a date; none when missing or of another type.
    [[nodiscard]] std::optional<QString> text(const QString &key) const;
    [[nodiscard]] std::optional<qint64> integer(const QString &key) const;
    [[nodiscard]] std::optional<QDateTime> date(const QString &key) const;

    friend bool operator==(const CloudRecord &, const CloudRecord &) = default;
};

/// The cloud account's state as the platform reports it.
enum class CloudAccountStatus { couldNotDetermine, available, restricted, noAccount, temporarilyUnavailable };

/// @brief A failed cloud operation. `what()` is a sentence for the user.
class CloudError : public std::exception {
public:
    enum class Code {
        /// No usable account: the database is unavailable.
        notAuthenticated,
        /// No record with that name (a deletion or fetch of a missing record).
        unknownItem,
        /// The name or request cannot be used (for example a name that would leave the folder).
        invalidArguments,
        /// The store could not be read or written.
        storageFailure,
        /// The network could not be reached.
        networkUnavailable,
    };

    explicit CloudError(Code code);
    [[nodiscard]] Code code() const noexcept { return m_code; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    Code m_code;
    std::string m_message;
};

/// One record's outcome inside a larger operation: the record, or the error it met.
struct CloudRecordResult {
    QString recordName;
    std::optional<CloudRecord> record;
    std::optional<CloudError::Code> error;
};
