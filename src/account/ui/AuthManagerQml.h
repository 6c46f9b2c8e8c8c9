// AuthManager as a QML singleton.
#pragma once

#include "account/AuthManager.h"

#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

/// @brief Registers the shared AuthManager as the QML singleton `AuthManager` (C++ owned).
struct AuthManagerForeign {
    Q_GADGET
    QML_FOREIGN(AuthManager)
    QML_NAMED_ELEMENT(AuthManager)
    QML_SINGLETON

public:
    static AuthManager *create(QQmlEngine *, QJSEngine *);
};
