#include "panel/composer/FilePickerLogic.h"

#include "context/documents/DocumentExtractor.h"

using namespace Qt::StringLiterals;

namespace FilePickerLogic {

QString message(bool includeImages)
{
    return includeImages ? u"Choose images, PDF, Word, or text files"_s : u"Choose PDF, Word, or text files"_s;
}

QString acceptLabel()
{
    return u"Add"_s;
}

QStringList patterns(bool includeImages)
{
    QStringList result;
    for (const QString &extension : DocumentExtractor::textExtensions())
        result.append(u"*."_s + extension);
    result << u"*.pdf"_s << u"*.docx"_s;
    if (includeImages) {
        for (const QString &extension : DocumentExtractor::imageExtensions())
            result.append(u"*."_s + extension);
    }
    return result;
}

QStringList nameFilters(bool includeImages)
{
    const QString label = includeImages ? u"Images, PDF, Word, or text files"_s : u"PDF, Word, or text files"_s;
    // The dialog matches names case-sensitively here: offer "REPORT.PDF" too.
    const QStringList lower = patterns(includeImages);
    QStringList both = lower;
    for (const QString &pattern : lower)
        both.append(pattern.toUpper());
    return { label + u" ("_s + both.join(u' ') + u')' };
}

} // namespace FilePickerLogic
