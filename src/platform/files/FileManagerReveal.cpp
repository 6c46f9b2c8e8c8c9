/*
 * Asks the desktop over the D-Bus session bus to show a path, and falls back to opening the folder
 * that holds it. One entry point waits for the answer and reports the outcome; the other hands the
 * answer to a watcher and returns, so its fallback runs later, from the event loop.
 */
#include "platform/files/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFileManagerReveal, "tamsorvell.pravel.Settings.FileManager")

namespace FileManagerReveal {

bool reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
            u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
        // ShowItems takes a list of URIs and a startup id, so a single path still travels in a
        // list and the second string must be there for the signature to match.
        call << QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } << QString();
        // Holds the calling thread for up to 3 seconds; an error reply or a time-out is not a
        // ReplyMessage and falls through to the folder.
        const QDBusMessage answer = bus.call(call, QDBus::Block, 3000);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void showItem(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(absolute).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
        u"/org/freedesktop/FileManager1"_s, u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << QStringList { QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // The folder is captured by value because this runs after showItem has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        const QDBusPendingReply<> reply = *watcher;
        if (reply.isError()) {
            qCInfo(lcFileManagerReveal).noquote()
                << "No file manager took the request (" << reply.error().name() << "); opening the folder";
            QDesktopServices::openUrl(folder);
        }
        // Deleted through the event loop, since the watcher is still emitting its own signal here.
        watcher->deleteLater();
    });
}

} // namespace FileManagerReveal
