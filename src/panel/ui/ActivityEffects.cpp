/*
 * Bridges QML to the ActivityDisplay and LogoTints functions. Each label or style call first
 * rebuilds the activity from its case name, then passes it to the matching rule, so no activity is
 * stored between calls. For the sphere, orbitPhaseNow turns the wall clock into a phase, which
 * orbitFrame takes as an argument and answers with dots.
 */
#include "panel/ui/ActivityEffects.h"

#include "panel/ActivityDisplay.h"

#include <QDateTime>
#include <QJSEngine>
#include <QQmlEngine>
#include <QTimeZone>

using namespace Qt::StringLiterals;

ActivityEffects *ActivityEffects::create(QQmlEngine *, QJSEngine *)
{
    // One instance is made on first use and returned to every engine that asks. C++ ownership is
    // set before it is handed out, since an engine that owned it could delete it under the others.
    static ActivityEffects *instance = new ActivityEffects;
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QString ActivityEffects::visibleText(const QString &kind, const QString &toolStatus) const
{
    return ActivityDisplay::visibleText(ActivityDisplay::fromName(kind, toolStatus));
}

QString ActivityEffects::spokenLabel(const QString &kind, const QString &toolStatus) const
{
    return ActivityDisplay::spokenLabel(ActivityDisplay::fromName(kind, toolStatus));
}

bool ActivityEffects::usesMediumWeight(const QString &kind) const
{
    return ActivityDisplay::usesMediumWeight(ActivityDisplay::fromName(kind, {}));
}

bool ActivityEffects::showsOrbit(const QString &kind) const
{
    return ActivityDisplay::showsOrbit(ActivityDisplay::fromName(kind, {}));
}

bool ActivityEffects::drawsChip(const QString &kind, bool showsBackground) const
{
    return ActivityDisplay::drawsChip(ActivityDisplay::fromName(kind, {}), showsBackground);
}

bool ActivityEffects::runsBorderBeam(const QString &kind) const
{
    return ActivityDisplay::runsBorderBeam(ActivityDisplay::fromName(kind, {}));
}

QVariantList ActivityEffects::orbitFrame(double phase, double width, double height) const
{
    QVariantList dots;
    for (const auto &dot : ActivityDisplay::orbitFrame(phase, width, height)) {
        dots.append(QVariantMap {
            { u"x"_s, dot.x }, { u"y"_s, dot.y }, { u"diameter"_s, dot.diameter }, { u"opacity"_s, dot.opacity } });
    }
    return dots;
}

double ActivityEffects::orbitPhaseNow() const
{
    // The phase counts from a fixed UTC moment and not from a sphere's creation, so spheres
    // started at different times agree. Dividing by 1000.0 keeps the milliseconds as fractions.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    const double seconds = double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    return ActivityDisplay::orbitPhase(seconds);
}

QColor ActivityEffects::logoTint(const QString &assetName) const
{
    return LogoTints::logoTint(assetName).value_or(QColor());
}
