// The activity label's texts and the dot sphere's frames, for QML.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief QML access to ActivityDisplay. Activities are named by their case ("thinking",
/// "searchingWeb", "creatingImage", "usingTool" with the tool's text).
class ActivityEffects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ActivityEffects *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString visibleText(const QString &kind, const QString &toolStatus) const;
    Q_INVOKABLE QString spokenLabel(const QString &kind, const QString &toolStatus) const;
    Q_INVOKABLE bool usesMediumWeight(const QString &kind) const;
    Q_INVOKABLE bool showsOrbit(const QString &kind) const;
    Q_INVOKABLE bool drawsChip(const QString &kind, bool showsBackground) const;
    Q_INVOKABLE bool runsBorderBeam(const QString &kind) const;
    /// The dots of one frame as maps {x, y, diameter, opacity}.
    Q_INVOKABLE QVariantList orbitFrame(double phase, double width, double height) const;
    /// The shared phase now (every sphere on screen turns in step).
    Q_INVOKABLE double orbitPhaseNow() const;
    /// The brand tint of a logo asset, or an invalid colour when it has none.
    Q_INVOKABLE QColor logoTint(const QString &assetName) const;

private:
    using QObject::QObject;
};
