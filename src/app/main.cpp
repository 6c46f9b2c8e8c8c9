// Entry point of the application: a status-area program without a main window. It quits only
// through the status menu's quit entry. One runs per user session: a later start opens the
// running one's panel and ends.
#include "app/AppDelegate.h"
#include "app/AppShutdown.h"
#include "app/StatusItem.h"
#include "app/SingleInstance.h"
#include "onboarding/AudioInputProbe.h"

#include "account/AtRestEnvelope.h"
#include "account/KeyringWait.h"
#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "base/PrivateFiles.h"
#include "models/local/WordVectorFiles.h"
#include "platform/libraries/GlDriverLeaks.h"

#include "BuildConfig.h"

#include <QCoroTask>

#include <cstdio>

#include <QApplication>
#include <QStandardPaths>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    AtRestEnvelope::keepCryptoUntilExit();
    // The watch panels' web views share the scene graph's GL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tamsorvell"));
    QCoreApplication::setApplicationName(QStringLiteral("pravel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Local stand-ins for the services, for the desktop tests: only when the variable names a file.
    (void)Endpoints::applyOverrideFile();

    // The opt-in download of vault recall's word vectors, without starting the app.
    if (QCoreApplication::arguments().contains(QStringLiteral("--fetch-word-vectors"))) {
        try {
            const auto record = QCoro::waitFor(WordVectorFiles::fetch(Endpoints::shared().modelHub,
                ModelHubCache(ModelHubCache::defaultRoot()), WordVectorFiles::defaultRecordPath()));
            std::printf("The English word vectors (about 31 MB) are ready; vault recall uses them from the next "
                        "launch (revision %s).\n",
                qPrintable(record.revision));
            return 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "The English word vectors could not be fetched: %s\n", error.what());
            return 1;
        }
    }

    SingleInstance instance(QDBusConnection::sessionBus());
    if (instance.claim() == SingleInstance::Outcome::secondary)
        return 0;
    qCInfo(lcApp) << "Quorvel" << QCoreApplication::applicationVersion();
    AppShutdown shutdown(app);
    // Files written before their modes were set are made private before anything reads them.
    const QString settingsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tamsorvell");
    for (const QString &folder : { AppPaths::dataDirectory(), AppPaths::betaDirectory(), settingsFolder }) {
        if (const int tightened = PrivateFiles::tighten(folder); tightened > 0)
            qCInfo(lcApp) << "Made" << tightened << "files and folders private";
    }

    // A change that waits for a locked keyring is told once, as a desktop notification.
    QObject::connect(&KeyringWaitNotice::shared(), &KeyringWaitNotice::savesHeldBack, &app,
        [](const QString &title, const QString &body) { StatusItem::sendDesktopNotification({ title, body }); });
    // What a quit could not keep because the keyring stayed locked is said plainly.
    QObject::connect(&shutdown, &AppShutdown::changesLost, &app, [](const QString &title, const QString &body) {
        StatusItem::sendDesktopNotificationBeforeExit({ title, body });
    });
    AudioInputProbe::install();
    QQmlApplicationEngine engine;
    AppDelegate delegate(engine, AppDelegate::Services::standard());
    QObject::connect(&instance, &SingleInstance::openPanelRequested, &delegate, [&delegate] {
        if (!delegate.isPanelVisible())
            delegate.togglePanel(false);
    });
    delegate.applicationDidFinishLaunching();
    const int status = app.exec();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit scans the display driver's data (see GlDriverLeaks).
    GlDriverLeaks::keepDriversMapped();
#endif
    return status;
}
