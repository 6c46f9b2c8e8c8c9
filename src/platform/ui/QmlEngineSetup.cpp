/*
 * Collects image provider makers in one list for the whole process and installs them, with the
 * import path, on the engines passed to prepare(). A provider added later does not reach an engine
 * prepared before it. Screens are then loaded from resource addresses, and a failed load ends the
 * program.
 */
#include "platform/ui/QmlEngineSetup.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQmlImageProviderBase>
#include <QtQml/qqmlextensionplugin.h>

#include <vector>

#ifdef QUORVEL_STATIC_QML_PLUGIN
// A static module registers its types only through its imported plugin.
Q_IMPORT_QML_PLUGIN(QuorvelPlugin)
#endif

Q_LOGGING_CATEGORY(lcQml, "tamsorvell.pravel.Qml")

using namespace Qt::StringLiterals;

namespace QmlEngineSetup {

namespace {

struct ImageProviderKind {
    const char *id;
    QQmlImageProviderBase *(*make)();
};

std::vector<ImageProviderKind> &imageProviderKinds()
{
    // Built on first use, so static initialisers in other source files can add to it whatever
    // order they run in.
    static std::vector<ImageProviderKind> kinds;
    return kinds;
}

} // namespace

bool addImageProvider(const char *id, QQmlImageProviderBase *(*make)())
{
    imageProviderKinds().push_back({id, make});
    return true;
}

void prepare(QQmlEngine &engine)
{
    engine.addImportPath(QString::fromLatin1(importPath));
    for (const ImageProviderKind &kind : imageProviderKinds()) {
        // make() runs only for an id the engine lacks, so preparing an engine twice keeps its
        // first provider.
        if (!engine.imageProvider(QLatin1String(kind.id)))
            engine.addImageProvider(QLatin1String(kind.id), kind.make());
    }
}

QString imageDataUrl(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

QUrl screenUrl(const QString &fileName)
{
    return QUrl(u"qrc:/qt/qml/Quorvel/"_s + fileName);
}

QObject *loadOrDie(QQmlApplicationEngine &engine, const QUrl &url)
{
    const auto fail = [](const QUrl &failed) {
        qCCritical(lcQml) << "Could not build the screen" << failed.toString();
        qFatal("A screen failed to load");
    };
    const QMetaObject::Connection failed
        = QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &engine, fail);
    // The engine may already hold the roots of earlier screens, so success is judged by growth of
    // the list. A load that adds no root without signalling is fatal as well.
    const qsizetype before = engine.rootObjects().size();
    engine.load(url);
    QObject::disconnect(failed);
    const auto roots = engine.rootObjects();
    if (roots.size() == before) {
        fail(url);
    }
    return roots.constLast();
}

} // namespace QmlEngineSetup
