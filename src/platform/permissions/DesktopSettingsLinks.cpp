/*
 * Finds and starts a desktop settings tool for a pane, and passes links that meet a scheme and
 * target check to the desktop's handler. The search takes its PATH as an argument, so it can run
 * without the process's environment.
 */
#include "platform/permissions/DesktopSettingsLinks.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

using namespace Qt::StringLiterals;

namespace DesktopSettingsLinks {

std::optional<Command> commandFor(Pane pane, const QString &pathVariable)
{
    const bool sound = pane == Pane::sound;
    const QList<Command> candidates {
        { u"gnome-control-center"_s, { sound ? u"sound"_s : u"universal-access"_s } },
        { u"systemsettings"_s, { sound ? u"kcm_pulseaudio"_s : u"kcm_access"_s } },
        { u"systemsettings5"_s, { sound ? u"kcm_pulseaudio"_s : u"kcm_access"_s } },
    };
    const QStringList directories = pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // findExecutable falls back to the process's own PATH when given no directories, so an empty
    // variable must stop here.
    if (directories.isEmpty())
        return std::nullopt;
    // Tool order outranks directory order: with "/a:/b", gnome-control-center in /b wins over
    // systemsettings in /a.
    for (const Command &candidate : candidates) {
        const QString found = QStandardPaths::findExecutable(candidate.program, directories);
        if (!found.isEmpty())
            return Command { found, candidate.arguments };
    }
    return std::nullopt;
}

bool openPane(Pane pane)
{
    const std::optional<Command> command
        = commandFor(pane, QProcessEnvironment::systemEnvironment().value(u"PATH"_s));
    return command && QProcess::startDetached(command->program, command->arguments);
}

bool isOpenableLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto link has no host; its target is the path, so a bare "mailto:" is refused.
    if (scheme == "mailto"_L1)
        return !url.path().isEmpty();
    return (scheme == "http"_L1 || scheme == "https"_L1) && !url.host().isEmpty();
}

bool openUrlString(const QString &text)
{
    if (!isOpenableLink(text))
        return false;
    // Trimmed and parsed as in the check, so the link opened is the one checked.
    return QDesktopServices::openUrl(QUrl(text.trimmed(), QUrl::StrictMode));
}

} // namespace DesktopSettingsLinks
