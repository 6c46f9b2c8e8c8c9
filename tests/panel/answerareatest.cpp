// The answer area in QML, offscreen: it builds without QML warnings, shows stored turns and the
// streamed words in its prose rows, keeps its height between the floor and the ceiling, follows
// the bottom of a growing answer, and turns a selection into a follow-up.
#include "AnswerQmlScene.h"

#include "base/settings/Settings.h"
#include "context/insert/FieldInserter.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/StreamingResponseBuffer.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/ui/AnswerView.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

/// @brief The view-model properties the answer area reads while an answer streams.
class StreamingStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query MEMBER m_query NOTIFY changed)
    Q_PROPERTY(bool isStreaming MEMBER m_isStreaming NOTIFY changed)
    Q_PROPERTY(bool hasStreamingText MEMBER m_hasStreamingText NOTIFY changed)
    Q_PROPERTY(StreamingResponseBuffer *streamingBuffer READ streamingBuffer CONSTANT)
    Q_PROPERTY(QString activeToolStatus MEMBER m_activeToolStatus NOTIFY changed)
    Q_PROPERTY(bool isSearchingWeb MEMBER m_isSearchingWeb NOTIFY changed)
    Q_PROPERTY(bool isGeneratingImage MEMBER m_isGeneratingImage NOTIFY changed)

public:
    StreamingResponseBuffer *streamingBuffer() { return &m_buffer; }
    Q_INVOKABLE void send() { ++sends; }

    void stream(bool streaming, const QString &text)
    {
        m_buffer.replace(text);
        m_isStreaming = streaming;
        m_hasStreamingText = !text.isEmpty();
        Q_EMIT changed();
    }

    QString m_query;
    bool m_isStreaming = false;
    bool m_hasStreamingText = false;
    QString m_activeToolStatus;
    bool m_isSearchingWeb = false;
    bool m_isGeneratingImage = false;
    int sends = 0;

Q_SIGNALS:
    void changed();

private:
    StreamingResponseBuffer m_buffer;
};

class AnswerAreaTest : public QObject {
    Q_OBJECT

    AnswerQmlScene m_scene;

    std::unique_ptr<QQuickItem> makeArea(QObject *viewModel)
    {
        std::unique_ptr<QQuickItem> area
            = m_scene.create("import Quorvel\nAnswerArea {}", { { u"viewModel"_s, QVariant::fromValue(viewModel) } });
        if (!area)
            return area;
        area->setWidth(680);
        // The panel gives the area the height it asks for.
        area->setHeight(area->implicitHeight());
        connect(area.get(), &QQuickItem::implicitHeightChanged, area.get(),
            [item = area.get()] { item->setHeight(item->implicitHeight()); });
        return area;
    }

    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        return QuickTesting::itemsNamed(root, name, QuickTesting::Visibility::VisibleOnly);
    }

    static QStringList proseTexts(QQuickItem *area) { return QuickTesting::textsOf(area, u"answerProse"_s); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_scene.prepare()); }
    void init() { m_scene.open(); }
    void cleanup() { m_scene.close(); }

    void showsStreamedWordsAndFollowsTheBottom()
    {
        StreamingStandIn viewModel;
        auto area = makeArea(&viewModel);
        QVERIFY(area);
        // Nothing to show: the floor height.
        QTRY_COMPARE(area->implicitHeight(), 64.0);

        viewModel.stream(true, QString());
        QTRY_VERIFY(itemsNamed(area.get(), u"awaitingActivity"_s).size() == 1);

        const QString words = u"The **quick** brown fox \U0001F98A jumps"_s;
        for (qsizetype n = 4; n < words.size() + 4; n += 4)
            viewModel.stream(true, words.left(n));
        QTRY_VERIFY2(proseTexts(area.get()).join(u'\n').contains(u"The quick brown fox \U0001F98A jumps"_s),
            qPrintable(proseTexts(area.get()).join(u'|')));
        QTRY_VERIFY(itemsNamed(area.get(), u"awaitingActivity"_s).isEmpty());

        // A long answer stops at the ceiling and keeps its newest lines in view.
        QString longAnswer;
        for (int i = 0; i < 40; ++i)
            longAnswer += u"Paragraph %1 of the answer.\n\n"_s.arg(i);
        viewModel.stream(true, longAnswer);
        QTRY_COMPARE(area->implicitHeight(), 420.0);
        auto *scroll = area->findChild<QQuickItem *>(u"answerScroll"_s);
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->property("contentHeight").toDouble() > 420);
        QTRY_COMPARE(
            scroll->property("contentY").toDouble(), scroll->property("contentHeight").toDouble() - scroll->height());

        // Done streaming, not yet in the turns: the text stays with no cursor.
        viewModel.stream(false, words);
        QTRY_VERIFY(proseTexts(area.get()).contains(u"The quick brown fox \U0001F98A jumps"_s));
    }

    void showsStoredTurns()
    {
        SpotlightViewModel viewModel;
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"Which port?"_s),
            AnthropicClient::Message::plain(u"assistant"_s,
                u"Use port **8080**.\n\n```sh\ncurl localhost:8080\n```\n\nSee https://example.com"_s) });
        auto area = makeArea(&viewModel);
        QVERIFY(area);
        QTRY_VERIFY2(
            proseTexts(area.get()).contains(u"Use port 8080."_s), qPrintable(proseTexts(area.get()).join(u'|')));
        QVERIFY(proseTexts(area.get()).contains(u"See https://example.com"_s));
        const auto codes = itemsNamed(area.get(), u"codeText"_s);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.first()->property("text").toString(), u"curl localhost:8080"_s);
        const auto rows = itemsNamed(area.get(), u"answerActionRow"_s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->property("text").toString(),
            u"Use port **8080**.\n\n```sh\ncurl localhost:8080\n```\n\nSee https://example.com"_s);
        QVERIFY(rows.first()->property("isLastTurn").toBool());
        QTRY_VERIFY(area->implicitHeight() > 64);
        QVERIFY(area->implicitHeight() <= 420);
    }

    // A code line wider than the panel scrolls sideways by the wheel with Shift held (a mouse without
    // a sideways wheel has no other way there); the answer itself stays where it is.
    void shiftAndTheWheelScrollLongCodeSideways()
    {
        SpotlightViewModel viewModel;
        const QString line = u"SELECT users.id, users.name, COUNT(notes.id) AS note_count FROM users LEFT JOIN notes "
                             "ON notes.user_id = users.id GROUP BY users.id ORDER BY note_count DESC;"_s;
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"The query?"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"```sql\n"_s + line + u"\n```"_s) });
        auto area = makeArea(&viewModel);
        QVERIFY(area);
        QTRY_COMPARE(itemsNamed(area.get(), u"codeText"_s).size(), 1);
        QQuickItem *code = itemsNamed(area.get(), u"codeText"_s).first();
        QQuickItem *scroller = code->parentItem()->parentItem(); // the code's sideways scroll
        QVERIFY(scroller && scroller->property("contentX").isValid());
        const auto contentX = [&] { return scroller->property("contentX").toDouble(); };
        const auto farthest = [&] { return scroller->property("contentWidth").toDouble() - scroller->width(); };
        QTRY_VERIFY(farthest() > 0);
        auto *answer = area->findChild<QQuickItem *>(u"answerScroll"_s);
        QVERIFY(answer);
        const qreal answerY = answer->property("contentY").toDouble();
        const QPointF at = code->mapToScene(QPointF(40, code->height() / 2));
        auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
            QWheelEvent event(at, m_scene.window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                modifiers, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(m_scene.window.get(), &event);
        };
        wheel(Qt::ShiftModifier, -120); // the wheel turned down: on along the line
        QTRY_VERIFY(contentX() > 0);
        QCOMPARE(answer->property("contentY").toDouble(), answerY);
        const qreal along = contentX();
        wheel(Qt::ShiftModifier, 120);
        QTRY_VERIFY(contentX() < along);
        // Scrolled to its end, it goes no further.
        for (int i = 0; i < 40; ++i)
            wheel(Qt::ShiftModifier, -120);
        QTRY_COMPARE(contentX(), farthest());
    }

    // A long conversation makes only the turns near the view; the others keep their place and size and
    // hold nothing else, until they are scrolled back into view and made again.
    void turnsFarOutOfViewHoldOnlyTheirPlace()
    {
        SpotlightViewModel viewModel;
        QList<AnthropicClient::Message> messages;
        for (int i = 0; i < 12; ++i) {
            messages << AnthropicClient::Message::plain(u"user"_s, u"Question %1"_s.arg(i));
            messages << AnthropicClient::Message::plain(u"assistant"_s,
                u"Answer %1, a paragraph long enough to take a few lines of the column. "_s.arg(i).repeated(6)
                    + u"\n\n```sh\necho %1\n```"_s.arg(i));
        }
        viewModel.restoreMessages(messages);
        auto area = makeArea(&viewModel);
        QVERIFY(area);
        auto *scroll = area->findChild<QQuickItem *>(u"answerScroll"_s);
        QVERIFY(scroll);
        const auto answers = [&] { return QuickTesting::textsOf(area.get(), u"answerProse"_s).join(u'|'); };
        QTRY_VERIFY(scroll->property("contentHeight").toReal() > 3 * scroll->height());

        QVERIFY(QMetaObject::invokeMethod(scroll, "scrollToBottom"));
        QTRY_VERIFY2(!answers().contains(u"Answer 0,"_s), qPrintable(answers()));
        QVERIFY2(answers().contains(u"Answer 11,"_s), qPrintable(answers()));
        QTRY_VERIFY(QuickTesting::itemsNamed(area.get(), u"codeText"_s).size() < 6);
        const qreal contentHeight = scroll->property("contentHeight").toReal();

        scroll->setProperty("contentY", 0);
        QTRY_VERIFY2(answers().contains(u"Answer 0,"_s), qPrintable(answers()));
        QTRY_VERIFY2(!answers().contains(u"Answer 11,"_s), qPrintable(answers()));
        QCOMPARE(scroll->property("contentHeight").toReal(), contentHeight);
    }

    // Turns released before the event loop came back to them (the conversation ended, or another one
    // resumed into the area, right after they were made or scrolled back to) leave nothing to run
    // on them: the area goes on with the next conversation.
    void turnsReleasedAtOnceLeaveNothingRunning_data()
    {
        QTest::addColumn<bool>("scrolledBack");
        QTest::newRow("restored, then ended") << false;
        QTest::newRow("scrolled back to, then ended") << true;
    }

    void turnsReleasedAtOnceLeaveNothingRunning()
    {
        QFETCH(bool, scrolledBack);
        SpotlightViewModel viewModel;
        QList<AnthropicClient::Message> messages;
        for (int i = 0; i < 12; ++i) {
            messages << AnthropicClient::Message::plain(u"user"_s, u"Question %1"_s.arg(i));
            messages << AnthropicClient::Message::plain(u"assistant"_s,
                u"Answer %1, a paragraph long enough to take a few lines of the column. "_s.arg(i).repeated(6));
        }
        viewModel.restoreMessages(messages);
        auto area = makeArea(&viewModel);
        QVERIFY(area);
        auto *scroll = area->findChild<QQuickItem *>(u"answerScroll"_s);
        QVERIFY(scroll);
        if (scrolledBack) {
            QTRY_VERIFY(scroll->property("contentHeight").toReal() > 3 * scroll->height());
            QVERIFY(QMetaObject::invokeMethod(scroll, "scrollToBottom"));
            QTRY_VERIFY(!proseTexts(area.get()).join(u'|').contains(u"Answer 0,"_s));
            scroll->setProperty("contentY", 0);
        }
        viewModel.resetConversation();
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"Resumed question"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"Resumed answer"_s) });
        QTRY_VERIFY2(proseTexts(area.get()).contains(u"Resumed answer"_s), qPrintable(proseTexts(area.get()).join(u'|')));
        // More than a second in an event loop of its own, as a caller waiting on a task runs one: what
        // the released turns had started comes due meanwhile.
        QEventLoop wait;
        QTimer::singleShot(1200, &wait, &QEventLoop::quit);
        wait.exec();
        QCOMPARE(proseTexts(area.get()), QStringList { u"Resumed answer"_s });
    }

    void selectionFollowUps()
    {
        StreamingStandIn viewModel;
        auto area = makeArea(&viewModel);
        QVERIFY(area);
        QSignalSpy focus(area.get(), SIGNAL(composerFocusRequested()));

        viewModel.m_query = u"half-typed"_s;
        QMetaObject::invokeMethod(area.get(), "explain", Q_ARG(QVariant, QVariant(u"  Paris\nand Lyon \n"_s)));
        QCOMPARE(viewModel.m_query, u"Explain this part of your previous response: \"Paris and Lyon\""_s);
        // The send comes after the action has returned.
        QCOMPARE(viewModel.sends, 0);
        QTRY_COMPARE(viewModel.sends, 1);

        QMetaObject::invokeMethod(area.get(), "ask", Q_ARG(QVariant, QVariant(u"Paris"_s)));
        QCOMPARE(viewModel.m_query, u"Regarding \"Paris\": "_s);
        QCOMPARE(focus.size(), 1);

        // Blanks do nothing.
        QMetaObject::invokeMethod(area.get(), "ask", Q_ARG(QVariant, QVariant(u" \n "_s)));
        QMetaObject::invokeMethod(area.get(), "explain", Q_ARG(QVariant, QVariant(u"\n"_s)));
        QCOMPARE(viewModel.m_query, u"Regarding \"Paris\": "_s);
        QCOMPARE(focus.size(), 1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(viewModel.sends, 1);
    }
};

QTEST_MAIN(AnswerAreaTest)
#include "answerareatest.moc"
