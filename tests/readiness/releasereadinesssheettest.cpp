// The release readiness sheet drawn offscreen over the real model: each screen's pieces and what
// its controls call, and the whole road in the root screen ("/release" through the real router,
// a repository and a pull request from the fake GitHub API, the check, the findings, the draft, the
// copy and the close), compact and in chat mode.
// test-lock: github-token
#include "ReadinessFixture.h"
#include "../panel/RootScreenScene.h"
#include "../support/QuickItems.h"

#include "app/ReleaseReadinessWiring.h"
#include "base/EventBus.h"
#include "base/settings/SettingsKeys.h"
#include "app/ComposerWiring.h"
#include "conversation/SpotlightViewModel.h"
#include "readiness/ReleaseReadinessTexts.h"
#include "readiness/ui/ReleaseReadinessView.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;
using namespace ReadinessFixture;
using QuickTesting::itemsNamed;
using QuickTesting::textsOf;
using QuickTesting::Visibility;
using Phase = ReleaseReadinessModel::Phase;

namespace {

// The same push time for each entry, so it cannot put one repository ahead of another, and the
// first row can be expected to be the one served first.
QJsonObject repoObject(const QString &owner, const QString &name)
{
    return { { u"name"_s, name }, { u"owner"_s, QJsonObject { { u"login"_s, owner } } },
        { u"html_url"_s, QString(u"https://github.com/"_s + owner + u'/' + name) }, { u"default_branch"_s, u"main"_s },
        { u"pushed_at"_s, u"2026-12-01T10:00:00Z"_s } };
}

/// The one visible item named `name` below `root`; null when none or several show.
QQuickItem *shown(QQuickItem *root, const QString &name)
{
    // Hidden items are left out, and two visible ones give null just like none, so a screen drawn
    // twice fails a test as a missing one does. Callers that use the result directly must first
    // have made sure that the item shows.
    const QList<QQuickItem *> items = itemsNamed(root, name, Visibility::VisibleOnly);
    return items.size() == 1 ? items.first() : nullptr;
}

/// Presses a button as a click would.
bool press(QQuickItem *button)
{
    // Emits the signal directly, without a mouse position, so layout plays no part. Null and
    // disabled buttons give false, which lets QVERIFY(press(shown(...))) fail cleanly when the
    // item is missing. The handlers have run by the time this returns.
    return button && button->isEnabled() && QMetaObject::invokeMethod(button, "clicked");
}

// A finished exchange of one question and one answer. Loading it puts the root screen into its
// chat layout.
ChatSession earlier()
{
    ChatSession session;
    session.id = u"C"_s;
    session.title = u"Earlier"_s;
    session.messages = { { u"user"_s, u"Earlier"_s, std::nullopt }, { u"assistant"_s, u"Yes."_s, std::nullopt } };
    // Kept equal to the number of messages above; a change to one needs a change to the other.
    session.messageCount = 2;
    session.modelID = u"claude-sonnet-4-6"_s;
    // The start of 2026 in UTC, a fixed time so that the session does not depend on the clock.
    session.startedAt = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    return session;
}

} // namespace

// Three tests show the sheet alone and drive its model directly; the last one takes the whole way
// through the root screen. The fake server, settings, token and clipboard are shared, so init()
// resets the server and the saved repository before each test and each data row.
class ReleaseReadinessSheetTest : public QObject {
    Q_OBJECT
    GitHubSide m_github;

    // Serves acme/api first, then web1, web2 and so on up to the given number. Only api has a pull
    // list, so tests that go on to the pulls must choose that one.
    void serveLists(int repositories = 2)
    {
        QJsonArray repos { repoObject(u"acme"_s, u"api"_s) };
        for (int i = 1; i < repositories; ++i)
            repos.append(repoObject(u"acme"_s, u"web"_s + QString::number(i)));
        m_github.server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json(repos));
        m_github.server.on("GET", u"/repos/acme/api/pulls"_s).reply([](const RecordedRequest &request) {
            // Only the open state has a pull, #42; any other state gets an empty list. Changing
            // the filter thus leads to the empty-list footer.
            const bool open = request.query.queryItemValue(u"state"_s) == u"open"_s;
            return FakeHttpResponse::json(open ? QJsonArray { pullObject(42, PullShape {}) } : QJsonArray {});
        });
    }

    /// The sheet alone over `model`, shown 480 by 900 (tall enough that nothing scrolls).
    bool makeSheet(RootScreenScene &scene, ReleaseReadinessModel &model)
    {
        {
            // A screen that does not build is reported before it is made.
            QmlEngineSetup::prepare(scene.engine);
            // Compiles the screen by itself first, so that a mistake in the QML ends up in
            // scene.error, which the callers print. The component is gone before the real screen
            // is made.
            QQmlComponent check(&scene.engine, QmlEngineSetup::screenUrl(u"ReleaseReadinessSheet.qml"_s));
            if (!check.isReady()) {
                scene.error = check.errorString();
                return false;
            }
        }
        // The sheet gets a pointer to the model. Tests therefore declare the model before the
        // scene: locals are destroyed in reverse order, so the sheet goes first.
        if (!scene.createScreen(u"ReleaseReadinessSheet.qml"_s, { { u"model"_s, QVariant::fromValue(&model) } }))
            return false;
        return scene.show(QSize(480, 900), true);
    }

    // Null if there is no sheet or its "view" property holds something else.
    static ReleaseReadinessView *viewOf(QQuickItem *sheet)
    {
        return sheet ? qobject_cast<ReleaseReadinessView *>(sheet->property("view").value<QObject *>()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Numbers and dates in the sheet's texts follow the default locale, so it is fixed before
        // a test formats anything.
        QLocale::setDefault(QLocale(u"en_US"_s));
        const QString failure = m_github.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void init()
    {
        m_github.reset();
        Settings::shared().remove(SettingsKeys::releaseReadinessLastRepo);
        // Qt drops this setting after each test function, so it belongs here and not in
        // initTestCase().
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
    }
    // Removes the stored token once the last test is done, so that none is left behind.
    void cleanupTestCase() { KeychainStore::deleteItem(KeychainStore::githubTokenItem); }

    // The repository screen: the search takes the focus, rows are ranked as the text changes, the
    // footers follow, a pasted address gives its row (and no no-match footer), and a row chooses.
    void theRepositoryScreen()
    {
        // One more than the eight rows the screen shows, which brings up the "Showing 8 of 9"
        // footer.
        serveLists(9);
        ReleaseReadinessModel model;
        RootScreenScene scene;
        QVERIFY2(makeSheet(scene, model), qPrintable(scene.error));
        QQuickItem *root = scene.root.get();
        QCOMPARE(textsOf(root, u"releaseStepCaption"_s), QStringList { u"1 of 4 · Pick a pull request"_s });
        QQuickItem *search = shown(root, u"releaseRepoSearch"_s);
        QVERIFY(search);
        // The focus arrives only after the window is active, hence the wait. The keys typed below
        // depend on it.
        QTRY_VERIFY(search->hasActiveFocus());
        // The test never asks for the repositories; showing the sheet is what starts the load. The
        // row count in the next check would be 0 otherwise.
        QTRY_VERIFY(!model.loadingRepos());
        QCOMPARE(itemsNamed(root, u"releaseRepoRow"_s, Visibility::VisibleOnly).size(), 8);
        QCOMPARE(textsOf(root, u"releaseRepoFooter"_s, Visibility::VisibleOnly),
            QStringList { u"Showing 8 of 9. Keep typing to narrow the list."_s });

        // The keys go to the window, not to the field, so they reach the search text only if the
        // field really has the focus.
        QTest::keyClick(&scene.window, 'z');
        QTest::keyClick(&scene.window, 'z');
        QCOMPARE(model.repoQuery(), u"zz"_s);
        QTRY_VERIFY(itemsNamed(root, u"releaseRepoRow"_s, Visibility::VisibleOnly).isEmpty());
        QCOMPARE(textsOf(root, u"releaseRepoFooter"_s, Visibility::VisibleOnly), QStringList { u"No repository matches “zz”."_s });
        QTest::keyClick(&scene.window, Qt::Key_Return); // does nothing
        QCOMPARE(model.phase(), Phase::setup);

        // A full address is no search text: it is parsed into #42 of acme/api and offered as a row
        // of its own. No repository name matches it, which is why the no-match footer has to be
        // held back.
        model.setRepoQuery(u"https://github.com/acme/api/pull/42"_s);
        QQuickItem *pasted = shown(root, u"releasePastedLinkRow"_s);
        QVERIFY(pasted);
        QCOMPARE(pasted->property("title").toString(), u"Check #42 in acme/api"_s);
        QVERIFY(textsOf(root, u"releaseRepoFooter"_s, Visibility::VisibleOnly).isEmpty());

        // Of the nine repositories only acme/api contains "api", so a single row is left and
        // shown() can find it.
        model.setRepoQuery(u"api"_s);
        QTRY_COMPARE(itemsNamed(root, u"releaseRepoRow"_s, Visibility::VisibleOnly).size(), 1);
        QVERIFY(press(shown(root, u"releaseRepoRow"_s)));
        QTRY_VERIFY(shown(root, u"releasePullRequestScreen"_s));
        // The screen has changed by now, which happens only with a repository chosen, so the
        // optional holds a value.
        QCOMPARE(model.repo()->slug(), u"acme/api"_s);
    }

    // The pull-request screen: rows, the filter reloading, the options collapsed, the back button.
    void thePullRequestScreen()
    {
        serveLists();
        ReleaseReadinessModel model;
        // Repository and pulls are chosen before the sheet exists, so it has to open straight on
        // the pull-request screen from the model's state.
        model.prepare();
        QTRY_VERIFY(!model.loadingRepos());
        model.chooseRepository(u"acme"_s, u"api"_s);
        RootScreenScene scene;
        QVERIFY2(makeSheet(scene, model), qPrintable(scene.error));
        QQuickItem *root = scene.root.get();
        QTRY_VERIFY(!model.loadingPulls());
        QTRY_COMPARE(textsOf(root, u"pickerRowTitle"_s, Visibility::VisibleOnly), QStringList { u"#42  Ship the exporter"_s });
        // The options start closed, so the field for extra issues must not be visible until they
        // are opened further down.
        QQuickItem *options = shown(root, u"releasePullOptions"_s);
        QVERIFY(options);
        QVERIFY(!options->property("expanded").toBool());
        QVERIFY(!shown(root, u"releaseExtraIssues"_s));

        // Taken right before the press, so that the change of filter can be shown to cost exactly
        // one request.
        const qsizetype sent = m_github.sent("/repos/acme/api/pulls");
        QVERIFY(press(shown(root, u"releaseState_closed"_s)));
        // Read through the property, since QML sees the state as a text and not as the C++ enum.
        QCOMPARE(model.property("pullState").toString(), u"closed"_s);
        QTRY_VERIFY(!model.loadingPulls());
        QCOMPARE(m_github.sent("/repos/acme/api/pulls"), sent + 1);
        // The closed list is empty. The footer names the repository, which tells an empty filter
        // from a list that failed to load.
        QTRY_COMPARE(textsOf(root, u"releasePullFooter"_s, Visibility::VisibleOnly),
            QStringList { u"No pull requests in acme/api for this filter."_s });

        options->setProperty("expanded", true);
        QVERIFY(shown(root, u"releaseExtraIssues"_s));
        // Going back has to clear the choice in the model as well, as the sheet picks its screen
        // from it.
        QVERIFY(press(shown(root, u"releaseBackToRepositories"_s)));
        QTRY_VERIFY(shown(root, u"releaseRepositoryScreen"_s));
        QVERIFY(!model.repo());
    }

    // Checking, findings and draft over one check of the fake pull request, without Slack: the
    // connect sentence shows, review stays off, copy copies and reads "Copied" until the text changes.
    void theCheckTheFindingsAndTheDraft()
    {
        // The failed "build" run gives the check a blocker to report. The stalled answer for the
        // pull itself is registered afterwards, so it replaces the one from servePull().
        m_github.servePull(PullShape {}, { checkRun(u"build"_s, u"completed"_s, u"failure"_s) });
        FakeHttpResponse held = FakeHttpResponse::json(pullObject(42, PullShape {}));
        held.stallAfterChunks = 0;
        m_github.server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(held);
        ReleaseReadinessModel model;
        RootScreenScene scene;
        QVERIFY2(makeSheet(scene, model), qPrintable(scene.error));
        QQuickItem *root = scene.root.get();
        // Skips the picking screens: the sheet has to follow the model's phase even when the check
        // was not started from one of its rows.
        model.start(pull42());
        QTRY_VERIFY(shown(root, u"releaseCheckingScreen"_s));
        QCOMPARE(textsOf(root, u"releaseStepCaption"_s), QStringList { u"2 of 4 · Check sources"_s });
        // All three sources have their line from the start, in this order, while GitHub's answer
        // is still held back.
        QCOMPARE(textsOf(root, u"sourceName"_s, Visibility::VisibleOnly),
            (QStringList { u"GitHub"_s, u"Linear"_s, u"Obsidian"_s }));
        // Makes sure the request is under way, so the cancel button stops a running check.
        QVERIFY(m_github.server.waitForStalled());
        QVERIFY(press(shown(root, u"releaseCancelCheck"_s)));
        QCOMPARE(model.phase(), Phase::setup);
        QTRY_VERIFY(shown(root, u"releaseRepositoryScreen"_s));
        // Lets the cancelled answer arrive and pass before the next check starts, so the two
        // cannot mix.
        m_github.server.releaseStalled();
        QTest::qWait(100);

        // Puts a normal answer back in place of the stalled one; the second check would otherwise
        // hang as the first did.
        m_github.servePull(PullShape {}, { checkRun(u"build"_s, u"completed"_s, u"failure"_s) });
        model.start(pull42());
        QVERIFY(waitForCheck(model));
        QCOMPARE(model.phase(), Phase::findings);
        QTRY_VERIFY(shown(root, u"releaseFindingsScreen"_s));
        // The expected words are in the plural, so this holds only while the fixture yields a
        // number of blockers other than one.
        QCOMPARE(textsOf(root, u"releaseFindingsTitle"_s),
            QStringList { QString::number(model.blockers().size()) + u" blockers observed"_s });
        QVERIFY(shown(root, u"releaseBlockers"_s));
        QVERIFY(shown(root, u"releaseUnknowns"_s));
        // Uses the same shared formatter as the sheet, so neither the time of the run nor the zone
        // matters.
        QCOMPARE(textsOf(root, u"releaseCheckedLine"_s, Visibility::VisibleOnly),
            QStringList { u"Checked "_s + ReleaseReadinessLogic::TimeFormat::shared().format(*model.checkedAt())
                + u" · snapshot, not release approval"_s });
        const QStringList bullets = textsOf(root, u"findingItem"_s, Visibility::VisibleOnly);
        // One bullet for each blocker and each unknown, with the blockers first. The window is
        // tall enough that none is scrolled out of view.
        QCOMPARE(bullets.size(), model.blockers().size() + model.unknowns().size());
        QCOMPARE(bullets.first(), u"• "_s + model.blockers().first());
        // Evidence is collapsed until opened.
        QVERIFY(itemsNamed(root, u"sourceEvidenceText"_s, Visibility::VisibleOnly).isEmpty());

        QVERIFY(press(shown(root, u"releaseDraftUpdate"_s)));
        QCOMPARE(model.phase(), Phase::draft);
        QTRY_VERIFY(shown(root, u"releaseDraftScreen"_s));
        // No Slack ports are set on this model, so the channel list ends with the request to
        // connect, and the review button below stays disabled. Copying must work all the same.
        QTRY_COMPARE(textsOf(root, u"infoLabelText"_s, Visibility::VisibleOnly),
            QStringList { ReleaseReadinessTexts::connectSlack });
        QQuickItem *review = shown(root, u"releaseReviewInSlack"_s);
        QVERIFY(review && !review->isEnabled());
        QQuickItem *copy = shown(root, u"releaseCopyDraft"_s);
        QVERIFY(press(copy));
        // The clipboard must hold the draft itself, word for word, not a text put together anew
        // for copying.
        QCOMPARE(QGuiApplication::clipboard()->text(), model.draft());
        QCOMPARE(copy->property("text").toString(), u"Copied"_s);
        // Leaves the draft and comes back to it. The button still says "Copied", so that state
        // must not be lost when the draft screen is left.
        QVERIFY(press(shown(root, u"releaseDraftBack"_s)));
        QTRY_VERIFY(shown(root, u"releaseFindingsScreen"_s));
        QVERIFY(press(shown(root, u"releaseDraftUpdate"_s)));
        QTRY_VERIFY(shown(root, u"releaseDraftScreen"_s));
        QCOMPARE(shown(root, u"releaseCopyDraft"_s)->property("text").toString(), u"Copied"_s);
        // One more character and the clipboard no longer matches the draft, so the button offers
        // to copy again.
        model.setDraft(model.draft() + u"!"_s);
        QCOMPARE(shown(root, u"releaseCopyDraft"_s)->property("text").toString(), u"Copy draft"_s);
    }

    void theRoadInTheRootScreen_data()
    {
        // Both layouts go the same way; they differ in the section that holds the sheet, so the
        // rows name the one to expect.
        QTest::addColumn<bool>("chatMode");
        QTest::addColumn<QString>("section");
        QTest::newRow("compact") << false << u"releaseSection"_s;
        QTest::newRow("chat mode") << true << u"chatReleaseSection"_s;
    }
    // "/release" shows the sheet; a repository and a pull request run the check to its findings;
    // the close cancels a stalled check and hides the sheet.
    void theRoadInTheRootScreen()
    {
        QFETCH(bool, chatMode);
        QFETCH(QString, section);
        serveLists();
        m_github.servePull(PullShape {});
        SpotlightViewModel viewModel;
        (void)ComposerWiring::install(viewModel);
        if (chatMode)
            viewModel.loadSession(earlier());
        RootScreenScene scene;
        QVERIFY2(scene.create(&viewModel, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        // Needs the scene's view state, so it can only follow create(). It has to come before the
        // sheet is used, as the close button works through it.
        ReleaseReadinessWiring::install(viewModel, scene.viewState());
        QVERIFY(scene.show());
        QQuickItem *root = scene.root.get();
        ReleaseReadinessModel &model = ReleaseReadinessModel::of(viewModel);

        viewModel.setQuery(u"/release"_s);
        viewModel.send();
        QVERIFY(viewModel.property("showingRelease").toBool());
        QTRY_VERIFY(shown(root, section));
        // The section of the other layout must stay hidden, or two sheets would work on one model.
        QVERIFY(itemsNamed(root, section == u"releaseSection"_s ? u"chatReleaseSection"_s : u"releaseSection"_s,
                    Visibility::VisibleOnly).isEmpty());
        // In chat mode the sheet takes the transcript's place instead of lying over it.
        if (chatMode)
            QVERIFY(itemsNamed(root, u"conversationTranscript"_s, Visibility::VisibleOnly).isEmpty());
        // The section keeps the sheet in its "item" property. Later searches start from the sheet,
        // so rows elsewhere in the root screen are not picked up.
        QQuickItem *sheet = qobject_cast<QQuickItem *>(shown(root, section)->property("item").value<QObject *>());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->height() > 0);
        QTRY_VERIFY(!model.loadingRepos());
        QTRY_VERIFY(!itemsNamed(sheet, u"releaseRepoRow"_s, Visibility::VisibleOnly).isEmpty());
        // The first row is acme/api, served first and the only one with a pull list. Its one open
        // pull is #42, the pull that servePull() describes.
        QVERIFY(press(itemsNamed(sheet, u"releaseRepoRow"_s, Visibility::VisibleOnly).first()));
        QTRY_VERIFY(!itemsNamed(sheet, u"releasePullRow"_s, Visibility::VisibleOnly).isEmpty());
        QVERIFY(press(itemsNamed(sheet, u"releasePullRow"_s, Visibility::VisibleOnly).first()));
        QVERIFY(waitForCheck(model));
        QTRY_VERIFY(shown(sheet, u"releaseFindingsScreen"_s));
        QCOMPARE(viewOf(sheet)->stepCaption(), u"3 of 4 · Review findings"_s);

        // A stalled check, then the close.
        FakeHttpResponse held = FakeHttpResponse::json(pullObject(42, PullShape {}));
        held.stallAfterChunks = 0;
        // From here on the details of #42 stall. The check before this has already finished with
        // the normal answer.
        m_github.server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(held);
        // Goes back to the pull list with the repository still chosen, so a row can be pressed at
        // once.
        QVERIFY(press(shown(sheet, u"releasePickAnother"_s)));
        QTRY_VERIFY(!itemsNamed(sheet, u"releasePullRow"_s, Visibility::VisibleOnly).isEmpty());
        QVERIFY(press(itemsNamed(sheet, u"releasePullRow"_s, Visibility::VisibleOnly).first()));
        QVERIFY(m_github.server.waitForStalled());
        QCOMPARE(model.phase(), Phase::checking);
        // The press stops the check and clears the flag before it returns. The section is waited
        // for, as the screen follows a little later.
        QVERIFY(press(shown(sheet, u"releaseCloseButton"_s)));
        QCOMPARE(model.phase(), Phase::setup);
        QVERIFY(!viewModel.property("showingRelease").toBool());
        QTRY_VERIFY(itemsNamed(root, section, Visibility::VisibleOnly).isEmpty());
        m_github.server.releaseStalled();
        QTest::qWait(100); // the cancelled check's late answer arrives and writes nothing
        QCOMPARE(model.phase(), Phase::setup);

        // Escape closes the sheet wherever the keyboard is in it.
        viewModel.setQuery(u"/release"_s);
        viewModel.send();
        QTRY_VERIFY(shown(root, section));
        // Looked up again, since the earlier pointer may belong to a sheet that went away with the
        // close.
        QQuickItem *again = qobject_cast<QQuickItem *>(shown(root, section)->property("item").value<QObject *>());
        QVERIFY(again);
        // The focus goes to the sheet as a whole and not to its search field, so Escape cannot
        // depend on the field handling it.
        again->forceActiveFocus();
        QTest::keyClick(&scene.window, Qt::Key_Escape);
        QTRY_VERIFY(!viewModel.property("showingRelease").toBool());
        // The keyboard goes back to the composer: what is typed next is the question.
        QTest::keyClick(&scene.window, 'h');
        // The key was sent to the window, so it arrives here only if the composer has the focus.
        // The query is exactly "h", so nothing of "/release" was left behind either.
        QTRY_COMPARE(viewModel.query(), u"h"_s);
    }
};

// Needs a GUI application for the window, the focus and the clipboard, unlike the tests that touch
// only the model.
QTEST_MAIN(ReleaseReadinessSheetTest)
#include "releasereadinesssheettest.moc"
