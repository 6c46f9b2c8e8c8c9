/*
 * Gives typed access to the fields of a record and turns error codes into sentences. The typed
 * getters share one lookup that does not convert between types, so a field of another type reads
 * the same as a missing one.
 */
#include "platform/cloud/CloudRecord.h"

using namespace Qt::StringLiterals;

void CloudRecord::set(const QString &key, std::optional<CloudValue> value)
{
    if (value)
        fields.insert(key, std::move(*value));
    else
        fields.remove(key);
}

namespace {

template <typename T> std::optional<T> fieldAs(const QMap<QString, CloudValue> &fields, const QString &key)
{
    const auto found = fields.constFind(key);
    if (found == fields.cend())
        return std::nullopt;
    // An integer field 5 asked for as text gives none, not "5".
    if (const T *value = std::get_if<T>(&*found))
        return *value;
    return std::nullopt;
}

QString sentence(CloudError::Code code)
{
    switch (code) {
    case CloudError::Code::notAuthenticated:
        return u"The cloud account is not available."_s;
    case CloudError::Code::unknownItem:
        return u"The record doesn't exist."_s;
    case CloudError::Code::invalidArguments:
        return u"The record can't be stored under that name."_s;
    case CloudError::Code::storageFailure:
        return u"The cloud records couldn't be read or written."_s;
    case CloudError::Code::networkUnavailable:
        return u"The cloud can't be reached right now."_s;
    }
    // Reached only by a value outside the enumerators. Leaving out a default label lets compilers
    // warn when a new code has no sentence.
    return u"The cloud operation failed."_s;
}

} // namespace

std::optional<QString> CloudRecord::text(const QString &key) const
{
    return fieldAs<QString>(fields, key);
}

std::optional<qint64> CloudRecord::integer(const QString &key) const
{
    return fieldAs<qint64>(fields, key);
}

std::optional<QDateTime> CloudRecord::date(const QString &key) const
{
    return fieldAs<QDateTime>(fields, key);
}

// The sentence is built here so that what() has nothing to allocate and can be noexcept. The
// pointer it returns lives as long as the exception object.
CloudError::CloudError(Code code)
    : m_code(code)
    , m_message(sentence(code).toStdString())
{
}

const char *CloudError::what() const noexcept
{
    return m_message.c_str();
}
