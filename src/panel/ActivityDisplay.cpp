/*
 * Maps an assistant's activity to its texts and drawing choices, and a clock time to the dots of a
 * turning sphere. The functions keep no state, so equal input gives an equal picture. For the
 * animation, orbitPhase() reduces the time to a fraction of a turn and orbitFrame() places the
 * dots for it.
 */
#include "panel/ActivityDisplay.h"

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace ActivityDisplay {

QString visibleText(const AssistantActivity &activity)
{
    // Without a default case, compilers that check enum switches can point here when a kind is
    // added; the return below covers values outside the enum.
    switch (activity.kind) {
    case AssistantActivity::Case::thinking:
        return u"Thinking…"_s;
    case AssistantActivity::Case::searchingWeb:
        return u"Searching the web…"_s;
    case AssistantActivity::Case::creatingImage:
        return u"Creating image…"_s;
    case AssistantActivity::Case::usingTool:
        return activity.toolStatus;
    }
    return {};
}

QString spokenLabel(const AssistantActivity &activity)
{
    switch (activity.kind) {
    case AssistantActivity::Case::thinking:
        return u"Thinking"_s;
    case AssistantActivity::Case::searchingWeb:
        return u"Searching the web"_s;
    case AssistantActivity::Case::creatingImage:
        return u"Creating image"_s;
    case AssistantActivity::Case::usingTool:
        return activity.toolStatus;
    }
    return {};
}

bool usesMediumWeight(const AssistantActivity &activity)
{
    return activity.kind == AssistantActivity::Case::thinking
        || activity.kind == AssistantActivity::Case::creatingImage;
}

bool showsOrbit(const AssistantActivity &activity)
{
    return activity.kind != AssistantActivity::Case::creatingImage;
}

bool drawsChip(const AssistantActivity &activity, bool showsBackground)
{
    return showsBackground
        && (activity.kind == AssistantActivity::Case::searchingWeb
            || activity.kind == AssistantActivity::Case::usingTool);
}

bool runsBorderBeam(const AssistantActivity &activity)
{
    return usesMediumWeight(activity);
}

AssistantActivity fromName(const QString &kind, const QString &toolStatus)
{
    if (kind == u"searchingWeb") {
        return { AssistantActivity::Case::searchingWeb, {} };
    }
    if (kind == u"creatingImage") {
        return { AssistantActivity::Case::creatingImage, {} };
    }
    if (kind == u"usingTool") {
        return { AssistantActivity::Case::usingTool, toolStatus };
    }
    return { AssistantActivity::Case::thinking, {} };
}

QList<Dot> orbitFrame(double phase, double width, double height)
{
    constexpr int count = 14;
    constexpr double goldenStep = 0.7639320225002102; // 3 - sqrt(5)
    const double cx = width / 2;
    const double cy = height / 2;
    const double radius = 0.42 * std::min(width, height);
    QList<Dot> dots;
    dots.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Spaces the dots evenly along the sphere's axis, from 13/14 down to -13/14. The poles at
        // 1 and -1 are not reached, so rho, the ring's radius at that height, stays above 0.
        const double m = 1.0 - (2.0 * i + 1.0) / count;
        const double rho = std::sqrt(1.0 - m * m);
        // The phase turns all dots by the same angle, so phases 0 and 1 give the same picture.
        // Each dot also sits about 137.5 degrees on from the one before, which spreads them
        // without visible columns.
        const double theta = 2.0 * std::numbers::pi * phase + i * std::numbers::pi * goldenStep;
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        // Runs from 0 at the back to 1 at the front, making near dots larger (up to 1.6) and more
        // opaque (up to 0.8).
        const double depth = (rho * s + 1.0) / 2.0;
        Dot dot;
        dot.diameter = 0.8 + 0.8 * depth;
        // 0.94 and 0.34 are close to the cosine and sine of 20 degrees: together the two lines
        // tilt the axis by that much.
        dot.x = cx + radius * (0.94 * rho * c - 0.34 * m);
        dot.y = cy + radius * (0.34 * rho * c + 0.94 * m);
        dot.opacity = 0.22 + 0.58 * depth;
        dots.append(dot);
    }
    return dots;
}

double orbitPhase(double secondsSince2001)
{
    double r = std::fmod(secondsSince2001, orbitPeriod);
    // fmod keeps the sign of its first argument: -0.8 becomes 2.4 here, which is phase 0.75.
    if (r < 0) {
        r += orbitPeriod;
    }
    return r / orbitPeriod;
}

} // namespace ActivityDisplay
