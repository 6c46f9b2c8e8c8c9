/*
 * Checks which folders the scanner takes for checkouts, how far it walks and what it reports when
 * it can't go on, and then how the results are combined with settings. Most checkouts are
 * imitations made of a few files; git itself runs where a linked worktree or a real repository is
 * needed. Each test gets a fresh fixture and builds its tree before scanning, because the scan
 * reads the disk as it stands at that moment.
 */
#include "integrations/git/LocalRepoScanner.h"
#include "base/settings/Settings.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/LocalCheckouts.h"
#include "support/GitFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// A folder that looks like a checkout to the scanner (no git run needed).
void fakeCheckout(const QString &path, const QString &url = {})
{
    // HEAD and the logs folder are enough for the scanner, which keeps the tests quick. A config
    // is written only when there is an address to put in it.
    QDir().mkpath(path + u"/.git/logs"_s);
    GitFixture::writeFile(path + u"/.git/HEAD"_s, "ref: refs/heads/main\n");
    if (!url.isEmpty())
        GitFixture::writeFile(path + u"/.git/config"_s, "[remote \"origin\"]\n\turl = " + url.toUtf8() + "\n");
}

// Sorted, so the comparisons don't depend on the order in which folders were visited.
QStringList folderNames(const QList<LocalRepoLogic::LocalRepo> &repos)
{
    QStringList out;
    for (const auto &r : repos)
        out.append(r.folderName());
    out.sort();
    return out;
}

} // namespace

class LocalRepoScannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GitFixture> fx;
    // Paths lie below "tree" and not in the fixture's root, so a scan of at("") doesn't meet the
    // fixture's other folders.
    QString at(const QString &p) const { return fx->root() + u"/tree/"_s + p; }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<GitFixture>();
        QVERIFY(fx->isValid());
    }
    void cleanup() { fx.reset(); }

    void walkRules()
    {
        fakeCheckout(at(u"a"_s));
        fakeCheckout(at(u"a/nested"_s)); // inside a checkout: never reached
        fakeCheckout(at(u"x/y/three"_s)); // depth 3: found
        fakeCheckout(at(u"x/y/z/four"_s)); // depth 4: not found
        // The next three lie within the depth limit of 3, so their absence from the result is due
        // to their parents' names: node_modules, a leading dot and an .app bundle.
        fakeCheckout(at(u"node_modules/dep"_s));
        fakeCheckout(at(u"x/.cache/hidden"_s));
        fakeCheckout(at(u"x/Tool.app/inner"_s));
        QDir().mkpath(at(u"links"_s));
        QFile::link(at(u"x"_s), at(u"links/to-x"_s));
        // A linked worktree made by git itself.
        const QString main = fx->makeRepository(at(u"m/main"_s));
        // No branch is named, so git creates one called after the last piece of the path, which is
        // the "wt" expected further down.
        fx->git({ u"worktree"_s, u"add"_s, u"-q"_s, at(u"m/wt"_s) }, main);
        // A ".git" file without a usable pointer: an ordinary folder, walked into.
        GitFixture::writeFile(at(u"broken/.git"_s), "nonsense");
        fakeCheckout(at(u"broken/inside"_s));

        // With false as the third argument linked worktrees are left out, so m/wt is missing
        // although it lies within reach.
        auto result = LocalRepoScanner::scan({ at(QString()) }, 3, false);
        QCOMPARE(folderNames(result.repos), (QStringList { u"a"_s, u"inside"_s, u"main"_s, u"three"_s }));
        QVERIFY(!result.truncated);
        QVERIFY(result.unreadableRoots.isEmpty());

        // The same folder with true lists the worktree beside its main repository.
        result = LocalRepoScanner::scan({ at(u"m"_s) }, 3, true);
        QCOMPARE(folderNames(result.repos), (QStringList { u"main"_s, u"wt"_s }));
        const auto wt = std::find_if(
            result.repos.cbegin(), result.repos.cend(), [](const auto &r) { return r.folderName() == "wt"_L1; });
        // The iterator can be used without a check because the comparison above has already ended
        // the test if "wt" is missing.
        QVERIFY(wt->isLinkedWorktree);
        QCOMPARE(wt->branch, std::optional<QString>(u"wt"_s));
        // A root that is a checkout yields just that one; skip rules do not apply to roots.
        QCOMPARE(folderNames(LocalRepoScanner::scan({ at(u"node_modules/dep"_s) }, 3, false).repos),
            QStringList { u"dep"_s });
    }

    void budgetAndUnreadableRoots()
    {
        for (int i = 0; i < 5; ++i)
            QDir().mkpath(at(u"r1/d%1"_s.arg(i)));
        fakeCheckout(at(u"r2/repo"_s));
        const QString locked = at(u"locked"_s);
        QDir().mkpath(locked);
        // Takes away every permission so that listing the folder fails for an ordinary user.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        const QString missing = at(u"missing"_s);

        // A superuser lists even a folder without permissions.
        const bool lockedIsUnreadable = !LocalRepoScanner::listDirectory(locked).has_value();
        auto result = LocalRepoScanner::scan({ missing, locked, at(u"r2"_s) }, 3, false);
        // The permissions are put back before the first check, since a failing check leaves the
        // function at once and the fixture must still be able to remove the folder.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QStringList expectedUnreadable
            = lockedIsUnreadable ? QStringList { missing, locked } : QStringList { missing };
        // Unreadable roots are reported in the order given, and they don't keep the scan from
        // reaching r2.
        QCOMPARE(result.unreadableRoots, expectedUnreadable);
        QCOMPARE(result.repos.size(), 1);

        // Six listings for r1 (failed listings count too): the budget runs out and r2 is never listed.
        result = LocalRepoScanner::scan({ missing, at(u"r1"_s), at(u"r2"_s) }, 3, false, 7);
        // The count is 1 for the missing root, 1 for r1 itself and 5 for its subfolders, which
        // uses up all 7.
        QVERIFY(result.truncated);
        // A root that was never reached is reported in the same list as one that couldn't be read;
        // the truncated flag tells the two cases apart.
        QCOMPARE(result.unreadableRoots, (QStringList { missing, at(u"r2"_s) }));
        QVERIFY(result.repos.isEmpty());
        QVERIFY(LocalRepoScanner::scan({}, 3, false).repos.isEmpty());
    }

    void defaultRootsAndRecentRepos()
    {
        // These settings are shared by the whole process, so each step below writes the extra
        // roots anew before relying on them.
        Settings &settings = Settings::shared();
        const QString home = fx->home();
        fakeCheckout(home + u"/Developer/dev-repo"_s, u"git@github.com:Owner/Dev-Repo.git"_s);
        fakeCheckout(home + u"/Projects/p"_s, u"https://www.github.com/owner/dev-repo"_s);
        fakeCheckout(home + u"/extra/e"_s);
        GitFixture::writeFile(home + u"/afile"_s, "x");
        // The blank entry, the plain file and the missing folder are dropped, and "~" stands for
        // the home folder. The last entry is cleaned to ~/Projects, which is already a default
        // root and so appears once.
        settings.setStoredValue(u"githubExtraScanRoots"_s,
            QStringList { u"  "_s, u"~/extra"_s, u"~/afile"_s, u"~/nope"_s, u"~/Projects/../Projects"_s });
        QCOMPARE(LocalRepoScanner::defaultRoots(settings),
            (QStringList { home + u"/Developer"_s, home + u"/extra"_s, home + u"/Projects"_s }));
        // The home folder contains Developer and Projects, so they are dropped as roots and
        // nothing is walked twice.
        settings.setStoredValue(u"githubExtraScanRoots"_s, QStringList { u"~"_s });
        QCOMPARE(LocalRepoScanner::defaultRoots(settings), QStringList { home });

        // A repository used by /pr outside every root is taken in; the slug map keeps the most active checkout.
        settings.setStoredValue(u"githubExtraScanRoots"_s, QStringList {});
        const QString elsewhere = fx->makeRepository(fx->root() + u"/elsewhere/used"_s);
        FrontmostRepository::remember(settings, elsewhere, u"code"_s);
        // Dates p's .git folder back to 1970 so that dev-repo is the more active of the two. This
        // must come after the files are made, since creating entries in a folder renews its time.
        QCOMPARE(QProcess::execute(u"touch"_s, { u"-d"_s, u"@1000"_s, home + u"/Projects/p/.git"_s }), 0);
        const auto result = LocalCheckouts::scanWithRecentRepos(settings);
        QCOMPARE(folderNames(result.repos), (QStringList { u"dev-repo"_s, u"p"_s, u"used"_s }));
        const QVariantMap saved = settings.storedValue(u"githubLocalRepoPaths"_s).toMap();
        // Two checkouts share this slug and "used" has no remote, so three repositories give a
        // single key, in lower case.
        QCOMPARE(saved.keys(), QStringList { u"owner/dev-repo"_s });
        QCOMPARE(saved.value(u"owner/dev-repo"_s).toString(), home + u"/Developer/dev-repo"_s);
        QCOMPARE(LocalCheckouts::existingCloneFolderNames(settings), QSet<QString> { u"dev-repo"_s });
    }

    void cloneFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << u" tool "_s << QStringList {} << u"tool"_s;
        // The first name to try after "tool" is "tool-2"; it is taken as well, so the result is
        // "tool-3".
        QTest::newRow("third") << u"tool"_s << QStringList { u"tool"_s, u"tool-2"_s } << u"tool-3"_s;
        // Names are compared with case, so "Tool" is free although "tool" exists.
        QTest::newRow("case counts") << u"Tool"_s << QStringList { u"tool"_s } << u"Tool"_s;
        // A name that starts with a dot or holds a slash is refused, not repaired, and the refusal
        // is shown here as an empty string.
        QTest::newRow("dot") << u".hidden"_s << QStringList {} << QString();
        QTest::newRow("slash") << u"a/b"_s << QStringList {} << QString();
    }
    void cloneFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QCOMPARE(LocalCheckouts::cloneFolderName(name, QSet<QString>(taken.cbegin(), taken.cend())).value_or(QString()),
            expected);
    }
};

QTEST_GUILESS_MAIN(LocalRepoScannerTest)
#include "localreposcannertest.moc"
