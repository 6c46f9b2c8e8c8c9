#include "panel/composer/FilePickerLogic.h"

#include "context/documents/DocumentExtractor.h"

#include <QDir>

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

QString startFolder()
{
    return QDir::homePath();
}

QStringList patterns(bool includeImages)
{
    // The filter's label lists them in this order: the common kinds lead.
    QStringList result { u"*.pdf"_s, u"*.docx"_s };
    // The extractor keeps its extensions in a set, whose order is arbitrary: sort the rest.
    QStringList text = DocumentExtractor::textExtensions().values();
    text.sort();
    for (const QString &extension : { u"txt"_s, u"md"_s }) {
        if (text.removeAll(extension) > 0)
            result.append(u"*."_s + extension);
    }
    for (const QString &extension : std::as_const(text))
        result.append(u"*."_s + extension);
    if (includeImages) {
        QStringList images = DocumentExtractor::imageExtensions().values();
        images.sort();
        for (const QString &extension : std::as_const(images))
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
