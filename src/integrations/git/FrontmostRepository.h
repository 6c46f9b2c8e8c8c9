// Which repository the frontmost application shows, and the repository last used with each application.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ScreenPlatform;
class Settings;

namespace FrontmostRepository {

/// The key that holds the repository remembered most recently, whatever the application.
inline constexpr auto kGlobalKey = "_global";

/// Where a document path was found.
enum class Source { accessibility, windowTitle, workingFolder };

struct Candidate {
    QString path;
    Source source;
};

/// The top level of the repository the application with `pid` shows, else the one last used with
/// `appIdentifier`, else the one last used at all. A found repository is remembered for the application.
std::optional<QString> resolve(ScreenPlatform *platform, std::optional<qint32> pid,
    const std::optional<QString> &appIdentifier, Settings &settings);

/// The paths the application may be showing, in the order they are tried: the accessibility document of its
/// focused (else first) window, a path in its front window's title, its working folder, then its child
/// processes' working folders, newest first.
QList<Candidate> documentCandidates(ScreenPlatform *platform, qint32 pid);
/// The first candidate that lies inside a repository.
std::optional<QString> documentPath(ScreenPlatform *platform, qint32 pid);

/// A "file://" address or an absolute path as a local path; nothing for anything else.
std::optional<QString> fileFromDocument(const QString &text);
/// The longest existing absolute (or "~/") path in a window title, if any.
std::optional<QString> pathInTitle(const QString &title);
/// The working folder of a process, then those of its children (newest first); "/" and home skipped.
QStringList processFolders(qint32 pid);

std::optional<QString> lastUsed(const Settings &settings, const std::optional<QString> &appIdentifier);
void remember(Settings &settings, const QString &repo, const std::optional<QString> &appIdentifier);
/// Every stored repository path (values of the map), in key order; empty when the stored map is unusable.
QStringList rememberedPaths(const Settings &settings);

} // namespace FrontmostRepository
