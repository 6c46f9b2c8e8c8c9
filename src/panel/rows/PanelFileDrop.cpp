/*
 * Filters dropped addresses down to valid file URLs with a non-empty local path, keeping order and
 * duplicates.
 */
#include "panel/rows/PanelFileDrop.h"

namespace PanelFileDrop {

QList<QUrl> fileUrls(const QList<QUrl> &dropped)
{
    QList<QUrl> files;
    for (const QUrl &url : dropped) {
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url);
    }
    return files;
}

} // namespace PanelFileDrop
