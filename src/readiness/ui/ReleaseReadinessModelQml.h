// The release readiness model as a QML type (made in C++ only), so its pointer and its phases are
// typed in QML.
#pragma once

#include "readiness/ReleaseReadinessModel.h"

#include <QtQml/qqml.h>

/// @brief Registers ReleaseReadinessModel as the uncreatable QML type `ReleaseReadinessModel`.
struct ReleaseReadinessModelForeign {
    Q_GADGET
    QML_FOREIGN(ReleaseReadinessModel)
    QML_NAMED_ELEMENT(ReleaseReadinessModel)
    QML_UNCREATABLE("The release readiness model belongs to the panel's view model.")
};
