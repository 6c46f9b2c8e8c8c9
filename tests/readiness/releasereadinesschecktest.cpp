// The release readiness check end to end: the real model reads a pull request from a local fake
// GitHub API (token in a keyring of the test's own), Linear through ports filled here, and the
// project notes of a Markdown folder through the real index and recall.
// test-lock: github-token
// test-timeout: 180
#include "ReadinessFixture.h"

#include "readiness/ReleaseReadinessTexts.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianIndexer.h"
#include "vault/ObsidianVault.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;
using namespace ReadinessFixture;
using Phase = ReleaseReadinessModel::Phase;
namespace Texts = ReleaseReadinessTexts;

// Runs the real ReleaseReadinessModel against scripted answers and compares what it publishes:
// blockers, unknowns, sources and draft. A test first sets up its GitHub routes, notes and ports,
// then usually goes through runCheck, which starts the check and spins the event loop until it
// settles. Entry 0 of sources() is the pull request, entry 1 Linear and entry 2 the project notes.
// The fake server, the token, the recorded keys and the shared vault outlive a single test, so
// init() puts them back before each test and each data row. Notes have to be written before
// indexVault(), and indexVault() has to run before the check.
class ReleaseReadinessCheckTest : public QObject {
    Q_OBJECT
    GitHubSide m_github;
    // Moves only when set, so checkedAt() and the snapshot text can be compared exactly. Models
    // keep a pointer to it and must not outlive this object.
    ManualClock m_clock;
    // Holds the notes in vault/ and the index files beside it, so init() can delete the notes
    // without touching a database that is still open.
    QTemporaryDir m_vaultDir;
    // Keys in the order the Linear port was called, including those whose read then fails.
    QStringList m_readKeys;
    // Counts up for the whole run and is not reset, which gives each indexVault() call a file name
    // of its own.
    int m_indexes = 0;

    /// Linear connected; every key reads as an open issue unless `answers` says otherwise.
    ReleaseReadinessPorts linearPorts(QHash<QString, std::optional<ReleaseReadinessPorts::LinearIssue>> answers = {})
    {
        ReleaseReadinessPorts ports;
        ports.linearOrganizationName = [] { return std::optional(u"Acme"_s); };
        // A coroutine lambda's captures live in the closure, not in the coroutine frame, so the
        // stored port must stay alive until a suspended read has finished. The key is taken by
        // value and is therefore copied into the frame, where it survives the sleep.
        ports.readLinearIssue = [this, answers](QString key, std::stop_token) -> QCoro::Task<ReleaseReadinessPorts::LinearIssue> {
            m_readKeys << key;
            // Forces a real suspension, so the model has to cope with an answer that arrives later
            // through the event loop.
            co_await sleep(std::chrono::milliseconds(1));
            // Three outcomes: a key missing from the map gets the default open issue, a key mapped
            // to nullopt fails, and a key with a value returns that issue.
            const auto found = answers.constFind(key);
            if (found == answers.cend())
                co_return issue(key, u"Work "_s + key, u"In Progress"_s, u"started"_s);
            // The iterator yields the optional, so one star tests it and two reach the issue. The
            // text thrown here reappears in the model's question, after "ENG-4 could not be read:
            // ".
            if (!*found)
                throw std::runtime_error("Linear couldn't find that issue, or this account can't see it.");
            co_return **found;
        };
        return ports;
    }

    // Takes a path relative to the vault and creates its parent folders, so "plans/alpha.md" works
    // directly. A failing QVERIFY marks the test as failed but returns only from this helper.
    void writeNote(const QString &path, const QByteArray &text)
    {
        const QString file = m_vaultDir.filePath(u"vault/"_s + path);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // QSaveFile writes to a temporary file and puts it in place on commit(); without the
        // commit the note would not exist.
        QSaveFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        QVERIFY(out.commit());
    }
    // Makes the vault's current files searchable. The shared index is replaced before the crawl,
    // so the crawl fills the new database; notes written afterwards are not in it.
    void indexVault()
    {
        const QString root = m_vaultDir.filePath(u"vault"_s);
        QVERIFY(QDir().mkpath(root));
        // A fresh file for each call keeps excerpts of an earlier test or data row out of the
        // results: the first call uses index-1.sqlite3, the next index-2.sqlite3.
        ObsidianIndex::replaceShared(m_vaultDir.filePath(u"index-%1.sqlite3"_s.arg(++m_indexes)));
        ObsidianVault::shared().connectTo(root);
        QVERIFY(ObsidianIndexer::crawl(ObsidianIndex::shared(), root, false, true, {}).listed);
    }

    // Hands the model all its inputs before start() and returns it once it has left the checking
    // phase. With the default arguments Linear counts as not connected, no extra keys are typed
    // and the note search is blank.
    std::unique_ptr<ReleaseReadinessModel> runCheck(ReleaseReadinessPorts ports = {}, const QString &extra = {},
        const QString &noteQuery = {})
    {
        auto model = std::make_unique<ReleaseReadinessModel>(nullptr, &m_clock);
        model->setPorts(std::move(ports));
        model->setExtraIssues(extra);
        model->setNoteQuery(noteQuery);
        model->start(pull42());
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // value, hence the void lambda. On a timeout the test is marked as failed and the model is
        // still returned.
        [&] { QVERIFY(waitForCheck(*model)); }();
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The snapshot time is written in the system zone, pinned here before its format is made.
        qputenv("TZ", "Europe/Berlin");
        const QString failure = m_github.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // 10:00 UTC is 11:00 in Berlin in December, the hour the snapshot line is searched for.
        m_clock.setWallNow(QDateTime(QDate(2026, 12, 19), QTime(10, 0), Qt::UTC));
    }
    // Runs before each test function and each data row. Resetting the GitHub side also stores the
    // token again, so a test may delete it without affecting the next one.
    void init()
    {
        m_github.reset();
        m_readKeys.clear();
        // Disconnected before the folder goes, and left so: a test that connects no vault gets the
        // "no vault connected" status.
        ObsidianVault::shared().disconnect();
        // Also succeeds when the folder does not exist, as before the first note is written.
        QVERIFY(QDir(m_vaultDir.filePath(u"vault"_s)).removeRecursively());
    }
    void cleanupTestCase()
    {
        ObsidianVault::shared().disconnect();
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
    }

    // The GitHub signals become blockers and open questions in rule order.
    void blockersAndQuestionsFollowTheSignals_data()
    {
        QTest::addColumn<PullShape>("shape");
        QTest::addColumn<QJsonArray>("runs");
        QTest::addColumn<QJsonArray>("reviews");
        QTest::addColumn<QStringList>("blockers");
        // Only the questions that come from the GitHub signals; the test itself adds those that
        // are the same in every row.
        QTest::addColumn<QStringList>("questions");
        // The passing baseline. Most rows change one signal against it, so a wrong result points
        // at that signal.
        const QJsonArray green { checkRun(u"build"_s, u"completed"_s, u"success"_s) };
        const QJsonArray approved { review(u"lead"_s, u"APPROVED"_s) };
        QTest::newRow("open, green, approved") << PullShape {} << green << approved << QStringList() << QStringList();
        // Failed and timed-out runs are both named one by one, while runs still going are only
        // counted. Without any review the missing approval becomes a question, not a blocker.
        QTest::newRow("failing and pending runs")
            << PullShape {}
            << QJsonArray { checkRun(u"build"_s, u"completed"_s, u"failure"_s), checkRun(u"lint"_s, u"completed"_s, u"timed_out"_s),
                   checkRun(u"e2e"_s, u"in_progress"_s) }
            << QJsonArray()
            << QStringList { u"Failing check: build"_s, u"Failing check: lint"_s, u"1 check still pending."_s }
            << QStringList { Texts::noApproval };
        // Change requests are counted into one blocker, which comes before the draft one. The
        // empty run list and the missing approval each add a question.
        PullShape draft;
        draft.draft = true;
        QTest::newRow("an open draft with changes requested")
            << draft << QJsonArray()
            << QJsonArray { review(u"a"_s, u"CHANGES_REQUESTED"_s), review(u"b"_s, u"CHANGES_REQUESTED"_s) }
            << QStringList { u"2 reviewers requested changes."_s, Texts::stillDraft }
            << QStringList { Texts::noChecks, Texts::noApproval };
        // GitHub reports a merged pull request as closed too, so both fields are set. The expected
        // sentence says "merged", which means that merged is looked at before the closed state.
        PullShape merged;
        merged.state = u"closed"_s;
        merged.merged = true;
        QTest::newRow("merged") << merged << green << approved
                                << QStringList { u"The pull request is merged; verify the intended release target."_s }
                                << QStringList();
        PullShape closed;
        closed.state = u"closed"_s;
        QTest::newRow("closed") << closed << green << approved
                                << QStringList { u"The pull request is closed; verify the intended release target."_s }
                                << QStringList();
        PullShape dirty;
        dirty.mergeable = u"dirty"_s;
        QTest::newRow("conflicts") << dirty << green << approved << QStringList { Texts::mergeConflicts } << QStringList();
        // "blocked" must produce neither a blocker nor a question, unlike "dirty" in the row
        // above.
        PullShape blocked;
        blocked.mergeable = u"blocked"_s;
        QTest::newRow("blocked is no conflict") << blocked << green << approved << QStringList() << QStringList();
        // A cancelled run is neither a failure nor a pass: the result is the same question as with
        // no runs at all.
        QTest::newRow("only cancelled runs")
            << PullShape {} << QJsonArray { checkRun(u"build"_s, u"completed"_s, u"cancelled"_s) } << approved
            << QStringList() << QStringList { Texts::noChecks };
    }
    void blockersAndQuestionsFollowTheSignals()
    {
        QFETCH(PullShape, shape);
        QFETCH(QJsonArray, runs);
        QFETCH(QJsonArray, reviews);
        QFETCH(QStringList, blockers);
        QFETCH(QStringList, questions);
        m_github.servePull(shape, runs, reviews);
        auto model = runCheck();
        QCOMPARE(model->phase(), Phase::findings);
        QCOMPARE(model->error(), std::nullopt);
        QCOMPARE(model->blockers(), blockers);
        // The order is part of the contract: branch protection first, then the row's own
        // questions, then issues and notes. The outer parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(model->unknowns(),
            (QStringList { Texts::protectionUnverified } + questions
                + QStringList { Texts::noIssueReferencesQuestion, Texts::notesNotConsulted }));
        QCOMPARE(model->sources().at(0).status, Texts::pullRequestRead);
        QVERIFY(model->sources().at(0).evidence.contains(shape.title));
        QCOMPARE(model->sources().at(1).status, Texts::noIssueReferences);
        QCOMPARE(model->sources().at(2).status, Texts::noVaultConnected);
        QCOMPARE(model->checkedAt(), std::optional(m_clock.wallNow()));
        // section() counts from 0, so this is the draft's third line. Only the hour and the year
        // are looked for, which leaves the rest of the date format open.
        const QString timeLine = model->draft().section(u'\n', 2, 2);
        QVERIFY2(timeLine.startsWith(u"Snapshot: "_s) && timeLine.contains(u"11"_s) && timeLine.contains(u"2026"_s),
            qPrintable(timeLine));
        // Rebuilds the draft with the same function the model's text must match, so this checks
        // the values passed in; the wording itself is not pinned here.
        QCOMPARE(model->draft(),
            ReleaseReadinessLogic::snapshotText(shape.title, u"https://github.com/acme/api/pull/42"_s, blockers,
                model->unknowns(), {}, {}, m_clock.wallNow()));
    }

    // Thirty comments are all shown; a thirty-first is counted, and its keys are still read.
    void theDiscussionIsScannedWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("30 comments") << 30;
        QTest::newRow("31 comments") << 31;
    }
    void theDiscussionIsScannedWhole()
    {
        QFETCH(int, count);
        QStringList bodies;
        // Adds count - 1 filler comments without a key. The one key follows in the last comment,
        // so with 31 it sits just past the 30 that are shown and is found only if the whole
        // discussion is scanned.
        for (int i = 1; i < count; ++i)
            bodies << u"Looks fine %1"_s.arg(i);
        bodies << u"Blocked on ZED-9 first"_s;
        m_github.servePull(PullShape {}, { checkRun(u"build"_s, u"completed"_s, u"success"_s) },
            { review(u"lead"_s, u"APPROVED"_s) }, comments(bodies));
        auto model = runCheck(linearPorts());
        QCOMPARE(model->unknowns().contains(Texts::commentLimit), count > 30);
        // The limit notice comes ahead of the other questions, including the one on branch
        // protection.
        if (count > 30)
            QCOMPARE(model->unknowns().first(), Texts::commentLimit);
        QCOMPARE(m_readKeys, QStringList { u"ZED-9"_s });
        QCOMPARE(model->sources().at(1).status, u"1 issue read"_s);
        // Title and state are the port's defaults, since no answer was given for ZED-9.
        QVERIFY(model->draft().contains(u"Linked work:\n• ZED-9: Work ZED-9 — In Progress"_s));
    }

    // A failed discussion read does not end the check: it becomes the first question, and keys
    // typed by the user are still looked up.
    void anUnreadableDiscussionStillFindsTheTypedKeys()
    {
        m_github.servePull(PullShape {});
        // Overrides the empty discussion that servePull has just registered, so it has to come
        // after that call.
        m_github.server.on("GET", u"/repos/acme/api/issues/42/comments"_s).reply(FakeHttpResponse::json("{}", 404));
        auto model = runCheck(linearPorts(), u"OPS-4"_s);
        QCOMPARE(model->phase(), Phase::findings);
        QCOMPARE(model->unknowns().first(), u"PR discussion could not be read: GitHub couldn't find that repository, or the token can't see it."_s);
        QCOMPARE(m_readKeys, QStringList { u"OPS-4"_s });
    }

    // Up to twelve keys are read, one after the other, in order of first appearance.
    void atMostTwelveIssuesAreRead_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("12 keys") << 12;
        QTest::newRow("13 keys") << 13;
    }
    void atMostTwelveIssuesAreRead()
    {
        QFETCH(int, keys);
        PullShape shape;
        QStringList expected;
        for (int i = 1; i <= keys; ++i)
            expected << u"ENG-%1"_s.arg(i);
        // The repeated ENG-1 tests that duplicates are dropped: counted twice, the 12-key row
        // would have 13 references and wrongly show the "Only 12 of 13" notice.
        shape.body = expected.join(u", "_s) + u" and ENG-1 again"_s;
        m_github.servePull(shape);
        auto model = runCheck(linearPorts());
        // Takes all keys in the 12-key row and drops ENG-13 in the other. Comparing the lists
        // checks the order as well as the number.
        QCOMPARE(m_readKeys, expected.mid(0, 12));
        QCOMPARE(model->sources().at(1).status, u"12 issues read"_s);
        QCOMPARE(model->unknowns().contains(u"Only 12 of 13 issue references were checked."_s), keys == 13);
    }

    // One issue for each outcome: completed raises no question, canceled and stateless ones ask
    // for confirmation, and a failed read is reported with its reason.
    void issueStatesBecomeLinkedWorkAndQuestions()
    {
        PullShape shape;
        shape.body = u"Closes ENG-1, relates to ENG-2 and ENG-3; see ENG-4"_s;
        m_github.servePull(shape);
        auto model = runCheck(linearPorts({
            { u"ENG-1"_s, issue(u"ENG-1"_s, u"Done one"_s, u"Done"_s, u"completed"_s, u"https://linear.app/acme/issue/ENG-1"_s) },
            { u"ENG-2"_s, issue(u"ENG-2"_s, u"Dropped"_s, u"Canceled"_s, u"canceled"_s) },
            { u"ENG-3"_s, issue(u"ENG-3"_s, u"Stateless"_s, std::nullopt, std::nullopt) },
            { u"ENG-4"_s, std::nullopt },
        }));
        QCOMPARE(model->sources().at(1).status, u"Partial · 1 unavailable"_s);
        // ENG-4 is missing here because its read failed; it shows up only in the status count and
        // the questions.
        QCOMPARE(model->sources().at(1).evidence, u"ENG-1: Done one\n\nENG-2: Dropped\n\nENG-3: Stateless"_s);
        // Skips the branch protection question at index 0 and stops before the one on notes.
        const QStringList questions = model->unknowns().mid(1, 3);
        QCOMPARE(questions,
            (QStringList { u"Confirm whether ENG-2 (Canceled) must be completed for this release."_s,
                u"Confirm whether ENG-3 (unknown state) must be completed for this release."_s,
                u"ENG-4 could not be read: Linear couldn't find that issue, or this account can't see it."_s }));
        // The link is appended only for the issue that has one, and a missing state is written as
        // "unknown state".
        QVERIFY(model->draft().contains(u"Linked work:\n• ENG-1: Done one — Done https://linear.app/acme/issue/ENG-1\n"
                                        u"• ENG-2: Dropped — Canceled\n• ENG-3: Stateless — unknown state\n\n"_s));
    }

    // Failures neither stop the remaining reads nor end the check. With nothing read, the draft
    // leaves out the whole "Linked work" section rather than showing an empty heading.
    void everyIssueReadFailing()
    {
        PullShape shape;
        shape.body = u"ENG-1 ENG-2 ENG-3"_s;
        m_github.servePull(shape);
        auto model = runCheck(linearPorts({ { u"ENG-1"_s, std::nullopt }, { u"ENG-2"_s, std::nullopt }, { u"ENG-3"_s, std::nullopt } }));
        QCOMPARE(model->phase(), Phase::findings);
        QCOMPARE(model->sources().at(1).status, u"Partial · 3 unavailable"_s);
        QCOMPARE(model->sources().at(1).evidence, QString());
        QVERIFY(!model->draft().contains(u"Linked work:"_s));
        QCOMPARE(m_readKeys.size(), 3);
    }

    // Without Linear every key is named and nothing is read, even past twelve.
    void linearNotConnectedNamesEveryKey()
    {
        PullShape shape;
        QStringList keys;
        // Fourteen keys exceed the limit of twelve, which applies to reading only: all are listed
        // and no limit notice appears.
        for (int i = 1; i <= 14; ++i)
            keys << u"ENG-%1"_s.arg(i);
        shape.body = keys.join(u' ');
        m_github.servePull(shape);
        auto model = runCheck();
        QCOMPARE(model->sources().at(1).status, Texts::linearNotConnected);
        QVERIFY(model->unknowns().contains(u"Linear was not consulted. Referenced issues: "_s + keys.join(u", "_s) + u'.'));
        QVERIFY(!model->unknowns().contains(u"Only 12 of 14 issue references were checked."_s));
        QVERIFY(m_readKeys.isEmpty());
    }

    // Six hits keep five excerpts; their notes are listed once each, in code-point order.
    void projectNotesKeepFiveExcerpts_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("paths");
        // By code point "Z" (U+005A) sorts before "p" (U+0070), and "a" before "É" (U+00C9). A
        // locale-aware or case-insensitive sort would give another order and fail this row.
        QTest::newRow("six hits from three notes") << 3 << u"5 excerpts found"_s
                                                   << QStringList { u"Zeta.md"_s, u"plans/alpha.md"_s, u"plans/Émile.md"_s };
        // Each note has three matching sections, yet two hits per note are expected: one note
        // gives 2, and three notes give 6, of which 5 are kept.
        QTest::newRow("two hits from one note") << 1 << u"2 excerpts found"_s << QStringList { u"Zeta.md"_s };
    }
    void projectNotesKeepFiveExcerpts()
    {
        QFETCH(int, notes);
        QFETCH(QString, status);
        QFETCH(QStringList, paths);
        const QStringList files { u"Zeta.md"_s, u"plans/alpha.md"_s, u"plans/Émile.md"_s };
        for (int i = 0; i < notes; ++i) {
            writeNote(files.at(i),
                "# Exporter release\nThe exporter release bundles the new export formats, the settings page for them and the "
                "migration of saved export presets from the old format.\n"
                "## Requirements\nThe exporter release needs signed builds, a changelog entry, a tested migration path and "
                "the sign-off of the support team before it goes out.\n"
                "## Rollout\nThe exporter release goes out on Friday to ten percent of users, then to everyone on Monday "
                "when the crash rate stays flat.\n");
        }
        indexVault();
        m_github.servePull(PullShape {});
        // The blanks and the line break around the query must not affect the search.
        auto model = runCheck({}, {}, u"  exporter release \n"_s);
        QCOMPARE(model->sources().at(2).status, status);
        const QStringList blocks = model->sources().at(2).evidence.split(u"\n\n"_s);
        // The expected number of blocks is the first digit of the status, so "5 excerpts found"
        // means 5. This works for single-digit counts only.
        QCOMPARE(blocks.size(), status.front().digitValue());
        // An excerpt starts with the note's name and heading path, then its file in brackets, as
        // in "Zeta > Exporter release > Rollout [Zeta.md]", with the text on the next line.
        static const QRegularExpression head(
            u"^(Zeta|alpha|Émile) > Exporter release( > (Requirements|Rollout))? \\[(Zeta|plans/alpha|plans/Émile)\\.md\\]\nThe exporter release "_s);
        for (const QString &block : blocks)
            QVERIFY2(head.match(block).hasMatch(), qPrintable(block));
        QCOMPARE(model->unknowns().last(), Texts::reviewExcerpts);
        // The blank line at the end is part of the match, so an additional or repeated path after
        // the expected ones would fail.
        QVERIFY2(model->draft().contains(u"Project notes to review:\n• "_s + paths.join(u"\n• "_s) + u"\n\n"_s),
            qPrintable(model->draft()));
        QVERIFY(model->draft().endsWith(Texts::bullet + Texts::reviewExcerpts));
    }

    // The title matches nothing in the note, so an empty result shows that the blank search fell
    // back to it. The second check finds the note with a typed word, which rules out a missing
    // index as the cause.
    void aBlankNoteSearchUsesTheTitle()
    {
        writeNote(u"exporter.md"_s, "# Notes\nShip the exporter after review.\n");
        indexVault();
        PullShape shape;
        shape.title = u"Quarterly invoices"_s;
        m_github.servePull(shape);
        auto titled = runCheck({}, {}, u" \n "_s);
        QCOMPARE(titled->sources().at(2).status, Texts::noMatchingExcerpts);
        QCOMPARE(titled->unknowns().last(), Texts::noNoteMatches);
        QVERIFY(!titled->draft().contains(u"Project notes to review:"_s));
        auto typed = runCheck({}, {}, u"exporter"_s);
        QCOMPARE(typed->sources().at(2).status, u"1 excerpt found"_s);
        QCOMPARE(typed->sources().at(2).evidence, u"exporter > Notes [exporter.md]\nShip the exporter after review."_s);
    }

    void anUnopenableIndexIsNamed()
    {
        const QString root = m_vaultDir.filePath(u"vault"_s);
        QVERIFY(QDir().mkpath(root));
        // This path is made a directory, which SQLite cannot open as a database file.
        const QString blocked = m_vaultDir.filePath(u"not-a-file"_s);
        QVERIFY(QDir().mkpath(blocked));
        ObsidianIndex::replaceShared(blocked);
        ObsidianVault::shared().connectTo(root);
        m_github.servePull(PullShape {});
        auto model = runCheck();
        QCOMPARE(model->phase(), Phase::findings);
        QCOMPARE(model->sources().at(2).status, Texts::indexUnavailable);
        QCOMPARE(model->unknowns().last(), Texts::indexUnavailableQuestion);
        // The index is shared by the whole process, so the unusable one is swapped out before
        // other tests run.
        ObsidianIndex::replaceShared(m_vaultDir.filePath(u"index.sqlite3"_s));
    }

    // Only a failed detail read ends the check, in setup with its sentence.
    void anUnreadablePullRequestEndsTheCheck()
    {
        // No other route is needed: the Linear and notes sources are expected to be still waiting
        // when the check ends.
        m_github.server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(FakeHttpResponse::json("{}", 404));
        auto model = runCheck(linearPorts());
        QCOMPARE(model->phase(), Phase::setup);
        QCOMPARE(model->error(), std::optional(u"GitHub couldn't find that repository, or the token can't see it."_s));
        QCOMPARE(model->sources().at(0).status, Texts::couldNotReadPullRequest);
        QCOMPARE(model->sources().at(1).status, Texts::waiting);
        QCOMPARE(model->sources().at(2).status, Texts::waiting);
        QVERIFY(model->blockers().isEmpty());
        QVERIFY(model->unknowns().isEmpty());
        QCOMPARE(model->draft(), QString());
        QCOMPARE(model->checkedAt(), std::nullopt);
    }

    // Completes one check first, so there are findings that a refused start could wrongly wipe.
    void startingWithoutATokenOnlySetsTheError()
    {
        m_github.servePull(PullShape {});
        auto model = runCheck();
        const QString draft = model->draft();
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        model->start(pull42());
        // Checked straight after start(), with no event loop in between: the missing token is
        // noticed synchronously, and the phase, draft and sources of the earlier check stay.
        QCOMPARE(model->error(), std::optional(Texts::connectGitHub));
        QCOMPARE(model->phase(), Phase::findings);
        QCOMPARE(model->draft(), draft);
        QCOMPARE(model->sources().at(0).status, Texts::pullRequestRead);
    }

    // Cancel during a stalled detail read: back to setup at once, and the late answer writes nothing.
    void aCancelledCheckWritesNothingMore()
    {
        m_github.servePull(PullShape {});
        FakeHttpResponse held = FakeHttpResponse::json(pullObject(42, PullShape {}));
        // Keeps the server from completing this answer until releaseStalled() is called.
        held.stallAfterChunks = 0;
        m_github.server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(held);
        ReleaseReadinessModel model(nullptr, &m_clock);
        model.start(pull42());
        QCOMPARE(model.phase(), Phase::checking);
        // Makes sure the request has reached the server; otherwise the cancel could come before
        // any read was under way.
        QVERIFY(m_github.server.waitForStalled());
        // A marker: if the late answer were still processed, the generated draft would replace
        // this text.
        model.setDraft(u"typed meanwhile"_s);
        model.cancel();
        QCOMPARE(model.phase(), Phase::setup);
        m_github.server.releaseStalled();
        // Runs the event loop long enough for the released answer to arrive, so the checks below
        // would see anything it wrote.
        QTest::qWait(200);
        QCOMPARE(model.phase(), Phase::setup);
        QCOMPARE(model.error(), std::nullopt);
        // Cancelling does not reset the source's status, which stays as it was when the read was
        // cut off.
        QCOMPARE(model.sources().at(0).status, Texts::readingPullRequest);
        QCOMPARE(model.draft(), u"typed meanwhile"_s);
        QVERIFY(model.unknowns().isEmpty());

        // A finished check keeps its findings through a cancel.
        m_github.servePull(PullShape {});
        // Uses the same model again, which also shows that a cancelled check does not block the
        // next one.
        model.start(pull42());
        QVERIFY(waitForCheck(model));
        const QString draft = model.draft();
        model.cancel();
        QCOMPARE(model.phase(), Phase::findings);
        QCOMPARE(model.draft(), draft);
    }
};

// Provides a main() with a QCoreApplication, whose event loop is enough for the network and timers
// used here, so no display is needed.
QTEST_GUILESS_MAIN(ReleaseReadinessCheckTest)
#include "releasereadinesschecktest.moc"
