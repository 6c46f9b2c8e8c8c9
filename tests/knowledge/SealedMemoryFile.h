// Reading a memory file back in tests, as the store sealed it.
#pragma once

#include "account/AtRestEnvelope.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

/// The JSON object a sealed file at `path` holds; empty when the file is missing, not sealed (a plain
/// file counts as a fault here) or does not open with the process's key.
inline QJsonObject openedSealedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = file.readAll();
    if (!raw.startsWith(AtRestEnvelope::prefix.latin1()))
        return {};
    const std::optional<QByteArray> opened = AtRestEnvelope::openUtf8(raw);
    return opened ? QJsonDocument::fromJson(*opened).object() : QJsonObject();
}
