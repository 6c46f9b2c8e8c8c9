/*
 * Shows the pill and the answer card in two panels, each built on first use and then kept.
 * Requests from the pill's view state go to the controller or the pill's window, while the card
 * object renders the result model's text as HTML. A size reported by a panel goes through its
 * PanelSizer, and once applied the panel is placed again from the shared anchor and mouse-up
 * point, which a show therefore stores first. Both fade-outs end in afterFade(), where the
 * controller updates its Escape hold.
 */
#include "bubble/ui/BubbleWindows.h"

#include "bubble/BubbleAnswerText.h"
#include "bubble/BubbleLogging.h"
#include "bubble/QuorvelBubbleViewState.h"
#include "bubble/QuorvelResultModel.h"
#include "bubble/ui/QuorvelBubblePanel.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/screens/PanelScreens.h"
#include "base/text/InlineMarkdown.h"
#include "platform/ui/AccessibilitySettings.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

QuorvelResultCard::QuorvelResultCard(QuorvelResultModel &model, std::function<void()> onClose, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_onClose(std::move(onClose))
{
    connect(&m_model, &QuorvelResultModel::textChanged, this, &QuorvelResultCard::refresh);
    // The end of the stream changes how the text is rendered without changing the text, so
    // textChanged alone would miss it.
    connect(&m_model, &QuorvelResultModel::isStreamingChanged, this, &QuorvelResultCard::refresh);
    refresh();
}

void QuorvelResultCard::refresh()
{
    // The Markdown is read once the stream has ended, not on every streamed piece.
    const QString html = BubbleAnswerText::html(m_model.text(), m_model.isStreaming());
    if (html == m_html)
        return;
    m_html = html;
    Q_EMIT answerHtmlChanged();
}

void QuorvelResultCard::close()
{
    if (m_onClose)
        m_onClose();
}

void QuorvelResultCard::copySelectionOrAll(const QString &selected)
{
    if (selected.trimmed().isEmpty())
        m_model.copy(true);
    else
        m_model.copyText(selected, true);
}

void QuorvelResultCard::openLink(const QString &link)
{
    // The links come from the model's answer; one that isOpenableLink() turns down is ignored
    // without a message.
    if (isOpenableLink(link))
        QDesktopServices::openUrl(QUrl(link));
}

namespace {

PanelSizer::Scheduler bubbleNextTurn(QObject *context)
{
    // A zero timer runs the resize on a later turn of the event loop, outside the signal that
    // asked for it. Qt drops the call if `context` is destroyed first.
    return [context](std::function<void()> apply) { QTimer::singleShot(0, context, std::move(apply)); };
}

bool bubbleReduceMotion()
{
    return AccessibilitySettings::shared().reduceMotion();
}

} // namespace

BubbleWindows::BubbleWindows(QQmlEngine &engine, QuorvelResultModel &model, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_model(model)
    , m_viewState(std::make_unique<QuorvelBubbleViewState>())
{
    connect(m_viewState.get(), &QuorvelBubbleViewState::actionRequested, this,
        [this](const QuorvelBubbleAction &action) {
            // The controller is looked up when the signal arrives, as this constructor does not
            // set it; while it is null, actions do nothing.
            if (m_controller)
                m_controller->perform(action);
        });
    connect(m_viewState.get(), &QuorvelBubbleViewState::focusRequested, this, [this] {
        if (m_bubble)
            m_bubble->makeKey();
    });
    m_card = std::make_unique<QuorvelResultCard>(m_model, [this] {
        if (m_controller)
            m_controller->closeResult();
    });
}

BubbleWindows::~BubbleWindows()
{
    // The sizers go first because their callbacks hold plain pointers to the panels. The panels go
    // before the view state and the card, which their QML was given as plain object pointers.
    m_bubbleSizer.reset();
    m_resultSizer.reset();
    m_bubble.reset();
    m_result.reset();
}

QuorvelBubblePanel &BubbleWindows::bubble()
{
    if (!m_bubble) {
        m_bubble = std::make_unique<QuorvelBubblePanel>(m_engine, u"QuorvelBubbleView.qml"_s,
            QVariantMap { { u"viewState"_s, QVariant::fromValue<QObject *>(m_viewState.get()) } },
            BubblePlacement::bubbleInset);
        QuorvelBubblePanel *panel = m_bubble.get();
        panel->setParksWhenHidden(true);
        m_bubbleSizer = std::make_unique<PanelSizer>(bubbleNextTurn(this), [panel](PanelSize size) {
            panel->setFrameSize(size);
            return true;
        });
        // The origin depends on the frame size, so each applied size needs a new placement.
        m_bubbleSizer->onApplied = [this] { place(*m_bubble); };
        connect(panel, &QuorvelBubblePanel::reportedSizeChanged, this,
            [this] { m_bubbleSizer->request(m_bubble->reportedSize()); });
        // Asked for once by hand, since a size reported while the panel was being built came
        // before the connection above.
        m_bubbleSizer->request(panel->reportedSize());
        if (Settings::shared().value(SettingsKeys::hideFromScreenShare))
            qCDebug(lcBubble) << "The bubble cannot be kept out of screen sharing on this desktop";
    }
    return *m_bubble;
}

QuorvelBubblePanel &BubbleWindows::result()
{
    if (!m_result) {
        m_result = std::make_unique<QuorvelBubblePanel>(m_engine, u"QuorvelResultView.qml"_s,
            QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(&m_model) },
                { u"card"_s, QVariant::fromValue<QObject *>(m_card.get()) } },
            BubblePlacement::resultInset);
        QuorvelBubblePanel *panel = m_result.get();
        // Unlike for the pill, no first size is requested here, because showResult() does that at
        // every show.
        m_resultSizer = std::make_unique<PanelSizer>(bubbleNextTurn(this), [panel](PanelSize size) {
            panel->setFrameSize(size);
            return true;
        });
        m_resultSizer->onApplied = [this] { place(*m_result); };
        connect(panel, &QuorvelBubblePanel::reportedSizeChanged, this,
            [this] { m_resultSizer->request(m_result->reportedSize()); });
    }
    return *m_result;
}

void BubbleWindows::place(QuorvelBubblePanel &panel)
{
    const PanelPoint origin = BubblePlacement::origin(
        panel.frameSize(), panel.contentInset(), m_anchor, m_mouseUp, PanelScreens::all(), PanelScreens::mainScreen());
    panel.setOrigin(origin);
}

void BubbleWindows::afterFade()
{
    if (m_controller)
        m_controller->updateEscapeHold();
}

void BubbleWindows::showBubble(PanelPoint anchor, PanelPoint mouseUp)
{
    // Stored before the panel is built or placed: place() reads both now and again after later
    // size changes.
    m_anchor = anchor;
    m_mouseUp = mouseUp;
    QuorvelBubblePanel &panel = bubble();
    place(panel);
    panel.fadeIn(bubbleReduceMotion());
}

void BubbleWindows::hideBubble()
{
    // A pill that was never shown is not built just to be hidden.
    if (m_bubble) {
        m_viewState->closeAsk();
        m_bubble->fadeOut(bubbleReduceMotion(), [this] { afterFade(); });
    }
}

bool BubbleWindows::isBubbleVisible() const
{
    return m_bubble && m_bubble->isShown();
}

void BubbleWindows::showResult(PanelPoint anchor, PanelPoint mouseUp)
{
    m_anchor = anchor;
    m_mouseUp = mouseUp;
    QuorvelBubblePanel &panel = result();
    // The panel is kept between answers, so sizing starts over from what it reports now. The sizer
    // applies a size on a later turn; the direct place() below gives the card a position for the
    // fade until then.
    m_resultSizer->reset();
    m_resultSizer->request(panel.reportedSize());
    place(panel);
    panel.fadeIn(bubbleReduceMotion());
    // The card takes the keyboard as soon as it is shown, while the pill does so only when its
    // view state asks for focus.
    panel.makeKey();
}

void BubbleWindows::hideResult()
{
    if (m_result)
        m_result->fadeOut(bubbleReduceMotion(), [this] { afterFade(); });
}

bool BubbleWindows::isResultVisible() const
{
    return m_result && m_result->isShown();
}

bool BubbleWindows::containsOwnInput(QPoint globalPosition) const
{
    for (const QuorvelBubblePanel *panel : { m_bubble.get(), m_result.get() }) {
        // The pill parks when hidden, so isVisible() alone does not settle whether it is on
        // screen.
        if (panel && panel->isVisible() && !panel->isParked() && panel->contentRect().contains(globalPosition))
            return true;
    }
    return false;
}

bool BubbleWindows::hasFocusedWindow() const
{
    QWindow *focused = QGuiApplication::focusWindow();
    // The focus window is null while another application has the focus, and so is a panel not yet
    // built. Without the first test the two nulls would compare equal and report a focused panel.
    return focused && (focused == m_bubble.get() || focused == m_result.get());
}
