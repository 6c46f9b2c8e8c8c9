// Preparing a QML engine for the Quorvel module and loading screens into it.
#pragma once

#include <QString>
#include <QUrl>

class QImage;
class QQmlEngine;
class QQmlApplicationEngine;
class QObject;
class QQmlImageProviderBase;

namespace QmlEngineSetup {

/// The import path that holds the module (the static plugin's resources).
inline constexpr auto importPath = "qrc:/qt/qml";

/// Adds the module's import path to the engine, and a fresh instance of every image provider added
/// below; call before loading anything.
void prepare(QQmlEngine &engine);

/// Makes every engine prepared from now on carry the image provider `id`, built by `make` (the
/// engine owns what it returns). The screens' own image kinds add themselves when their library
/// loads, so this kit names none of them. Returns true, for use in a static initialiser.
bool addImageProvider(const char *id, QQmlImageProviderBase *(*make)());

/// The resource address of a screen of the module, for example "AuthView.qml".
[[nodiscard]] QUrl screenUrl(const QString &fileName);

/// `image` as a PNG data address QML's Image shows; empty for a null image.
[[nodiscard]] QString imageDataUrl(const QImage &image);

/// Loads `url` into the engine; a screen that fails to build is a fatal error (no silent blank
/// window). Returns the root object.
QObject *loadOrDie(QQmlApplicationEngine &engine, const QUrl &url);

} // namespace QmlEngineSetup
