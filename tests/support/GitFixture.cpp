#include "support/GitFixture.h"

#include "base/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

GitFixture::GitFixture()
{
    if (!m_dir.isValid())
        return;
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_oldHome = qgetenv("HOME");
    m_hadGlobal = qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL");
    m_oldGlobal = qgetenv("GIT_CONFIG_GLOBAL");
    QDir().mkpath(home());
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("GIT_CONFIG_GLOBAL", QFile::encodeName(globalConfig()));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    writeFile(globalConfig(),
        "[user]\n\tname = Test User\n\temail = test@example.com\n"
        "[init]\n\tdefaultBranch = main\n"
        "[protocol \"file\"]\n\tallow = always\n");
    Settings::useIsolatedStorageForTests(m_dir.path() + u"/settings.json"_s);
    m_ok = true;
}

GitFixture::~GitFixture()
{
    if (m_hadHome)
        qputenv("HOME", m_oldHome);
    else
        qunsetenv("HOME");
    if (m_hadGlobal)
        qputenv("GIT_CONFIG_GLOBAL", m_oldGlobal);
    else
        qunsetenv("GIT_CONFIG_GLOBAL");
    qunsetenv("GIT_CONFIG_NOSYSTEM");
}

int GitFixture::gitStatus(const QStringList &arguments, const QString &directory) const
{
    QProcess p;
    p.setWorkingDirectory(directory);
    p.start(u"/usr/bin/git"_s, arguments);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return -1;
    if (p.exitCode() != 0)
        qWarning().noquote() << "git" << arguments.join(u' ') << "failed:" << p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::optional<QString> GitFixture::git(const QStringList &arguments, const QString &directory) const
{
    QProcess p;
    p.setWorkingDirectory(directory);
    p.start(u"/usr/bin/git"_s, arguments);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "git" << arguments.join(u' ') << "failed:" << p.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool GitFixture::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

bool GitFixture::commitFile(const QString &repo, const QString &file, const QByteArray &content, const QString &message)
{
    if (!writeFile(repo + u'/' + file, content))
        return false;
    return git({ u"add"_s, u"--"_s, file }, repo) && git({ u"commit"_s, u"-q"_s, u"-m"_s, message }, repo);
}

QString GitFixture::makeRepository(const QString &path)
{
    QDir().mkpath(path);
    git({ u"init"_s, u"-q"_s, u"-b"_s, u"main"_s }, path);
    commitFile(path, u"README.md"_s, "# Project\n", u"Initial commit"_s);
    return QDir::cleanPath(path);
}

QString GitFixture::makeBareRemote(const QString &name)
{
    const QString bare = root() + u"/remotes/"_s + name + u".git"_s;
    QDir().mkpath(bare);
    git({ u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s }, bare);
    const QString seed = root() + u"/seed-"_s + QString(name).replace(u'/', u'-');
    makeRepository(seed);
    git({ u"push"_s, u"-q"_s, QUrl::fromLocalFile(bare).toString(), u"main"_s }, seed);
    QDir(seed).removeRecursively();
    return bare;
}

QString GitFixture::cloneRemote(const QString &remote, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    git({ u"clone"_s, u"-q"_s, QUrl::fromLocalFile(remote).toString(), path }, root());
    return QDir::cleanPath(path);
}
