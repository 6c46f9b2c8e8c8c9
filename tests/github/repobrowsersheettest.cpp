// The repository browser screen: its texts and push controls from the browser's state, and the sheet
// rendered offscreen with GitHub and local rows.
#include "approvals/ui/ApprovalButtonLogic.h"
#include "integrations/github/pr/RepoBrowserEntries.h"
#include "integrations/github/pr/RepoBrowserSheetLogic.h"

#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QtCore/QVariantList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace RepoBrowserSheetLogic;

// These types are columns of the data-driven tests below. addColumn and QFETCH carry them through
// QVariant, which needs the declarations, and the macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(GitService::PushState)
Q_DECLARE_METATYPE(RepoBrowser::Phase)
Q_DECLARE_METATYPE(RepoBrowserContext)
Q_DECLARE_METATYPE(LocalRepoRow)
Q_DECLARE_METATYPE(RepoRow)

namespace {

// An empty upstream means the branch tracks nothing yet, and an empty uncommitted count differs
// from 0 in that no number is known. The branch name is fixed, which is why the expected help
// texts speak of "feature".
GitService::PushState state(std::optional<QString> upstream, int ahead, int behind, std::optional<int> uncommitted,
    bool detached = false)
{
    GitService::PushState s;
    s.branch = u"feature"_s;
    s.isDetached = detached;
    s.upstream = std::move(upstream);
    s.ahead = ahead;
    s.behind = behind;
    s.uncommittedFiles = uncommitted;
    return s;
}

// The owner decides where the row is listed. With viewerLogin "me", an owner of "me" puts it under
// "Yours", while an empty owner leaves it without remotes and so under "Local only". The remote's
// name is the last part of the path: "/home/me/dev/mine" gives "mine". The URL is the same for all
// rows and does not follow the arguments.
LocalRepoRow localRow(const QString &path, const QString &owner)
{
    LocalRepoRow row;
    row.repo.path = path;
    if (!owner.isEmpty())
        row.repo.remotes = { LocalRepoLogic::Remote { u"origin"_s, u"https://github.com/x/y.git"_s, u"github.com"_s,
            owner, path.section(u'/', -1) } };
    return row;
}

/// Exposes a fixed sheet to the screen, as the browser's model would.
// The screen's model as RepoBrowserSheetModel gives it: the sheet without its row lists, the entries
// as a list model.
class FixedSheet : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap sheet MEMBER sheet CONSTANT)
    Q_PROPERTY(QVariantMap progress MEMBER progress CONSTANT)
    Q_PROPERTY(QAbstractItemModel *entries READ entriesModel CONSTANT)

public:
    // Call this before a screen is created over the object: the properties are CONSTANT, so QML
    // bindings are not told of a later change.
    void setWhole(QVariantMap whole)
    {
        // takeFrom() works on the local copy and takes the row lists out of it, so it has to run
        // before that copy is moved into the sheet property.
        entries.takeFrom(whole);
        sheet = std::move(whole);
    }
    QAbstractItemModel *entriesModel() { return &entries; }

    QVariantMap sheet;
    QVariantMap progress;
    RepoBrowserEntries entries;
    // The log of what the screen asked for, in order, as a verb and its argument, such as "use
    // /home/me/dev/first". Tests compare the whole list, so a call made twice fails as surely as
    // one not made. A test with several steps clears it in between.
    QStringList calls;
    Q_INVOKABLE void cancelProgress() { calls.append(u"cancel"_s); }
    Q_INVOKABLE void queryChange(const QString &text) { calls.append(u"query "_s + text); }
    Q_INVOKABLE void dismiss() { calls.append(u"dismiss"_s); }
    Q_INVOKABLE void useLocal(const QString &path) { calls.append(u"use "_s + path); }
    Q_INVOKABLE void open(const QString &path) { calls.append(u"open "_s + path); }
    Q_INVOKABLE void reveal(const QString &path) { calls.append(u"reveal "_s + path); }
    Q_INVOKABLE void copyPath(const QString &path) { calls.append(u"copy "_s + path); }
    Q_INVOKABLE void pushLocal(const QString &path) { calls.append(u"push "_s + path); }
    Q_INVOKABLE void rescanLocal() { calls.append(u"rescan"_s); }
    Q_INVOKABLE void toggleExpand(const QString &slug) { calls.append(u"expand "_s + slug); }
};

// The sheet's screen over a fixed sheet, laid out in a window 460 wide as the panel gives it (the list
// builds its rows only then).
struct ShownSheet {
    // Members are destroyed from the last to the first: the window, then the view, then the model
    // the view is bound to, and the engine at the end. Keep the engine and the model above the
    // view, or its bindings would outlive what they use.
    QQmlEngine engine;
    FixedSheet model;
    std::unique_ptr<QQuickItem> view;
    QQuickWindow window;
    QString error;

    // Returns true once the window is exposed; on false the reason is in error. The height is the
    // caller's choice because it decides how many rows the list has room to build.
    bool show(const QVariantMap &sheet, int height)
    {
        QmlEngineSetup::prepare(engine);
        model.setWhole(sheet);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"RepoBrowserSheet.qml"_s));
        // The model is passed as an initial property so that it is in place when the bindings are
        // first evaluated. The cast gives null both when creation failed and when the root is not
        // an item.
        view.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&model) } })));
        if (!view) {
            error = component.errorString();
            return false;
        }
        window.resize(460, height);
        // This sets the visual parent only. The unique_ptr remains the owner of the view.
        view->setParentItem(window.contentItem());
        view->setSize({ 460, qreal(height) });
        window.show();
        // The text is set before the wait so that a false result already has its reason. After a
        // success it is still there, so read error only when show() returned false.
        error = u"the window was not exposed"_s;
        return QTest::qWaitForWindowExposed(&window);
    }
};

// Where `item` lies across the scene: its left and right edges.
std::pair<qreal, qreal> span(QQuickItem *item)
{
    // The right edge adds the item's own width to a scene position, which holds as long as nothing
    // between the item and the scene is scaled.
    const qreal left = item->mapToScene(QPointF()).x();
    return { left, left + item->width() };
}

// The visible items named `name` in the checkout row `row`.
QQuickItem *partOf(QQuickItem *row, const QString &name)
{
    // A hidden item counts as absent, so a null result means the row does not show that part.
    // Callers use this both to skip optional parts and to check that a part is not shown.
    const QList<QQuickItem *> found = QuickTesting::itemsNamed(row, name, QuickTesting::Visibility::VisibleOnly);
    return found.isEmpty() ? nullptr : found.first();
}

// The keyboard over rows whose buttons are made only when reached: Tab from the search field stops
// first in the first row named `rows` and hands the focus to its button `control`, which Space presses
// (`pressed` is the call it makes); the next Tab goes on to the second row, Shift+Tab comes back.
void tabReachesEachRowsButton(ShownSheet &shown, const QString &rows, const QString &control, const QString &pressed)
{
    // A failed check in here returns from this helper alone, so the caller has to ask
    // QTest::currentTestFailed() before going on. The window must be active and the call log empty
    // on entry.
    QQuickItem *view = shown.view.get();
    QQuickWindow &window = shown.window;
    QuickTesting::itemsNamed(view, u"browserSearch"_s).first()->forceActiveFocus();
    QQuickItem *first = QuickTesting::itemsNamed(view, rows).first();
    // The number of Tab presses is bounded so that a row that cannot be reached ends in a failed
    // check below instead of an endless loop. The search field may have other stops after it,
    // hence more than one press.
    for (int i = 0; i < 6 && !(window.activeFocusItem() && first->isAncestorOf(window.activeFocusItem())); ++i)
        QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(window.activeFocusItem());
    // The focus must be on the built control itself. Staying on the row or on what is drawn in its
    // place would give another object name.
    QCOMPARE(window.activeFocusItem()->objectName(), control);
    QVERIFY(first->isAncestorOf(window.activeFocusItem()));
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(shown.model.calls, QStringList { pressed });
    QTest::keyClick(&window, Qt::Key_Tab);
    // This needs a second row in the list; both callers show three, which also leaves the third
    // untouched for their pointer checks.
    QQuickItem *second = QuickTesting::itemsNamed(view, rows).at(1);
    QVERIFY(second->isAncestorOf(window.activeFocusItem()));
    // Going back must land on the control that was built on the first visit, which shows that
    // building it did not change the Tab order.
    QTest::keyClick(&window, Qt::Key_Backtab);
    QCOMPARE(window.activeFocusItem()->objectName(), control);
    QVERIFY(first->isAncestorOf(window.activeFocusItem()));
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which runs once per row.
// Each test builds its own context and screen and the class has no fields, so the slots can be
// reordered or run singly.
class RepoBrowserSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pushControls_data()
    {
        // An empty label in this table stands for no push control at all, and the help is then
        // empty too.
        QTest::addColumn<GitService::PushState>("pushState");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        QTest::newRow("nothing ahead") << state(u"origin/feature"_s, 0, 0, 0) << QString() << QString();
        // An unknown uncommitted count adds nothing to the help, and a single commit is written in
        // the singular.
        QTest::newRow("one ahead") << state(u"origin/feature"_s, 1, 0, std::nullopt) << u"Push 1"_s
                                   << u"Push 1 commit to origin/feature"_s;
        // The help is put together from parts joined by a dot: 3 ahead gives the first, 2 behind
        // the second and 1 uncommitted the third. A part whose count is 0 is left out, as the "no
        // upstream" row shows for behind.
        QTest::newRow("ahead, behind, uncommitted")
            << state(u"origin/feature"_s, 3, 2, 1) << u"Push 3"_s
            << u"Push 3 commits to origin/feature · 2 behind as of your last fetch · 1 uncommitted change not included"_s;
        // With no upstream the label does not depend on the ahead count: it is 0 here and the
        // branch can still be published.
        QTest::newRow("no upstream") << state(std::nullopt, 0, 0, 4) << u"Publish"_s
                                     << u"Push feature to origin for the first time · 4 uncommitted changes not included"_s;
        // Detached outranks the rest. This state has 5 commits ahead and no upstream, either of
        // which would otherwise give a control.
        QTest::newRow("detached") << state(std::nullopt, 5, 0, 0, true) << QString() << QString();
    }
    void pushControls()
    {
        QFETCH(GitService::PushState, pushState);
        const std::optional<QString> label = pushLabel(pushState);
        QTEST(label.value_or(QString()), "label");
        // The help is asked for only when there is a label, as the screen has no use for it
        // otherwise.
        QTEST(label ? pushHelp(pushState) : QString(), "help");
    }

    void textsOfTheList()
    {
        // The text is the parent folder with the home directory shortened: "/home/me/repo" has the
        // parent "/home/me", which becomes "~" with no slash after it.
        QCOMPARE(folderText(u"/home/me/repo"_s, u"/home/me"_s), u"~"_s);
        QCOMPARE(folderText(u"/home/me/dev/repo"_s, u"/home/me"_s), u"~/dev"_s);
        QCOMPARE(folderText(u"/srv/code/repo"_s, u"/home/me"_s), u"/srv/code"_s);
        // The home directory must match whole path parts. "/home/meadow" begins with the
        // characters of "/home/me" but lies outside it, so a plain prefix test would wrongly give
        // "~adow".
        QCOMPARE(folderText(u"/home/meadow/repo"_s, u"/home/me"_s), u"/home/meadow"_s);
        // Each folder is named by its last part, and a slash at the end must not turn that into an
        // empty name.
        QCOMPARE(accessHint({ u"/home/me/Work"_s, u"/home/me/Private/"_s }),
            u"Work, Private — check that Quorvel can read them (folder permissions), then scan again."_s);
        LocalRepoLogic::LocalRepo bare;
        bare.path = u"/w/plain-folder"_s;
        // Without a remote there is no repository name to show, so the folder's name is used.
        QCOMPARE(displayName(bare), u"plain-folder"_s);

        // The context is changed step by step from here on, and each check relies on what was set
        // above it. Moving a check changes which text wins.
        RepoBrowserContext context;
        QCOMPARE(subtitle(RepoBrowser::Phase::browsing, context), u"0 repositories"_s);
        QCOMPARE(githubSectionText(context), u"Connect GitHub in Settings to list, search, and clone your repositories."_s);
        context.query = u"ab"_s;
        // A query takes precedence over the hint to connect GitHub, although viewerLogin is still
        // empty.
        QCOMPARE(githubSectionText(context), u"No repository on GitHub matches “ab”."_s);
        QCOMPARE(emptyTexts(context),
            std::pair(u"No repository matches “ab”"_s, u"Try a shorter search, or the owner's name."_s));
        context.isSearchingRemote = true;
        // A running search replaces only the second text, so the title still names the query.
        QCOMPARE(emptyTexts(context).second, u"Searching all of GitHub…"_s);
        context.remoteError = u"GitHub is down."_s;
        // An error outranks the query text, which is still set at this point.
        QCOMPARE(githubSectionText(context), u"GitHub is down."_s);
        RepoRow row;
        row.repo.owner = u"o"_s;
        row.repo.name = u"n"_s;
        // The subtitle counts the visible rows and switches to the singular at one.
        context.visible = { row };
        QCOMPARE(subtitle(RepoBrowser::Phase::browsing, context), u"1 repository"_s);
    }

    void progressStripInPlaceOfTheScreen_data()
    {
        QTest::addColumn<RepoBrowser::Phase>("phase");
        QTest::addColumn<RepoBrowserContext>("context");
        QTest::addColumn<QString>("title");
        // Both searches are running and nothing has been found: the one browsing state that shows
        // the strip. The three copies below each change a single field of it, so each shows that
        // this field alone brings the screen back.
        RepoBrowserContext finding;
        finding.isScanningDisk = true;
        finding.isLoadingRemote = true;
        RepoBrowserContext typed = finding;
        typed.query = u"web"_s;
        RepoBrowserContext listing = finding;
        listing.all = { RepoRow {} };
        RepoBrowserContext localFound = finding;
        localFound.localRepos = { localRow(u"/w/a"_s, QString()) };
        // This one is built afresh, with no fetch running, because the fetch has already ended in
        // an error that the user should be able to read on the screen.
        RepoBrowserContext failedRemote;
        failedRemote.isScanningDisk = true;
        failedRemote.remoteError = u"GitHub is down."_s;
        // In the loading phase the strip is shown whatever the context holds; an empty one is
        // enough.
        QTest::newRow("loading") << RepoBrowser::Phase::loading << RepoBrowserContext {} << u"Loading repositories…"_s;
        QTest::newRow("first scan and fetch") << RepoBrowser::Phase::browsing << finding << u"Finding your repositories…"_s;
        QTest::newRow("query typed") << RepoBrowser::Phase::browsing << typed << QString();
        QTest::newRow("GitHub rows listed") << RepoBrowser::Phase::browsing << listing << QString();
        QTest::newRow("checkout found") << RepoBrowser::Phase::browsing << localFound << QString();
        QTest::newRow("remote error") << RepoBrowser::Phase::browsing << failedRemote << QString();
        QTest::newRow("nothing running") << RepoBrowser::Phase::browsing << RepoBrowserContext {} << QString();
        // This is the same context as in the "first scan and fetch" row, so it is the phase alone
        // that keeps the strip away.
        QTest::newRow("needs token") << RepoBrowser::Phase::needsToken << finding << QString();
    }
    void progressStripInPlaceOfTheScreen()
    {
        QFETCH(RepoBrowser::Phase, phase);
        QFETCH(RepoBrowserContext, context);
        QFETCH(QString, title);
        const std::optional<PRLoadingActivity> activity = loadingActivity(phase, context);
        QCOMPARE(activity ? activity->title : QString(), title);
        // Whenever the strip is shown it can be cancelled, and without an activity both sides are
        // false.
        QCOMPARE(activity && activity->canCancel, !title.isEmpty());
    }

    void panelSectionShowsTheStripOrTheScreen()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"RepoBrowserSection.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Only progress is filled here and only the sheet in the other model. The section has to
        // choose between strip and screen by whether progress is empty.
        FixedSheet loading;
        loading.progress = { { u"title"_s, u"Loading repositories…"_s }, { u"canCancel"_s, true } };
        FixedSheet browsing;
        browsing.setWhole(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, RepoBrowserContext {}, u"/home/me"_s));
        for (FixedSheet *model : { &loading, &browsing }) {
            // The view lives for one pass of the loop, so it is gone before the models and the
            // engine declared above it.
            std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(
                component.createWithInitialProperties({ { u"browser"_s, QVariant::fromValue<QObject *>(model) } })));
            QVERIFY2(view, qPrintable(component.errorString()));
            view->setSize({ 460, 360 });
            const bool strip = model == &loading;
            // The two halves are treated differently: the strip exists in both cases and is merely
            // hidden, while the list must not be built at all as long as the strip is shown.
            QCOMPARE(QuickTesting::itemsNamed(view.get(), u"repoProgress"_s).first()->isVisible(), strip);
            QCOMPARE(QuickTesting::itemsNamed(view.get(), u"browserList"_s).isEmpty(), strip);
            if (strip) {
                // The cancel is triggered by name on the strip itself, so what is checked is the
                // section's wiring from there to the model's cancelProgress().
                QMetaObject::invokeMethod(QuickTesting::itemsNamed(view.get(), u"repoProgress"_s).first(), "cancel");
                QCOMPARE(loading.calls, QStringList { u"cancel"_s });
            }
        }
    }

    void sheetRendersLocalAndGitHubRows()
    {
        RepoBrowserContext context;
        LocalRepoRow mine = localRow(u"/home/me/dev/mine"_s, u"me"_s);
        mine.isActive = true;
        mine.digest = RepoDigest { u"The desktop app"_s, u"C++ · Qt"_s };
        // No owner means no remotes, which puts this checkout under "Local only", while "mine"
        // belongs to the viewer and goes under "Yours".
        LocalRepoRow other = localRow(u"/home/me/dev/loose"_s, QString());
        other.pushState = state(std::nullopt, 0, 0, 2);
        context.localRepos = { mine, other };
        context.localVisible = context.localRepos;
        context.viewerLogin = u"me"_s;
        RepoRow first;
        first.repo.owner = u"me"_s;
        first.repo.name = u"mine"_s;
        first.localPath = u"/home/me/dev/mine"_s;
        RepoRow second = first;
        second.repo.name = u"web"_s;
        // The row was copied from the first, so its local path has to be dropped, or it would
        // count as cloned as well.
        second.localPath.reset();
        context.all = { first, second };
        context.visible = context.all;
        // The slug is owner and name joined by a slash, so "me/web" picks the second row and
        // leaves the first one closed.
        context.expandedSlug = u"me/web"_s;
        const QVariantMap sheet = RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s);
        const QVariantList sections = sheet.value(u"sections"_s).toList();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.at(0).toMap().value(u"title"_s).toString(), u"Yours"_s);
        QCOMPARE(sections.at(1).toMap().value(u"title"_s).toString(), u"Local only"_s);
        const QVariantMap loose = sections.at(1).toMap().value(u"rows"_s).toList().first().toMap();
        // The state made above has no upstream, so the label is "Publish" although nothing is
        // counted as ahead.
        QCOMPARE(loose.value(u"pushLabel"_s).toString(), u"Publish"_s);
        QCOMPARE(loose.value(u"uncommitted"_s).toString(), u"2 uncommitted"_s);
        QCOMPARE(loose.value(u"folder"_s).toString(), u"~/dev"_s);
        const QVariantList rows = sheet.value(u"rows"_s).toList();
        QVERIFY(rows.at(0).toMap().value(u"cloned"_s).toBool());
        QVERIFY(rows.at(1).toMap().value(u"expanded"_s).toBool());
        QVERIFY(rows.at(1).toMap().value(u"last"_s).toBool());

        ShownSheet shown;
        QVERIFY2(shown.show(sheet, 900), qPrintable(shown.error));
        QQuickItem *view = shown.view.get();
        // The list builds its rows some time after the window is shown, so this count is awaited.
        // Once the rows are there, the checks below can read them directly.
        QTRY_COMPARE(QuickTesting::itemsNamed(view, u"githubRow"_s).size(), 2);
        QCOMPARE(QuickTesting::itemsNamed(view, u"localRow"_s).size(), 2);
        // Only the expanded row builds its detail.
        QCOMPARE(QuickTesting::itemsNamed(view, u"githubDetail"_s).size(), 1);
        QCOMPARE(QuickTesting::textsOf(view, u"sectionTitle"_s), (QStringList { u"Yours"_s, u"Local only"_s }));
        // The active row has no "Use" button, the other one has.
        int useButtons = 0;
        for (QQuickItem *button : QuickTesting::itemsNamed(view, u"useButton"_s))
            useButtons += button->isVisible() ? 1 : 0;
        QCOMPARE(useButtons, 1);
        // A checkout shows the parts it has and builds none of those it lacks.
        QCOMPARE(QuickTesting::textsOf(view, u"localUncommitted"_s), QStringList { u"2 uncommitted"_s });
        QCOMPARE(QuickTesting::textsOf(view, u"localSummary"_s), QStringList { u"The desktop app"_s });
        QCOMPARE(QuickTesting::textsOf(view, u"localStack"_s), QStringList { u"C++ · Qt"_s });
        QVERIFY(QuickTesting::itemsNamed(view, u"browserList"_s).first()->isVisible());
        QVERIFY(!QuickTesting::itemsNamed(view, u"browserEmpty"_s).first()->isVisible());
    }

    // With nothing to list, the header and the search field stay at the top and the empty texts sit
    // in the middle of the room below them.
    void emptyListKeepsTheSearchAtTheTop()
    {
        RepoBrowserContext context;
        context.query = u"zzz"_s;
        // A login is set so that the empty screen is about the query and not about a GitHub
        // account that is not connected.
        context.viewerLogin = u"me"_s;
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QQuickItem *view = shown.view.get();
        QTRY_COMPARE(QuickTesting::textsOf(view, u"browserEmptyTitle"_s), QStringList { u"No repository matches “zzz”"_s });
        QQuickItem *search = QuickTesting::itemsNamed(view, u"browserSearch"_s).first();
        // Positions are taken in scene coordinates because the search field and the empty title
        // have different parents.
        const qreal searchBottom = search->mapToScene(QPointF(0, search->height())).y();
        QVERIFY2(searchBottom < 110, qPrintable(QString::number(searchBottom)));
        QQuickItem *title = QuickTesting::itemsNamed(view, u"browserEmptyTitle"_s).first();
        const qreal titleMiddle = title->mapToScene(QPointF(0, title->height() / 2)).y();
        // The middle of the free room lies halfway between the search field and the window's lower
        // edge at 600. With the field ending at 100 that is 350, and the title's middle may be
        // anywhere between 320 and 380.
        QVERIFY2(qAbs(titleMiddle - (searchBottom + 600) / 2) < 30, qPrintable(QString::number(titleMiddle)));
    }

    // "Use" is drawn by a stand-in until it is reached: Tab still stops at it, in its place, and
    // hands the focus to the button, which Space presses; the pointer builds it before a click.
    void useButtonIsBuiltWhenReached()
    {
        RepoBrowserContext context;
        // Three checkouts are needed: the keyboard part uses up the first two by building their
        // buttons, and the third stays unbuilt for the pointer.
        context.localRepos = { localRow(u"/home/me/dev/first"_s, u"me"_s), localRow(u"/home/me/dev/second"_s, u"me"_s),
            localRow(u"/home/me/dev/third"_s, u"me"_s) };
        context.localVisible = context.localRepos;
        context.viewerLogin = u"me"_s;
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QQuickItem *view = shown.view.get();
        QQuickWindow &window = shown.window;
        // Key events reach the focused item only in an active window, and being exposed does not
        // imply that.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(QuickTesting::itemsNamed(view, u"useButton"_s).size(), 3);
        // All three places exist while no real button does, so the later checks can tell that
        // reaching a place is what builds it.
        QVERIFY(QuickTesting::itemsNamed(view, u"useControl"_s).isEmpty());

        // Tab from the search field: the first stop in the rows is the first checkout's button, and the
        // next Tab goes on to the second checkout's, as the built button keeps the place.
        tabReachesEachRowsButton(shown, u"useButton"_s, u"useControl"_s, u"use /home/me/dev/first"_s);
        if (QTest::currentTestFailed())
            return;

        // The pointer over the third stand-in builds its button, which a click presses.
        shown.model.calls.clear();
        QQuickItem *slot = QuickTesting::itemsNamed(view, u"useButton"_s).at(2);
        QVERIFY(QuickTesting::itemsNamed(slot, u"useControl"_s).isEmpty());
        // The view fills the window from its top left corner, so scene coordinates serve as window
        // coordinates for the mouse.
        const QPoint centre = slot->mapToScene(QPointF(slot->width() / 2, slot->height() / 2)).toPoint();
        QTest::mouseMove(&window, centre);
        // The click has to wait until the button exists, or it would land on what is drawn in its
        // place.
        QTRY_COMPARE(QuickTesting::itemsNamed(slot, u"useControl"_s).size(), 1);
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
        QCOMPARE(shown.model.calls, QStringList { u"use /home/me/dev/third"_s });
    }

    // The part header's rescan button is drawn by a stand-in too: the first Tab stop after the
    // search field, handing the focus to the button, which Space presses; the pointer builds it
    // before a click.
    void rescanButtonIsBuiltWhenReached()
    {
        RepoBrowserContext context;
        // One checkout is enough to bring up the part header that holds the rescan button.
        context.localRepos = { localRow(u"/home/me/dev/first"_s, u"me"_s) };
        context.localVisible = context.localRepos;
        context.viewerLogin = u"me"_s;
        const QVariantMap sheet = RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s);
        {
            // The keyboard part has a window of its own, closed at the end of this block. The
            // pointer part needs a fresh one, because here the button has already been built.
            ShownSheet shown;
            QVERIFY2(shown.show(sheet, 400), qPrintable(shown.error));
            QQuickWindow &window = shown.window;
            window.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTRY_COMPARE(QuickTesting::itemsNamed(shown.view.get(), u"rescanButton"_s).size(), 1);
            QVERIFY(QuickTesting::itemsNamed(shown.view.get(), u"rescanControl"_s).isEmpty());
            QuickTesting::itemsNamed(shown.view.get(), u"browserSearch"_s).first()->forceActiveFocus();
            QTest::keyClick(&window, Qt::Key_Tab);
            QVERIFY(window.activeFocusItem());
            QCOMPARE(window.activeFocusItem()->objectName(), u"rescanControl"_s);
            QTest::keyClick(&window, Qt::Key_Space);
            QCOMPARE(shown.model.calls, QStringList { u"rescan"_s });
            // Leaving the button and coming back must find the same two stops, so the built button
            // adds no extra one between the search field and the rows.
            QTest::keyClick(&window, Qt::Key_Backtab);
            QCOMPARE(window.activeFocusItem()->objectName(), u"browserSearch"_s);
            QTest::keyClick(&window, Qt::Key_Tab);
            QCOMPARE(window.activeFocusItem()->objectName(), u"rescanControl"_s);
        }
        ShownSheet shown;
        QVERIFY2(shown.show(sheet, 400), qPrintable(shown.error));
        QQuickItem *standIn = nullptr;
        // value(0) gives null while the list is still empty, where first() would not be allowed,
        // so the condition can be retried until the button's place appears. The assignment keeps
        // the item for use below.
        QTRY_VERIFY((standIn = QuickTesting::itemsNamed(shown.view.get(), u"rescanButton"_s).value(0)));
        // The point lies 8 in from the left and top edges of the button's place, which must
        // therefore be larger than that.
        const QPoint centre = standIn->mapToScene(QPointF(8, 8)).toPoint();
        QTest::mouseMove(&shown.window, centre);
        QTRY_COMPARE(QuickTesting::itemsNamed(standIn, u"rescanControl"_s).size(), 1);
        QTest::mouseClick(&shown.window, Qt::LeftButton, {}, centre);
        QCOMPARE(shown.model.calls, QStringList { u"rescan"_s });
    }

    // A GitHub row's line is its button before the button is made: Tab stops at it and hands the
    // focus to the button, which Space presses; the pointer builds it, a press dims the line with
    // it, and a click expands the row.
    void githubRowButtonIsBuiltWhenReached()
    {
        RepoBrowserContext context;
        RepoRow first;
        first.repo.owner = u"me"_s;
        first.repo.name = u"web"_s;
        // The copies keep the owner, so the three slugs are me/web, me/site and me/docs, in the
        // order of the rows.
        RepoRow second = first;
        second.repo.name = u"site"_s;
        RepoRow third = first;
        third.repo.name = u"docs"_s;
        context.all = { first, second, third };
        context.visible = context.all;
        context.viewerLogin = u"me"_s;
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QQuickItem *view = shown.view.get();
        QQuickWindow &window = shown.window;
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(QuickTesting::itemsNamed(view, u"githubRow"_s).size(), 3);
        // The rows are there but their buttons are not, which is the starting point both parts of
        // the test depend on.
        QVERIFY(QuickTesting::itemsNamed(view, u"githubExpand"_s).isEmpty());

        tabReachesEachRowsButton(shown, u"githubRow"_s, u"githubExpand"_s, u"expand me/web"_s);
        if (QTest::currentTestFailed())
            return;

        shown.model.calls.clear();
        QQuickItem *thirdRow = QuickTesting::itemsNamed(view, u"githubRow"_s).at(2);
        // Tabbing to the second row must not have built anything in the third, or the hover below
        // would prove nothing.
        QVERIFY(QuickTesting::itemsNamed(thirdRow, u"githubExpand"_s).isEmpty());
        QQuickItem *name = QuickTesting::itemsNamed(thirdRow, u"githubName"_s).first();
        // The dimming is looked for on the name's parent, the line that holds the row's texts, and
        // not on the button that takes the press.
        QQuickItem *line = name->parentItem();
        const QPoint at = name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint();
        QTest::mouseMove(&window, at);
        QTRY_COMPARE(QuickTesting::itemsNamed(thirdRow, u"githubExpand"_s).size(), 1);
        // Press and release are sent separately so that the pressed look can be observed in
        // between.
        QTest::mousePress(&window, Qt::LeftButton, {}, at);
        // The opacity is awaited, as it may take a moment to change; anything under 0.75 counts as
        // dimmed.
        QTRY_VERIFY(line->opacity() < 0.75);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
        // By now the button has been released over the same point, so the whole click must have
        // led to exactly one call, for the third row.
        QCOMPARE(shown.model.calls, QStringList { u"expand me/docs"_s });
        QTRY_COMPARE(line->opacity(), 1.0);
    }

    // A checkout row's parts keep to their lines and to the row: each line's parts in order with
    // their spacing, the text column clear of the trailing buttons, the buttons at the right end,
    // a name or folder too long for the room elided rather than overlapping.
    void checkoutRowPartsKeepApart_data()
    {
        QTest::addColumn<LocalRepoRow>("checkout");
        QTest::addColumn<bool>("nameElided");
        QTest::addColumn<bool>("folderElided");
        LocalRepoRow plain = localRow(u"/home/me/dev/web"_s, u"me"_s);
        plain.repo.branch = u"main"_s;
        // The name is 70 characters long, too wide for a window of 460, while its folder is just
        // "~/dev". So the name has to give way and the folder does not.
        LocalRepoRow longName = localRow(u"/home/me/dev/"_s + QString(70, u'n'), u"me"_s);
        longName.repo.branch = u"a-long-topic-branch"_s;
        longName.pushState = state(u"origin/feature"_s, 2, 0, 0);
        // The reverse case: the name "tools" is short, and the folder, with a part of 60
        // characters, cannot fit. The long summary, the stack and the two counts fill the other
        // lines at the same time.
        LocalRepoRow busy = localRow(u"/home/me/"_s + QString(60, u'f') + u"/deep/tools"_s, u"me"_s);
        busy.repo.branch = u"main"_s;
        busy.digest = RepoDigest { QString(200, u's'), u"C++ · Qt · CMake · Python"_s };
        busy.pushState = state(u"origin/feature"_s, 3, 0, 12);
        LocalRepoRow active = localRow(u"/home/me/dev/app"_s, u"me"_s);
        active.repo.branch = u"main"_s;
        active.isActive = true;
        active.digest = RepoDigest { u"The desktop app"_s, std::nullopt };
        QTest::newRow("plain") << plain << false << false;
        QTest::newRow("long name, push") << longName << true << false;
        QTest::newRow("long folder, stack, uncommitted, push") << busy << false << true;
        // The copy keeps the 2 commits ahead, since the spinner takes the push button's place only
        // where there is something to push.
        LocalRepoRow pushing = longName;
        pushing.isPushing = true;
        QTest::newRow("active, summary") << active << false << false;
        QTest::newRow("pushing") << pushing << true << false;
    }
    void checkoutRowPartsKeepApart()
    {
        QFETCH(LocalRepoRow, checkout);
        QFETCH(bool, nameElided);
        QFETCH(bool, folderElided);
        RepoBrowserContext context;
        context.localRepos = { checkout };
        context.localVisible = context.localRepos;
        context.viewerLogin = u"me"_s;
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QTRY_COMPARE(QuickTesting::itemsNamed(shown.view.get(), u"localRow"_s).size(), 1);
        QQuickItem *row = QuickTesting::itemsNamed(shown.view.get(), u"localRow"_s).first();
        const auto [rowLeft, rowRight] = span(row);
        // The row keeps 16 free at its right end. For a row that ends at 460, the trailing buttons
        // end at 444.
        const qreal contentRight = rowRight - 16;

        // The trailing buttons: Use (unless active) at the right end, the push button 10 before it.
        qreal trailingLeft = contentRight;
        if (QQuickItem *use = partOf(row, u"useButton"_s)) {
            QCOMPARE(span(use).second, contentRight);
            trailingLeft = span(use).first - 10;
        }
        // The push button, or the spinner while it pushes.
        const bool pushes = checkout.pushState && checkout.pushState->ahead > 0;
        QCOMPARE(partOf(row, u"pushButton"_s) != nullptr, pushes && !checkout.isPushing);
        QCOMPARE(partOf(row, u"pushingSpinner"_s) != nullptr, pushes && checkout.isPushing);
        if (QQuickItem *push = checkout.isPushing ? partOf(row, u"pushingSpinner"_s) : partOf(row, u"pushButton"_s)) {
            QCOMPARE(span(push).second, trailingLeft);
            trailingLeft = span(push).first - 10;
        }
        // The place found above is optional, so its presence is checked separately: only the
        // active checkout may go without it.
        QCOMPARE(partOf(row, u"useButton"_s) != nullptr, !checkout.isActive);

        // Each line's parts in order, 6 apart on the name line and 8 on the folder line, and all
        // of them left of the trailing buttons with the spacer's 8 and 10 of spacing between.
        const auto line = [&](const QStringList &names, qreal spacing) {
            // The text column starts 38 from the row's left edge. One spacing is taken off so that
            // the first part passes the same test as the others: with the row at 0 and a spacing
            // of 6, end is 32 and the first part must start at 38 or later.
            qreal end = rowLeft + 16 + 22 - spacing;
            for (const QString &name : names) {
                QQuickItem *part = partOf(row, name);
                // A part that is not shown leaves end as it was, so the next one is measured
                // against the last part that is.
                if (!part)
                    continue;
                const auto [left, right] = span(part);
                QVERIFY2(left >= end + spacing, qPrintable(name));
                QVERIFY2(right <= trailingLeft - 18, qPrintable(name));
                end = right;
            }
        };
        line({ u"localName"_s, u"branchBadge"_s, u"activeBadge"_s }, 6);
        line({ u"localSummary"_s }, 0);
        line({ u"localStack"_s, u"localFolder"_s, u"localUncommitted"_s }, 8);
        // The summary fills the whole column, even when its text is as short as in the "active,
        // summary" row, so its right edge is compared exactly.
        if (QQuickItem *summary = partOf(row, u"localSummary"_s))
            QCOMPARE(span(summary).second, trailingLeft - 18);

        QQuickItem *name = partOf(row, u"localName"_s);
        // An item narrower than its implicit width has had its text cut, which is how elision is
        // recognised here and for the folder.
        QCOMPARE(name->width() < name->implicitWidth(), nameElided);
        QQuickItem *folder = partOf(row, u"localFolder"_s);
        QCOMPARE(folder->width() < folder->implicitWidth(), folderElided);
        // The folder has a width limit of its own, which holds even where the line has more room.
        QVERIFY(folder->width() <= 220);
        // The lines stack inside the row, and the row grows with them.
        QQuickItem *last = partOf(row, u"localFolder"_s);
        // The folder is on the lowest line, so its lower edge shows whether the row is tall
        // enough, with 10 left free beneath it.
        QVERIFY(last->mapToScene(QPointF(0, last->height())).y() <= row->mapToScene(QPointF(0, row->height() - 10)).y());
    }

    // A GitHub row's parts keep to their line and to the row: the name, owner and badges in order 6
    // apart, the description below them elided rather than reaching the spacer's 8 and the 10 of
    // spacing before the chevron (or the spinner while it clones), which sits at the right end.
    void githubRowPartsKeepApart_data()
    {
        QTest::addColumn<RepoRow>("repository");
        QTest::addColumn<bool>("cloning");
        QTest::addColumn<bool>("descriptionElided");
        RepoRow plain;
        plain.repo.owner = u"me"_s;
        plain.repo.name = u"web"_s;
        plain.repo.description = u"The web site"_s;
        plain.repo.language = u"C++"_s;
        RepoRow wordy = plain;
        wordy.repo.name = u"archive"_s;
        // Being archived and having a local path are the two things that bring up badges, and this
        // row has both.
        wordy.repo.isArchived = true;
        wordy.localPath = u"/home/me/dev/archive"_s;
        // The text has a single space, after 30 characters, and is 91 long in all, so it cannot
        // fit on one line in the window.
        wordy.repo.description = QString(30, u'w') + u" "_s + QString(60, u'd');
        RepoRow bare = plain;
        bare.repo.description.clear();
        bare.repo.language.clear();
        QTest::newRow("plain") << plain << false << false;
        QTest::newRow("long description, badges") << wordy << false << true;
        // The same repository is used with a clone running, so only the trailing item differs from
        // the row before.
        QTest::newRow("long description, cloning") << wordy << true << true;
        QTest::newRow("name alone") << bare << false << false;
    }
    void githubRowPartsKeepApart()
    {
        QFETCH(RepoRow, repository);
        QFETCH(bool, cloning);
        QFETCH(bool, descriptionElided);
        RepoBrowserContext context;
        context.all = { repository };
        context.visible = context.all;
        context.viewerLogin = u"me"_s;
        if (cloning)
            context.cloningSlug = repository.repo.slug();
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QTRY_COMPARE(QuickTesting::itemsNamed(shown.view.get(), u"githubRow"_s).size(), 1);
        QQuickItem *row = QuickTesting::itemsNamed(shown.view.get(), u"githubRow"_s).first();
        const auto [rowLeft, rowRight] = span(row);

        // The chevron or the spinner at the right end, never both.
        QQuickItem *trailing = partOf(row, cloning ? u"githubCloning"_s : u"githubChevron"_s);
        QVERIFY(trailing);
        QVERIFY(!partOf(row, cloning ? u"githubChevron"_s : u"githubCloning"_s));
        QCOMPARE(span(trailing).second, rowRight - 16);
        // The 18 is the spacer's 8 and the spacing's 10, which the description must leave free
        // before the trailing item.
        const qreal columnRight = span(trailing).first - 18;

        // This starts one spacing before the text column, as for the checkout rows: 38 less 6
        // gives 32 for a row at 0.
        qreal end = rowLeft + 16 + 22 - 6;
        for (const QString &name : { u"githubName"_s, u"githubOwner"_s, u"githubBadges"_s }) {
            QQuickItem *part = partOf(row, name);
            if (!part)
                continue;
            const auto [left, right] = span(part);
            QVERIFY2(left >= end + 6, qPrintable(name));
            end = right;
        }
        QCOMPARE(partOf(row, u"githubBadges"_s) != nullptr, repository.localPath.has_value() || repository.repo.isArchived);
        QQuickItem *description = partOf(row, u"githubDescription"_s);
        // An empty description must not leave an item behind, which the "name alone" row checks.
        QCOMPARE(description != nullptr, !repository.repo.description.isEmpty());
        if (description) {
            QCOMPARE(span(description).first, rowLeft + 16 + 22);
            QVERIFY(span(description).second <= columnRight);
            QCOMPARE(description->width() < description->implicitWidth(), descriptionElided);
            QQuickItem *name = partOf(row, u"githubName"_s);
            // The description starts at least 3 below the name's lower edge, compared in scene
            // coordinates because the two may have different parents.
            QVERIFY(description->mapToScene(QPointF()).y() >= name->mapToScene(QPointF(0, name->height())).y() + 3);
        }
    }

    // The Use stand-in is drawn with the compact secondary button's own values, and the button
    // that replaces it takes the same place.
    void useStandInLooksLikeTheButton()
    {
        RepoBrowserContext context;
        context.localRepos = { localRow(u"/home/me/dev/first"_s, u"me"_s) };
        context.localVisible = context.localRepos;
        context.viewerLogin = u"me"_s;
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QQuickItem *view = shown.view.get();
        QTRY_COMPARE(QuickTesting::itemsNamed(view, u"useButton"_s).size(), 1);
        QQuickItem *slot = QuickTesting::itemsNamed(view, u"useButton"_s).first();
        QQuickItem *ring = QuickTesting::itemsNamed(slot, u"useStandInRing"_s).first();
        QQuickItem *label = QuickTesting::itemsNamed(slot, u"useStandInLabel"_s).first();
        ApprovalButtonLogic *logic = ApprovalButtonLogic::create(nullptr, nullptr);
        // The expected colours and sizes are read from the logic class and not written out as
        // numbers, so a change of the button's style that reaches only one of the two is caught.
        QCOMPARE(slot->property("color").value<QColor>().rgba(), logic->fillColor(u"secondary"_s, true, false).rgba());
        QCOMPARE(ring->property("border").value<QObject *>()->property("color").value<QColor>().rgba(),
            logic->borderColor(u"secondary"_s, true, false).rgba());
        QCOMPARE(label->property("color").value<QColor>().rgba(), logic->labelColor(u"secondary"_s, true, false).rgba());
        // The logic's size is multiplied by 0.75 to get points, so a size of 12 has to show up as
        // 9.
        QCOMPARE(label->property("font").value<QFont>().pointSizeF(), logic->fontSize(true) * 0.75);
        QCOMPARE(slot->height(), logic->minHeight(true));
        // The width is rounded up to a whole number: a label 21.3 wide with 10 of padding on each
        // side gives 41.3, so the slot is 42 wide.
        QCOMPARE(slot->width(), std::ceil(label->width() + 2 * logic->horizontalPadding(true)));

        // Size and position are noted before the build, as the slot itself stays and would
        // otherwise be compared with its own new values.
        const QSizeF standIn = slot->size();
        const QPointF at = slot->mapToScene(QPointF());
        // The button is built by a direct call, without pointer or focus, so that hover or focus
        // looks cannot affect the comparison. An untyped QML function takes its arguments as
        // QVariant, hence the form of the argument.
        QMetaObject::invokeMethod(slot, "build", Q_ARG(QVariant, false));
        QCOMPARE(QuickTesting::itemsNamed(slot, u"useControl"_s).size(), 1);
        QCOMPARE(slot->size(), standIn);
        QCOMPARE(slot->mapToScene(QPointF()), at);
        QCOMPARE(QuickTesting::itemsNamed(slot, u"useControl"_s).first()->size(), standIn);
    }

    // A right click on a checkout opens the list's menu for that checkout.
    void rightClickOpensTheCheckoutMenu()
    {
        RepoBrowserContext context;
        context.localRepos = { localRow(u"/home/me/dev/first"_s, u"me"_s), localRow(u"/home/me/dev/second"_s, u"me"_s) };
        context.localVisible = context.localRepos;
        context.viewerLogin = u"me"_s;
        ShownSheet shown;
        QVERIFY2(shown.show(RepoBrowserSheetLogic::sheet(RepoBrowser::Phase::browsing, context, u"/home/me"_s), 600),
            qPrintable(shown.error));
        QQuickItem *view = shown.view.get();
        QTRY_COMPARE(QuickTesting::itemsNamed(view, u"localRow"_s).size(), 2);
        // The second row comes first and the first row after it, so a menu that kept the previous
        // checkout or fell back to the first one would put the wrong path in the log.
        for (int i : { 1, 0 }) {
            QQuickItem *name = QuickTesting::itemsNamed(view, u"localName"_s).at(i);
            QTest::mouseClick(&shown.window, Qt::RightButton, {},
                name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint());
            // The menu is looked for across the whole window, since a popup need not lie within
            // the sheet's own item tree.
            QQuickItem *root = shown.window.contentItem();
            QTRY_COMPARE(QuickTesting::itemsNamed(root, u"copyPathItem"_s, QuickTesting::Visibility::VisibleOnly).size(), 1);
            QQuickItem *copy = QuickTesting::itemsNamed(root, u"copyPathItem"_s).first();
            // Until the menu entry has been laid out its width is 0, and a click aimed at its
            // middle could miss it.
            QTRY_VERIFY(copy->width() > 0);
            QTest::mouseClick(&shown.window, Qt::LeftButton, {},
                copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
            // The menu must be gone before the next round, or the next right click would meet the
            // open menu instead of the row.
            QTRY_COMPARE(QuickTesting::itemsNamed(root, u"copyPathItem"_s, QuickTesting::Visibility::VisibleOnly).size(), 0);
        }
        QCOMPARE(shown.model.calls, (QStringList { u"copy /home/me/dev/second"_s, u"copy /home/me/dev/first"_s }));
    }
};

// QTEST_MAIN provides the main function with a GUI application, which the windows above need. The
// class is defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(RepoBrowserSheetTest)
#include "repobrowsersheettest.moc"
