#include "context/screen/ScreenPickerLogic.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ScreenPickerLogic {

int capacity(qsizetype attached)
{
    return static_cast<int>(std::max<qsizetype>(0, attachmentLimit - attached));
}

QStringList toggled(const QStringList &selected, const QString &id, qsizetype attached)
{
    QStringList result = selected;
    if (result.removeAll(id) > 0)
        return result;
    if (attached >= attachmentLimit || result.size() >= capacity(attached))
        return result;
    result.append(id);
    return result;
}

bool isDisabled(const QStringList &selected, const QString &id, qsizetype attached)
{
    return !selected.contains(id) && selected.size() >= capacity(attached);
}

QString addLabel(qsizetype selectedCount)
{
    if (selectedCount < 2)
        return u"Add to Context"_s;
    return u"Add %1 to Context"_s.arg(selectedCount);
}

bool limitReached(qsizetype attached)
{
    return attached >= attachmentLimit;
}

QString statusText(qsizetype selectedCount, qsizetype attached)
{
    if (limitReached(attached))
        return u"Attachment limit reached (%1 items)"_s.arg(attachmentLimit);
    if (selectedCount > 0)
        return u"%1 selected"_s.arg(selectedCount);
    return {};
}

QString tooltip(const QString &title, const QString &subtitle)
{
    if (subtitle == title)
        return title;
    return title + u" — "_s + subtitle;
}

} // namespace ScreenPickerLogic
