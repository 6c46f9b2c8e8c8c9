// The chat-mode transcript in QML, offscreen: stored answers are drawn with the answer body (prose
// rows, code blocks, a working Copy button), user requests in bubbles at most 520 wide on the right,
// and the streamed answer grows in its own row until it is done.
#include "AnswerQmlScene.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "context/insert/FieldInserter.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/StreamingResponseBuffer.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/ui/AnswerView.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightView.h"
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

/// @brief The view-model properties the transcript reads while an answer streams.
class StreamingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query MEMBER m_query NOTIFY changed)
    Q_PROPERTY(bool isStreaming MEMBER m_isStreaming NOTIFY changed)
    Q_PROPERTY(bool hasStreamingText MEMBER m_hasStreamingText NOTIFY changed)
    Q_PROPERTY(StreamingResponseBuffer *streamingBuffer READ streamingBuffer CONSTANT)

public:
    StreamingResponseBuffer *streamingBuffer() { return &m_buffer; }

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

Q_SIGNALS:
    void changed();

private:
    StreamingResponseBuffer m_buffer;
};

class ConversationTranscriptTest : public QObject {
    Q_OBJECT

    AnswerQmlScene m_scene;

    std::unique_ptr<QQuickItem> make(const QByteArray &qml, const QVariantMap &properties)
    {
        std::unique_ptr<QQuickItem> item = m_scene.create(qml, properties);
        if (item)
            item->setSize(QSizeF(700, 500));
        return item;
    }

    static QList<QQuickItem *> visible(QQuickItem *root, const QString &name)
    {
        return QuickTesting::itemsNamed(root, name, QuickTesting::Visibility::VisibleOnly);
    }

    static QStringList texts(QQuickItem *root, const QString &name)
    {
        return QuickTesting::textsOf(root, name, QuickTesting::Visibility::VisibleOnly);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_scene.prepare()); }
    void init() { m_scene.open(); }
    void cleanup() { m_scene.close(); }

    void storedTurnsUseTheAnswerBody()
    {
        EventBus bus;
        SpotlightViewModel viewModel;
        QStringList sent;
        viewModel.setInterceptors({ [&sent](SpotlightViewModel &vm) {
            sent << vm.query();
            return true;
        } });
        SpotlightView view { bus, Settings::shared(), m_scene.clock };
        view.setViewModel(&viewModel);
        const QString question = u"Which port does the dev server use, and how do I check it from a shell "
                                 u"without opening the browser? I keep forgetting the command every time."_s;
        const QString answer = u"Use port **8080**.\n\n```sh\ncurl localhost:8080\n```"_s;
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, question),
            AnthropicClient::Message::plain(u"assistant"_s, answer),
            AnthropicClient::Message::plain(u"user"_s, u"Thanks"_s) });
        auto transcript = make("import Quorvel\nConversationTranscript {}",
            { { u"viewState"_s, QVariant::fromValue(static_cast<QObject *>(&view)) } });
        QVERIFY(transcript);

        QTRY_VERIFY2(texts(transcript.get(), u"answerProse"_s).contains(u"Use port 8080."_s),
            qPrintable(texts(transcript.get(), u"answerProse"_s).join(u'|')));
        QCOMPARE(texts(transcript.get(), u"codeText"_s), QStringList { u"curl localhost:8080"_s });

        // The answer's own Copy button copies the answer as written.
        const auto copies = visible(transcript.get(), u"copyButton"_s);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first()->isEnabled());
        QVERIFY(copies.first()->opacity() > 0);
        QVERIFY(QMetaObject::invokeMethod(copies.first(), "clicked"));
        const QList<PasteboardItem> copied { { { u"text/plain"_s, answer.toUtf8() } } };
        QCOMPARE(m_scene.pasteboard.items, copied);
        // Not the newest turn: no refine menu.
        QVERIFY(visible(transcript.get(), u"refineMenu"_s).isEmpty());

        // The long request wraps at 520; the short one hugs the right edge.
        const auto bubbles = visible(transcript.get(), u"userBubble"_s);
        QCOMPARE(bubbles.size(), 2);
        const qreal rowWidth = bubbles.first()->parentItem()->width();
        QTRY_COMPARE(bubbles.first()->width(), 520.0);
        QVERIFY(bubbles.last()->width() < 200);
        for (QQuickItem *bubble : bubbles) {
            QCOMPARE(bubble->x() + bubble->width(), rowWidth);
            QVERIFY(bubble->x() >= 40);
        }

        // The selection follow-ups of a prose row: "Explain this" sends, "Ask" fills the composer.
        QSignalSpy focus(transcript.get(), SIGNAL(composerFocusRequested()));
        QMetaObject::invokeMethod(transcript.get(), "explain", Q_ARG(QVariant, QVariant(u"port 8080"_s)));
        QTRY_COMPARE(sent, QStringList { u"Explain this part of your previous response: \"port 8080\""_s });
        QMetaObject::invokeMethod(transcript.get(), "ask", Q_ARG(QVariant, QVariant(u"8080"_s)));
        QCOMPARE(viewModel.query(), u"Regarding \"8080\": "_s);
        QCOMPARE(focus.size(), 1);
    }

    // A long conversation makes only the turns near the view: the others hold nothing but their place
    // (no bubble, no prose row and its document, nothing for the renderer to keep), so what it holds
    // stays bounded while it is open and after it ends. The turns keep their place and size, and a
    // turn scrolled back into view is made again as it was.
    void turnsFarOutOfViewHoldOnlyTheirPlace()
    {
        EventBus bus;
        SpotlightViewModel viewModel;
        SpotlightView view { bus, Settings::shared(), m_scene.clock };
        view.setViewModel(&viewModel);
        QList<AnthropicClient::Message> messages;
        for (int i = 0; i < 16; ++i) {
            messages << AnthropicClient::Message::plain(u"user"_s, u"Question %1"_s.arg(i));
            messages << AnthropicClient::Message::plain(u"assistant"_s,
                u"Answer %1, a paragraph long enough to take a few lines of the column. "_s.arg(i).repeated(6));
        }
        viewModel.restoreMessages(messages);
        auto transcript = make("import Quorvel\nConversationTranscript {}",
            { { u"viewState"_s, QVariant::fromValue(static_cast<QObject *>(&view)) } });
        QVERIFY(transcript);
        QTRY_VERIFY(transcript->property("contentHeight").toReal() > 3 * transcript->height());
        const auto answers = [&] { return QuickTesting::textsOf(transcript.get(), u"answerProse"_s).join(u'|'); };

        QVERIFY(QMetaObject::invokeMethod(transcript.get(), "scrollToBottom"));
        QTRY_VERIFY2(!answers().contains(u"Answer 0,"_s), qPrintable(answers()));
        QVERIFY2(answers().contains(u"Answer 15,"_s), qPrintable(answers()));
        // Only the turns within a screen of the view are made (three screens of the sixteen turns').
        QTRY_VERIFY2(QuickTesting::itemsNamed(transcript.get(), u"answerProse"_s).size() < 12, qPrintable(answers()));
        QTRY_VERIFY(visible(transcript.get(), u"userBubble"_s).size() < 12);
        const qreal contentHeight = transcript->property("contentHeight").toReal();

        transcript->setProperty("contentY", 0);
        QTRY_VERIFY2(answers().contains(u"Answer 0,"_s), qPrintable(answers()));
        QTRY_VERIFY2(!answers().contains(u"Answer 15,"_s), qPrintable(answers()));
        QCOMPARE(transcript->property("contentHeight").toReal(), contentHeight);
        QVERIFY(QMetaObject::invokeMethod(transcript.get(), "scrollToBottom"));
        QTRY_VERIFY2(answers().contains(u"Answer 15,"_s), qPrintable(answers()));
        QCOMPARE(transcript->property("contentHeight").toReal(), contentHeight);
    }

    // Turns released before the event loop came back to them (the conversation ended, or another one
    // resumed, right after they were made or scrolled back to) leave nothing to run on them.
    void turnsReleasedAtOnceLeaveNothingRunning_data()
    {
        QTest::addColumn<bool>("scrolledBack");
        QTest::newRow("restored, then ended") << false;
        QTest::newRow("scrolled back to, then ended") << true;
    }

    void turnsReleasedAtOnceLeaveNothingRunning()
    {
        QFETCH(bool, scrolledBack);
        EventBus bus;
        SpotlightViewModel viewModel;
        SpotlightView view { bus, Settings::shared(), m_scene.clock };
        view.setViewModel(&viewModel);
        QList<AnthropicClient::Message> messages;
        for (int i = 0; i < 16; ++i) {
            messages << AnthropicClient::Message::plain(u"user"_s, u"Question %1"_s.arg(i));
            messages << AnthropicClient::Message::plain(u"assistant"_s,
                u"Answer %1, a paragraph long enough to take a few lines of the column. "_s.arg(i).repeated(6));
        }
        viewModel.restoreMessages(messages);
        auto transcript = make("import Quorvel\nConversationTranscript {}",
            { { u"viewState"_s, QVariant::fromValue(static_cast<QObject *>(&view)) } });
        QVERIFY(transcript);
        const auto answers = [&] { return QuickTesting::textsOf(transcript.get(), u"answerProse"_s); };
        if (scrolledBack) {
            QTRY_VERIFY(transcript->property("contentHeight").toReal() > 3 * transcript->height());
            QVERIFY(QMetaObject::invokeMethod(transcript.get(), "scrollToBottom"));
            QTRY_VERIFY(!answers().join(u'|').contains(u"Answer 0,"_s));
            transcript->setProperty("contentY", 0);
        }
        viewModel.resetConversation();
        viewModel.restoreMessages({ AnthropicClient::Message::plain(u"user"_s, u"Resumed question"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"Resumed answer"_s) });
        QTRY_VERIFY2(answers().contains(u"Resumed answer"_s), qPrintable(answers().join(u'|')));
        // More than a second in an event loop of its own, as a caller waiting on a task runs one: what
        // the released turns had started comes due meanwhile.
        QEventLoop wait;
        QTimer::singleShot(1200, &wait, &QEventLoop::quit);
        wait.exec();
        QCOMPARE(answers(), QStringList { u"Resumed answer"_s });
    }

    void streamedTurnGrowsInItsRow()
    {
        StreamingModel viewModel;
        // The root view's state as far as the transcript reads it.
        auto transcript = make(R"(
import QtQuick
import Quorvel
ConversationTranscript {
    id: transcript
    required property QtObject model
    viewState: QtObject {
        readonly property QtObject viewModel: transcript.model
        readonly property bool showsStreamingTurn: viewModel.isStreaming || viewModel.hasStreamingText
        readonly property string activityKind: "thinking"
        readonly property string activityToolStatus: ""
        readonly property bool isPanelVisible: true
        signal scrollToBottomRequested()
        function scrollGeometryChanged(contentHeight, viewportHeight, offset, bottomInset) { return false }
        function scrollPhaseChanged(phase) {}
        function submitFollowUp() {}
    }
}
)",
            { { u"model"_s, QVariant::fromValue(static_cast<QObject *>(&viewModel)) } });
        QVERIFY(transcript);
        QVERIFY(visible(transcript.get(), u"streamingTurn"_s).isEmpty());

        // Sent, nothing arrived yet: the row shows the activity label.
        viewModel.stream(true, QString());
        QTRY_COMPARE(visible(transcript.get(), u"liveActivity"_s).size(), 1);

        const QString words = u"Run **ss** first.\n\n```sh\nss -tlnp"_s;
        for (qsizetype n = 3; n < words.size() + 3; n += 3)
            viewModel.stream(true, words.left(n));
        QTRY_VERIFY2(texts(transcript.get(), u"answerProse"_s).contains(u"Run ss first."_s),
            qPrintable(texts(transcript.get(), u"answerProse"_s).join(u'|')));
        // The unfinished block ends with the cursor.
        QTRY_VERIFY(texts(transcript.get(), u"codeText"_s).value(0).startsWith(u"ss -tlnp"_s));
        QTRY_VERIFY(visible(transcript.get(), u"liveActivity"_s).isEmpty());
        // While it streams the buttons take no clicks.
        const auto buttons = visible(transcript.get(), u"answerButtons"_s);
        QCOMPARE(buttons.size(), 1);
        QVERIFY(!buttons.first()->isEnabled());

        // Done: no cursor, and the buttons are there.
        viewModel.stream(false, words);
        QTRY_COMPARE(texts(transcript.get(), u"codeText"_s), QStringList { u"ss -tlnp"_s });
        QTRY_VERIFY(visible(transcript.get(), u"answerButtons"_s).value(0) != nullptr
            && visible(transcript.get(), u"answerButtons"_s).first()->isEnabled());
        viewModel.stream(false, QString());
        QTRY_VERIFY(visible(transcript.get(), u"streamingTurn"_s).isEmpty());
    }
};

QTEST_MAIN(ConversationTranscriptTest)
#include "conversationtranscripttest.moc"
