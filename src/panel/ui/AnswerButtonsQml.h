// The answer buttons' state objects as QML types (made in C++, one per answer).
#pragma once

#include "panel/answer/AnswerButtons.h"

#include <QtQml/qqml.h>

/// @brief Registers CopyButtonModel for QML; the response body hands one to each Copy button.
struct CopyButtonModelForeign {
    Q_GADGET
    QML_FOREIGN(CopyButtonModel)
    QML_NAMED_ELEMENT(CopyButtonModel)
    QML_UNCREATABLE("Made in C++ over the clipboard and the clock")
};

/// @brief Registers InsertButtonModel for QML; the response body hands one to each Insert button.
struct InsertButtonModelForeign {
    Q_GADGET
    QML_FOREIGN(InsertButtonModel)
    QML_NAMED_ELEMENT(InsertButtonModel)
    QML_UNCREATABLE("Made in C++ over the shared field inserter")
};
