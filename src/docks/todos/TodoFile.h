// The to-do lists' own sealed file: named values (one list per account) kept whole in
// "todos.dat", sealed in the at-rest envelope.
#pragma once

#include "account/SealedValues.h"

#include <memory>

/// @brief The values of the to-do store (SealedValues), read once and written whole after each
/// change (the file is small: at most 100 notes per account).
class TodoFile : public SealedValues {
public:
    TodoFile(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey = {});

    /// "todos.dat" in the data folder, under the process's at-rest key.
    [[nodiscard]] static std::shared_ptr<TodoFile> application();
};
