#include "panel/markdown/ProseFadeLogic.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace ProseFadeLogic {

TextChange diff(QStringView oldText, QStringView newText)
{
    if (oldText == newText)
        return { true, oldText.size(), 0 };
    const qsizetype shorter = std::min(oldText.size(), newText.size());
    qsizetype p = 0;
    while (p < shorter && oldText[p] == newText[p])
        ++p;
    qsizetype s = 0;
    while (s < shorter - p && oldText[oldText.size() - 1 - s] == newText[newText.size() - 1 - s])
        ++s;
    return { false, p, newText.size() - p - s };
}

bool startsFade(const TextChange &change, qsizetype oldLength)
{
    return !change.textUnchanged && change.prefix == oldLength && change.inserted >= 1
        && change.inserted <= maxFadedAppend;
}

double fadeFactor(double age)
{
    const double t = age / textFadeDuration;
    const double e = t >= 0 ? std::pow(1 - std::min(t, 1.0), 3) : 1;
    return 0.35 + 0.65 * (1 - e);
}

bool fadeEnded(double age)
{
    return age >= textFadeDuration;
}

} // namespace ProseFadeLogic
