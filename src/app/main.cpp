// Entry point of the application: a status-area program without a main window. It quits only
// through the status menu's quit entry. One runs per user session: a later start opens the
// running one's panel and ends.
#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "onboarding/AudioInputProbe.h"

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

    SingleInstance instance(QDBusConnection::sessionBus());
    if (instance.claim() == SingleInstance::Outcome::secondary)
        return 0;
    qCInfo(lcApp) << "Quorvel" << QCoreApplication::applicationVersion();

    AudioInputProbe::install();
    QQmlApplicationEngine engine;
    AppDelegate delegate(engine, AppDelegate::Services::standard());
    QObject::connect(&instance, &SingleInstance::openPanelRequested, &delegate, [&delegate] {
        if (!delegate.isPanelVisible())
            delegate.togglePanel(false);
    });
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
