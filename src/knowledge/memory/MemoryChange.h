// A planned change of the user's memories, as the confirmation card shows it.
#pragma once

#include <QtCore/QString>

#include <optional>

namespace MemoryLifecycleLogic {

enum class ChangeKind { remember, update, forget };

/// @brief A proposed change of the user's memories: a remember carries the new key and text, a
/// forget the old ones, an update all four.
struct Change {
    ChangeKind kind = ChangeKind::remember;
    std::optional<QString> oldKey;
    std::optional<QString> oldText;
    std::optional<QString> newKey;
    std::optional<QString> newText;
    friend bool operator==(const Change &, const Change &) = default;
};

} // namespace MemoryLifecycleLogic
