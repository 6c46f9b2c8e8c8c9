/*
 * Asks GIO for the default mailto handler and hands its icon, in text form, to ApplicationIcon;
 * the first result is then kept for the process.
 */
#include "panel/rows/MailAppIcon.h"

#include "platform/x11/ApplicationIcon.h"

#include <QString>

#include <gio/gio.h>

namespace MailAppIcon {

std::optional<QImage> lookUp(int size)
{
    GAppInfo *handler = g_app_info_get_default_for_uri_scheme("mailto");
    if (!handler)
        return std::nullopt;
    std::optional<QImage> image;
    // GIO lends this icon and the handler keeps owning it, so only the text and the handler are
    // released.
    if (GIcon *icon = g_app_info_get_icon(handler)) {
        if (gchar *text = g_icon_to_string(icon)) {
            image = ApplicationIcon::iconImage(QString::fromUtf8(text), size);
            g_free(text);
        }
    }
    g_object_unref(handler);
    return image;
}

const std::optional<QImage> &icon()
{
    static const std::optional<QImage> cached = lookUp(ApplicationIcon::preferredSize);
    return cached;
}

} // namespace MailAppIcon
