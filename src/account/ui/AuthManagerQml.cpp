#include "account/ui/AuthManagerQml.h"

#include <QJSEngine>
#include <QQmlEngine>

AuthManager *AuthManagerForeign::create(QQmlEngine *, QJSEngine *)
{
    AuthManager *manager = &AuthManager::shared();
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}
