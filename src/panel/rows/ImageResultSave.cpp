/*
 * Saves the picture bytes through a QSaveFile, so the chosen file keeps its earlier content until
 * commit puts the finished one in its place.
 */
#include "panel/rows/ImageResultSave.h"

#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace ImageResultSave {

std::optional<QString> write(const QString &path, const QByteArray &png)
{
    QSaveFile file(path);
    const auto failure = [&]() -> QString {
        return u"Couldn't save "_s + QFileInfo(path).fileName() + u": "_s + file.errorString() + u'.';
    };
    if (!file.open(QIODevice::WriteOnly))
        return failure();
    if (file.write(png) != png.size()) {
        // The sentence is built before cancelWriting so that it carries the error of the write
        // itself.
        const QString sentence = failure();
        file.cancelWriting();
        return sentence;
    }
    if (!file.commit())
        return failure();
    return std::nullopt;
}

} // namespace ImageResultSave
