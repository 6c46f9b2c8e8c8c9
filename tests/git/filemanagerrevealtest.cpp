#include "platform/files/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace Qt::StringLiterals;

/// Stands in for the file manager on the private session bus and records what it was asked to show.
class FileManagerRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

class FileManagerRevealTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void asksTheFileManagerToShowTheFolder()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("No session bus (run under scripts/with-test-session).");
        // Our own connection serves the name, so the blocking call is answered on a second connection.
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"recorder"_s);
        FileManagerRecorder recorder;
        QVERIFY(service.registerObject(u"/org/freedesktop/FileManager1"_s, &recorder, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(u"org.freedesktop.FileManager1"_s));
        // Run the blocking call off the main thread while the main loop serves the recorder.
        bool revealed = false;
        auto future = QtConcurrent::run([&] { revealed = FileManagerReveal::reveal(u"/home/u/My Repo"_s); });
        QTRY_VERIFY(future.isFinished());
        QVERIFY(revealed);
        QCOMPARE(recorder.shown, QStringList { u"file:///home/u/My%20Repo"_s });
        service.unregisterService(u"org.freedesktop.FileManager1"_s);
        QDBusConnection::disconnectFromBus(u"recorder"_s);
    }
};

QTEST_GUILESS_MAIN(FileManagerRevealTest)
#include "filemanagerrevealtest.moc"
