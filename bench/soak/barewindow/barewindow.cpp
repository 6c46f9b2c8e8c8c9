// The soak's reference for the application's start: a bare Qt Quick window (one line of text) in a
// process that links only Qt Quick, shown on the same display with the renderer Qt picks there, drawn,
// and given a few seconds to settle. Prints "bare window: N MiB", its resident memory then; with
// --map, also where that memory sits.
#include "../ResidentMap.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 680; height: 420; visible: true; color: \"black\"\n"
                    "Text { anchors.centerIn: parent; text: \"Quorvel\"; color: \"white\" } }");
    if (engine.rootObjects().isEmpty())
        return 2;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 2;
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&drawn] { drawn = true; });
    QTimer::singleShot(3000, &app, [&] {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!drawn || !statm.open(QIODevice::ReadOnly)) {
            app.exit(2);
            return;
        }
        const QList<QByteArray> fields = statm.readAll().split(' ');
        const double mib = double(fields.value(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
        std::printf("bare window: %.1f MiB\n", mib);
        std::fflush(stdout);
        if (QCoreApplication::arguments().contains(QStringLiteral("--map")))
            ResidentMap::print(ResidentMap::read(), 25);
        app.exit(0);
    });
    return app.exec();
}
