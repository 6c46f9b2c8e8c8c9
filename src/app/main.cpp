// Entry point of the application.
#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

#include "BuildConfig.h"

Q_LOGGING_CATEGORY(lcApp, "tamsorvell.pravel.App")

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tamsorvell"));
    QCoreApplication::setApplicationName(QStringLiteral("pravel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    qCInfo(lcApp) << "Quorvel" << QCoreApplication::applicationVersion();
    return 0;
}
