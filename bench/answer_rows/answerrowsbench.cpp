// The first frame of a finished answer with the rows under it against the same answer without
// them, in one run: a 2,000-word answer whose turn read 6 sources of 8 items each, ran 6 tools,
// cited 10 web pages and carries an attribution line. The software renderer draws offscreen.
#include "conversation/ConversationTurn.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/rows/AnswerRowsLogic.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/settings/Settings.h"

using namespace Qt::StringLiterals;

namespace {

// Measures how long the answer body takes to reach its first frame, with and without the rows
// under it. Each round shows the same text twice in new windows on one shared QML engine, first
// with an empty row map and then with the rows that AnswerRowsLogic derives from a sample turn. A
// run without a frame comes back negative and is remembered for the exit code. The medians are
// taken over this many counted rounds.
constexpr int answerRowsRuns = 15;

// Takes its list by value, so sorting leaves the caller's order alone. With 15 values it returns
// the one at index 7, the eighth; an empty list gives 0.
double answerRowsMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString answerRowsText()
{
    QStringList paragraphs;
    int words = 0;
    // The inner loop advances the total as well, so 2,000 words come out as 25 paragraphs of 80.
    // Every ninth word from the first is bold, 9 in each paragraph, which gives the Markdown side
    // some inline markup to handle.
    for (int p = 0; words < 2000; ++p) {
        QStringList sentence;
        for (int w = 0; w < 80 && words < 2000; ++w, ++words)
            sentence << (w % 9 == 0 ? u"**budget**"_s : u"quarterly"_s);
        paragraphs << sentence.join(u' ') + u'.';
    }
    return paragraphs.join(u"\n\n"_s);
}

ConversationTurn answerRowsTurn()
{
    ConversationTurn turn;
    turn.role = ConversationTurn::Role::assistant;
    turn.content = answerRowsText();
    const TurnContext::Source sources[] = { TurnContext::Source::mail, TurnContext::Source::calendar,
        TurnContext::Source::slack, TurnContext::Source::notion, TurnContext::Source::linear,
        TurnContext::Source::github };
    // Six contexts of 8 items make 48 items, each context with one activity and one spelling
    // correction of its own.
    for (const TurnContext::Source source : sources) {
        TurnContext context;
        context.source = source;
        context.activities = { u"Searched for the budget"_s };
        for (int i = 0; i < 8; ++i)
            context.items.append({ u"i%1"_s.arg(i), u"Item %1 of the budget"_s.arg(i), u"Yesterday"_s,
                QUrl(u"https://example.com/%1"_s.arg(i)) });
        context.corrections = { { u"budjet"_s, u"budget"_s } };
        turn.contexts.append(context);
    }
    for (int i = 0; i < 6; ++i)
        turn.toolActivities << u"Searched mail for the budget"_s;
    for (int i = 0; i < 10; ++i)
        turn.sources.append(WebSource::make(u"https://news.example.com/%1"_s.arg(i), u"Budget news %1"_s.arg(i)));
    ToolAttribution attribution;
    attribution.recordRead(u"Slack"_s, false, false);
    attribution.recordRead(u"Notion"_s, true, true);
    turn.toolAttribution = attribution;
    return turn;
}

/// Milliseconds from building the answer body to its first frame; negative when no frame came.
double answerRowsFirstFrame(QQmlEngine &engine, const QString &text, const QVariantMap &rows)
{
    QElapsedTimer timer;
    timer.start();
    // Both bodies of a round show the same text, so without the reset the second could profit from
    // what the first left in the caches.
    MarkdownBlockCaches::reset();
    // Declared before the body so that it is destroyed after it: the body is still attached to
    // this window's content item when its owner deletes it.
    QQuickWindow window;
    window.resize(700, 900);
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"AnswerResponseBody.qml"_s));
    std::unique_ptr<QQuickItem> body(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({ { u"turnText"_s, text }, { u"turnRows"_s, rows } })));
    // Null when the QML fails to load and also when its root is not a visual item.
    if (!body) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    body->setParentItem(window.contentItem());
    body->setWidth(660);
    // Must be listening before show(), or an early frame could be missed. The wait runs the event
    // loop for up to 10 seconds.
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.show();
    if (!swapped.wait(10000))
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Both variables have to be set before the application object and the first window exist,
    // since Qt reads them then. The drawing backend is forced, while a platform chosen by the user
    // is kept.
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    QQmlEngine engine;
    QmlEngineSetup::prepare(engine);

    const ConversationTurn turn = answerRowsTurn();
    const QVariantMap rows = AnswerRowsLogic::describe(turn, false, false, {});
    std::vector<double> bare;
    std::vector<double> withRows;
    bool failed = false;
    // One of each first, not counted: it loads fonts and the module's files.
    for (int run = -1; run < answerRowsRuns; ++run) {
        // The two variants alternate within a round, so a slow change in machine load affects both
        // medians alike.
        const double plain = answerRowsFirstFrame(engine, turn.content, {});
        const double rowed = answerRowsFirstFrame(engine, turn.content, rows);
        // Stays set once any run has failed, the uncounted first round included.
        failed |= plain < 0 || rowed < 0;
        if (run >= 0) {
            bare.push_back(plain);
            withRows.push_back(rowed);
        }
        // Handles events still pending from the closed windows here, outside the timed span of the
        // next run.
        QCoreApplication::processEvents();
    }
    const double bareMs = answerRowsMedian(bare);
    const double rowsMs = answerRowsMedian(withRows);
    std::printf("first frame of a 2,000-word answer, median of %d runs:\n", answerRowsRuns);
    std::printf("  without rows           %8.2f ms\n", bareMs);
    std::printf("  with rows              %8.2f ms (rows %.2f ms)\n", rowsMs, rowsMs - bareMs);
    // The target is printed for the reader only; missing it does not change the exit code.
    std::printf("  ratio                  %8.2fx (target <= 1.3x, rows under 15 ms)\n", bareMs > 0 ? rowsMs / bareMs : 0);
    return failed ? 1 : 0;
}
