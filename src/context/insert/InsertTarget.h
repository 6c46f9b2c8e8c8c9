// The field of another application that an answer or a clipboard entry is pasted into.
#pragma once

#include "platform/insert/InsertPlatform.h"

#include <QtCore/QString>

#include <optional>

/// @brief The focused field of another application, remembered when the panel opened.
struct InsertTarget {
    /// The field itself.
    FieldElementPtr element;
    /// The process that owns the field.
    qint32 pid = 0;
    /// The application's name, or "the app" when it has none.
    QString appName;
    /// A short human label of the field.
    std::optional<QString> label;
};
