#include "panel/composer/DesktopEntries.h"

#include <QByteArray>
#include <QFile>

#include <gio/gdesktopappinfo.h>

#include <memory>

namespace DesktopEntries {

namespace {

struct GObjectFree {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct KeyFileFree {
    void operator()(GKeyFile *file) const { g_key_file_unref(file); }
};

QString takeString(gchar *text)
{
    QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

} // namespace

Reading read(const QString &path)
{
    Reading reading;
    const QByteArray local = QFile::encodeName(path);
    std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), local.constData(), G_KEY_FILE_NONE, nullptr)) {
        reading.malformed = true;
        return reading;
    }
    std::unique_ptr<GDesktopAppInfo, GObjectFree> info(g_desktop_app_info_new_from_keyfile(keys.get()));
    if (!info || g_desktop_app_info_get_is_hidden(info.get()) || !g_app_info_should_show(G_APP_INFO(info.get())))
        return reading;
    Entry entry;
    const char *name = g_app_info_get_name(G_APP_INFO(info.get()));
    entry.name = name ? QString::fromUtf8(name) : QString();
    entry.icon = takeString(g_desktop_app_info_get_string(info.get(), "Icon"));
    const char *wmClass = g_desktop_app_info_get_startup_wm_class(info.get());
    entry.startupWMClass = wmClass ? QString::fromUtf8(wmClass) : QString();
    reading.entry = entry;
    return reading;
}

std::optional<QString> launch(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    std::unique_ptr<GDesktopAppInfo, GObjectFree> info(g_desktop_app_info_new_from_filename(local.constData()));
    if (!info)
        return QStringLiteral("The application's entry can no longer be read.");
    GError *error = nullptr;
    if (g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error))
        return std::nullopt;
    QString sentence = error ? QString::fromUtf8(error->message) : QStringLiteral("The application did not start.");
    if (error)
        g_error_free(error);
    return sentence;
}

} // namespace DesktopEntries
