#include "platform/appearance/DesktopMotionSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

// GLib's "signals" macro clashes with Qt's keyword.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

Q_LOGGING_CATEGORY(lcDesktopMotion, "tamsorvell.pravel.DesktopMotion")

namespace {

constexpr const char *gnomeSchema = "org.gnome.desktop.interface";
constexpr const char *gnomeKey = "enable-animations";

} // namespace

namespace DesktopMotion {

std::optional<bool> kdeReducesMotion(const QByteArray &kdeglobals)
{
    bool inKde = false;
    std::optional<bool> found;
    for (QByteArray line : kdeglobals.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inKde = line == "[KDE]";
            continue;
        }
        if (!inKde)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        // A key may carry a locale or flags suffix ("Key[$i]").
        QByteArray key = line.left(eq).trimmed();
        if (const qsizetype bracket = key.indexOf('['); bracket > 0)
            key = key.left(bracket);
        if (key != "AnimationDurationFactor")
            continue;
        bool ok = false;
        const double factor = line.mid(eq + 1).trimmed().toDouble(&ok);
        if (ok)
            found = factor <= 0;
    }
    return found;
}

QString kdeglobalsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/kdeglobals";
}

} // namespace DesktopMotion

DesktopMotionSettings::DesktopMotionSettings(QString kdeglobals, QObject *parent)
    : QObject(parent)
    , m_kdeglobals(kdeglobals.isEmpty() ? DesktopMotion::kdeglobalsPath() : std::move(kdeglobals))
    , m_watcher(new QFileSystemWatcher(this))
{
    // g_settings_new aborts on a schema that is not installed: look it up first.
    if (GSettingsSchemaSource *source = g_settings_schema_source_get_default()) {
        if (GSettingsSchema *schema = g_settings_schema_source_lookup(source, gnomeSchema, TRUE)) {
            if (g_settings_schema_has_key(schema, gnomeKey)) {
                m_gnome = g_settings_new(gnomeSchema);
                g_signal_connect(m_gnome, "changed::enable-animations", G_CALLBACK(&DesktopMotionSettings::gnomeChanged), this);
            }
            g_settings_schema_unref(schema);
        }
    }
    // The file is usually replaced, not written in place: watch its folder too.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        watchKdeFile();
        reread();
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchKdeFile();
        reread();
    });
    watchKdeFile();
    reread();
    qCInfo(lcDesktopMotion) << "Desktop animation settings: GNOME" << (m_gnome != nullptr) << "reduce motion"
                            << m_reduceMotion;
}

DesktopMotionSettings::~DesktopMotionSettings()
{
    if (m_gnome) {
        g_signal_handlers_disconnect_by_data(m_gnome, this);
        g_object_unref(m_gnome);
    }
}

void DesktopMotionSettings::gnomeChanged(void *, const char *, void *self)
{
    static_cast<DesktopMotionSettings *>(self)->reread();
}

void DesktopMotionSettings::watchKdeFile()
{
    const QString folder = QFileInfo(m_kdeglobals).absolutePath();
    if (QFileInfo::exists(folder) && !m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    if (QFileInfo::exists(m_kdeglobals) && !m_watcher->files().contains(m_kdeglobals))
        m_watcher->addPath(m_kdeglobals);
}

void DesktopMotionSettings::reread()
{
    bool reduce = false;
    if (m_gnome && !g_settings_get_boolean(static_cast<GSettings *>(m_gnome), gnomeKey))
        reduce = true;
    QFile file(m_kdeglobals);
    if (file.open(QIODevice::ReadOnly) && DesktopMotion::kdeReducesMotion(file.read(1 << 20)).value_or(false))
        reduce = true;
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    qCInfo(lcDesktopMotion) << "Reduce motion:" << reduce;
    Q_EMIT reduceMotionChanged(reduce);
}
