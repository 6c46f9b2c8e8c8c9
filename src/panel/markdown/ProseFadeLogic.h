// The fade-in of streamed prose: a short append at the end fades in over 0.16 s, starting at 35 % of its
// colour's opacity and easing out; any other change ends the running fades.
#pragma once

#include <QtCore/QStringView>
#include <QtGlobal>

namespace ProseFadeLogic {

inline constexpr double textFadeDuration = 0.16;
inline constexpr qsizetype maxFadedAppend = 96;

/// @brief What an update did to the shown text (UTF-16 positions).
struct TextChange {
    bool textUnchanged = false;
    qsizetype prefix = 0; ///< common prefix with the old text
    qsizetype inserted = 0; ///< units that replaced the old middle
};

/// The common prefix and suffix of two texts and the length of the new middle.
TextChange diff(QStringView oldText, QStringView newText);
/// Whether the change starts a fade: a pure append at the end of 1 to 96 units.
bool startsFade(const TextChange &change, qsizetype oldLength);
/// The opacity factor of text that began fading `age` seconds ago: 0.35 rising to 1 (ease-out cubic).
double fadeFactor(double age);
/// Whether a fade of that age is over.
bool fadeEnded(double age);

} // namespace ProseFadeLogic
