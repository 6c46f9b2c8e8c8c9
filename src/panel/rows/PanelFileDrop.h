// What a drop on the panel card attaches.
#pragma once

#include <QList>
#include <QUrl>

namespace PanelFileDrop {

/// The local files among the dropped addresses, in drag order; an empty list refuses the drop.
[[nodiscard]] QList<QUrl> fileUrls(const QList<QUrl> &dropped);

} // namespace PanelFileDrop
