#pragma once

// Value types that several test files pass through data tables: declared once here, since the files of
// a test folder are compiled together and a second declaration of the same type does not compile.
// Part of every test's precompiled header (through TestMain.h).

#include "models/ReasoningEffort.h"
#include "models/TransportError.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<ReasoningEffort>)
Q_DECLARE_METATYPE(TransportError::Code)
