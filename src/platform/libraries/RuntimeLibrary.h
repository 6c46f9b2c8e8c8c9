// Opening a library the application ships beside itself (a prebuilt runtime, a module of ours) at
// first use, by its file name, where the program's own run path points.
#pragma once

#include <QByteArray>
#include <QString>

namespace RuntimeLibrary {

/// The library opened (RTLD_NOW | RTLD_LOCAL) and kept open; null when it cannot be, with the
/// loader's reason in `error`. Looks where dlopen looks from this program (its run path, the
/// library path, the system's folders) and then in each folder of the run path of the object that
/// holds this function: a sanitizer's dlopen wrapper is the caller the loader sees, and its run path
/// is empty.
[[nodiscard]] void *open(const char *fileName, QByteArray *error = nullptr);

/// The path of a program of ours shipped beside the libraries (in a folder of the run path of the
/// object that holds this function, else in "../lib/quorvel" or "../lib" from the application's
/// folder); empty when none is there.
[[nodiscard]] QString findProgram(const char *fileName);

} // namespace RuntimeLibrary
