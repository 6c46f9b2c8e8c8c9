// One learned item as its producer hands it to the organizer: a memory or a conversation takeaway.
#pragma once

#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief One item to be filed. `key` is the memory key (empty for a takeaway); `detectedSecrets`
/// holds the labels of the kinds of secret found in the source, never a value.
struct MemoryExtractedItem {
    QString key;
    QString title;
    QString summary;
    std::optional<QString> proposedCategory;
    QStringList links;
    QStringList tags;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceDomain;
    std::optional<QDateTime> occurredAt;
    QStringList detectedSecrets;
    std::optional<MemoryRecordLogic::Record> record;
    std::optional<QList<MemoryRecordLogic::Evidence>> sourceEvidence;
    friend bool operator==(const MemoryExtractedItem &, const MemoryExtractedItem &) = default;
};
