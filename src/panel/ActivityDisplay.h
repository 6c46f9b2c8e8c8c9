// How an assistant activity is drawn: texts, weight, dot sphere, chip; and the dot sphere's frames.
#pragma once

#include "composer/LogoTints.h"
#include "panel/markdown/AnswerAreaLogic.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace ActivityDisplay {

/// "Thinking…", "Searching the web…", "Creating image…" or the tool's text unchanged.
[[nodiscard]] QString visibleText(const AssistantActivity &activity);
/// The screen-reader label: the visible text without its ellipsis (the tool's text unchanged).
[[nodiscard]] QString spokenLabel(const AssistantActivity &activity);
/// Thinking and creating an image are drawn medium; the others regular.
[[nodiscard]] bool usesMediumWeight(const AssistantActivity &activity);
/// Every activity but creating an image shows the dot sphere.
[[nodiscard]] bool showsOrbit(const AssistantActivity &activity);
/// Web searches and tools are drawn as a chip when the caller asks for a background.
[[nodiscard]] bool drawsChip(const AssistantActivity &activity, bool showsBackground);
/// The border beam runs while thinking or creating an image.
[[nodiscard]] bool runsBorderBeam(const AssistantActivity &activity);
/// Parses the case names used by the screens ("thinking", "searchingWeb", "creatingImage",
/// "usingTool"); an unknown name is thinking.
[[nodiscard]] AssistantActivity fromName(const QString &kind, const QString &toolStatus);

/// One dot of the turning sphere, in the canvas' coordinates (y down).
struct Dot {
    double x = 0;
    double y = 0;
    double diameter = 0;
    double opacity = 0;
};

/// Seconds of one revolution of the sphere.
inline constexpr double orbitPeriod = 3.2;

/// The fourteen dots for `phase` (fraction of a revolution) on a `width` by `height` canvas, in
/// paint order.
[[nodiscard]] QList<Dot> orbitFrame(double phase, double width, double height);
/// The phase of every sphere on screen at `secondsSince2001` (so all turn in step).
[[nodiscard]] double orbitPhase(double secondsSince2001);

} // namespace ActivityDisplay

