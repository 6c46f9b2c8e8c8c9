// Entry point of the application: a status-area program without a main window. It quits only
// through the status menu's quit entry.
#include "app/AppDelegate.h"

#include "BuildConfig.h"

#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tamsorvell"));
    QCoreApplication::setApplicationName(QStringLiteral("pravel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qCInfo(lcApp) << "Quorvel" << QCoreApplication::applicationVersion();

    QQmlApplicationEngine engine;
    AppDelegate delegate(engine, AppDelegate::Services::standard());
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
