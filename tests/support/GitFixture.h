#pragma once

// Real git repositories in a temporary folder for tests: a private HOME and global git configuration (no
// system configuration), and bare repositories that act as remotes through file:// addresses.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class GitFixture {
public:
    /// Sets HOME, GIT_CONFIG_GLOBAL and GIT_CONFIG_NOSYSTEM for this process and isolates the user defaults.
    GitFixture();
    ~GitFixture();
    GitFixture(const GitFixture &) = delete;
    GitFixture &operator=(const GitFixture &) = delete;

    [[nodiscard]] bool isValid() const { return m_ok; }
    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    [[nodiscard]] QString globalConfig() const { return m_dir.path() + QStringLiteral("/gitconfig"); }

    /// Runs git directly (not through the code under test); QFAIL-style messages go to the log.
    /// Returns standard output trimmed, or nothing when git exits non-zero.
    std::optional<QString> git(const QStringList &arguments, const QString &directory) const;
    /// Runs git and returns the exit code.
    int gitStatus(const QStringList &arguments, const QString &directory) const;

    /// A bare repository `<root>/remotes/<name>.git` with one commit on "main".
    QString makeBareRemote(const QString &name);
    /// A clone of the bare remote at `path` (its origin is the remote's file:// address).
    QString cloneRemote(const QString &remote, const QString &path);
    /// A repository at `path` with one commit on "main" and no remote.
    QString makeRepository(const QString &path);

    static bool writeFile(const QString &path, const QByteArray &content);
    /// Writes `file` (relative to the repository) and commits it.
    bool commitFile(const QString &repo, const QString &file, const QByteArray &content, const QString &message);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldGlobal;
    bool m_hadHome = false;
    bool m_hadGlobal = false;
    bool m_ok = false;
};
