// "/repos" in the panel: the browser over the GitHub API on a local fake server and a real checkout opens
// the panel's repository section, shows the progress strip while it loads, then the screen, and the
// screen's close button closes the section again.
#include "integrations/github/pr/RepoBrowserSheetModel.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/git/LocalRepoScanner.h"
#include "integrations/git/RepoBrowser.h"
#include "integrations/github/GitHubClientLink.h"
#include "panel/ui/SpotlightView.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/GitFixture.h"
#include "support/TestSessionGuard.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// The fake server lists exactly one repository, owner/web, which is what the row count at the end
// of the test rests on.
const QByteArray accountRepos = "[{\"name\":\"web\",\"owner\":{\"login\":\"owner\"},\"private\":false,"
                                "\"default_branch\":\"main\",\"html_url\":\"https://github.com/owner/web\"}]";
} // namespace

class RepoBrowserPanelTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;

private Q_SLOTS:
    void initTestCase()
    {
        // A keyring of this program's own: tests beside it empty the shared test keyring.
        const QString keyringFailure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(keyringFailure.isEmpty(), qPrintable(keyringFailure));
        // This has to come before the token is saved, or the write would go to the keyring other
        // programs share.
        m_keyring.useForThisProcess();
        KeychainStore::saveString(u"gho_panel"_s, KeychainStore::githubTokenItem);
    }
    void cleanupTestCase()
    {
        // Qt Test runs this slot even when initTestCase failed, so the guard is asked again before
        // anything is deleted.
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
    }

    void reposOpensTheSectionThenCloses()
    {
        GitFixture fx;
        QVERIFY(fx.isValid());
        const QString remote = fx.makeBareRemote(u"owner/tool"_s);
        fx.cloneRemote(remote, fx.root() + u"/work/tool"_s);
        FakeHttpServer api;
        QVERIFY(api.start());
        // The override is held as a local, so it stays in force for the browser's requests until
        // the test ends.
        Endpoints::ScopedOverride apiOverride(&Endpoints::githubAPI, api.baseUrl());
        api.on("GET", u"/user/repos"_s)
            .reply(FakeHttpResponse::json(accountRepos));

        ManualClock clock;
        NoRepoDigests digests;
        GitHubClientLink link;
        const QString root = fx.root() + u"/work"_s;
        RepoBrowser browser({ &link, &Settings::shared(), &clock, &digests,
            [root] { return LocalRepoScanner::scan({ root }, 3, false); } });
        EventBus bus;
        SpotlightViewModel model(SpotlightViewModel::Environment::standard());
        // Locals are destroyed in reverse order: the view goes before the sheet and the model it
        // was given, and the sheet before the browser its close callback captures by reference.
        RepoBrowserSheetModel sheet(browser, PullRequestFlow::of(*model.reviewFlows()), { [&browser] { browser.close(); }, {} });
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        view.setRepoBrowser(&sheet);
        QCOMPARE(view.bodySection(), QString());

        browser.open(QString());
        QCOMPARE(view.bodySection(), u"repo"_s);
        // No event loop has run since open(), so the section, the title and the strip's height of
        // 56 must be set within that call.
        QCOMPARE(sheet.progress().value(u"title"_s).toString(), u"Loading repositories…"_s);
        QCOMPARE(view.sectionHeight(), 56.0);

        // The browsing phase can begin while the fetch or the disk scan still runs, so all three
        // conditions are awaited, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(browser.phase() == RepoBrowser::Phase::browsing && !browser.context().isLoadingRemote
                && !browser.context().localRepos.isEmpty(),
            20000);
        QVERIFY(sheet.progress().isEmpty());
        QCOMPARE(view.sectionHeight(), 360.0);
        // The one row is owner/web from the reply, and the one checkout is the clone in work/tool.
        QCOMPARE(sheet.sheet().value(u"rows"_s).toList().size(), 1);
        QCOMPARE(sheet.sheet().value(u"localCount"_s).toInt(), 1);

        // The close button closes on the next turn.
        sheet.dismiss();
        // Nothing has turned the event loop since dismiss(), so the section must still be open;
        // QTRY_COMPARE then turns it until the section is gone.
        QCOMPARE(view.bodySection(), u"repo"_s);
        QTRY_COMPARE(view.bodySection(), QString());
    }
};

QTEST_MAIN(RepoBrowserPanelTest)
#include "repobrowserpaneltest.moc"
