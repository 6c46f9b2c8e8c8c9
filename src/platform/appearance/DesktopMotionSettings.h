// Whether the desktop asks for less motion: GNOME's "enable-animations" (GSettings) and KDE's
// AnimationDurationFactor (kdeglobals), read at start and followed on change.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class QFileSystemWatcher;

namespace DesktopMotion {

/// KDE's answer from the text of a kdeglobals file: true when [KDE] AnimationDurationFactor is
/// zero (or below), false for a positive factor, none when the key is absent or unreadable.
[[nodiscard]] std::optional<bool> kdeReducesMotion(const QByteArray &kdeglobals);

/// The kdeglobals file of this user ($XDG_CONFIG_HOME, else ~/.config).
[[nodiscard]] QString kdeglobalsPath();

} // namespace DesktopMotion

/// @brief Follows the desktop's animation settings (main thread). Either desktop saying "no
/// animations" reduces motion; a desktop with neither setting leaves motion on.
class DesktopMotionSettings : public QObject {
    Q_OBJECT

public:
    /// Reads both settings now and watches them; `kdeglobals` empty: the user's file.
    explicit DesktopMotionSettings(QString kdeglobals = {}, QObject *parent = nullptr);
    ~DesktopMotionSettings() override;

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }

Q_SIGNALS:
    void reduceMotionChanged(bool reduce);

private:
    void reread();
    void watchKdeFile();
    static void gnomeChanged(void *settings, const char *key, void *self);

    QString m_kdeglobals;
    QFileSystemWatcher *m_watcher = nullptr;
    /// The GSettings object of org.gnome.desktop.interface; null when the schema is not installed.
    void *m_gnome = nullptr;
    bool m_reduceMotion = false;
};
