#include "support/RecordedRequest.h"

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    return headerValues(name).join(", ");
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QByteArray> RecordedRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QJsonDocument RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body);
}
