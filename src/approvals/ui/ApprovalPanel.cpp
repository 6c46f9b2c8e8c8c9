#include "approvals/ui/ApprovalPanel.h"

#include "approvals/ApprovalDeckModel.h"
#include "base/async/Clock.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/screens/PanelScreens.h"
#include "platform/ui/AccessibilitySettings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"
#include "platform/x11/PanelWindowHints.h"
#include "platform/x11/X11WindowShape.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcApprovalPanel, "tamsorvell.pravel.ApprovalPanel")

using namespace Qt::StringLiterals;

namespace {

// The deck's own surface colour, for a display where nothing shows through.
const QColor solidDeckColour = QColor::fromRgbF(12 / 255.f, 13 / 255.f, 17 / 255.f, 1);
// The deck's surface inside the window (ApprovalDeck.qml): its margin and corner radius.
constexpr double deckSurfaceMargin = 10;
constexpr double deckSurfaceRadius = 18;

} // namespace

ApprovalPanel::ApprovalPanel(QQmlEngine &engine, ApprovalDeckModel &deck)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(u"Approvals"_s);
    // Shown in front without taking focus; a click makes it the focused window.
    setProperty("_q_showWithoutActivating", true);
    PanelWindowHints::applyOnEveryShow(this);
    const bool seeThrough = X11CompositorWatcher::shared().isActive();
    if (seeThrough) {
        QSurfaceFormat surfaceFormat = format();
        surfaceFormat.setAlphaBufferSize(8);
        setFormat(surfaceFormat);
    }
    setColor(seeThrough ? QColor(Qt::transparent) : solidDeckColour);
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"ApprovalDeck.qml"_s));
    QObject *made = component.createWithInitialProperties(
        { { u"model"_s, QVariant::fromValue<QObject *>(&deck) }, { u"solid"_s, !seeThrough } });
    m_deck.reset(qobject_cast<QQuickItem *>(made));
    if (!m_deck) {
        delete made;
        qCWarning(lcApprovalPanel) << "The approval deck failed to build:" << component.errorString();
        return;
    }
    QQmlEngine::setObjectOwnership(m_deck.get(), QQmlEngine::CppOwnership);
    m_deck->setParentItem(contentItem());
    resize(m_contentSize.toSize());
    m_deck->setSize(m_contentSize);
    if (!seeThrough) {
        // Nothing shows through the margin around the deck's surface: only the surface is drawn,
        // with its corners, at every size.
        const auto shape = [this] {
            const QRectF surface = QRectF(QPointF(), QSizeF(size())).marginsRemoved(
                QMarginsF(deckSurfaceMargin, deckSurfaceMargin, deckSurfaceMargin, deckSurfaceMargin));
            X11WindowShape::setBounding(this, WindowEffects::roundedRects(surface, deckSurfaceRadius, devicePixelRatio()));
        };
        connect(this, &QWindow::widthChanged, this, shape);
        connect(this, &QWindow::heightChanged, this, shape);
        connect(this, &QWindow::screenChanged, this, shape);
        shape();
    }
}

ApprovalPanel::~ApprovalPanel()
{
    m_deck.reset();
}

std::optional<QRectF> ApprovalPanel::visibleFrame() const
{
    const std::vector<PanelScreen> screens = PanelScreens::all();
    std::optional<int> index = m_home;
    if (!index)
        index = PanelScreens::indexOf(screen());
    if (!index)
        index = PanelScreens::targetScreen();
    if (!index)
        index = PanelScreens::mainScreen();
    if (!index || *index < 0 || *index >= int(screens.size()))
        return std::nullopt;
    const PanelRect v = screens[size_t(*index)].visibleFrame;
    return QRectF(v.x, v.y, v.width, v.height);
}

void ApprovalPanel::anchor()
{
    const QRectF visible = visibleFrame().value_or(ApprovalDeckLogic::fallbackVisibleFrame());
    const QRectF frame = ApprovalDeckLogic::anchoredFrame(QRectF(QPointF(), m_contentSize), visible);
    const QRectF qtFrame = PanelScreens::rectToQt({ frame.x(), frame.y(), frame.width(), frame.height() });
    setGeometry(qtFrame.toRect());
    if (m_deck)
        m_deck->setSize(qtFrame.size());
}

void ApprovalPanel::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    anchor();
}

void ApprovalPanel::present()
{
    if (const auto target = PanelScreens::targetScreen())
        m_home = target;
    if (QScreen *home = PanelScreens::screenAt(m_home))
        setScreen(home);
    anchor();
    show();
    raise();
}

void ApprovalPanel::orderOut()
{
    hide();
}

void ApprovalPanel::mousePressEvent(QMouseEvent *event)
{
    requestActivate();
    QQuickWindow::mousePressEvent(event);
}

void ApprovalPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QQuickWindow::mouseReleaseEvent(event);
    // The click made this window the focused one. Keys go on to a field of the card that took
    // them; a click anywhere else in the card hands the keyboard back to the main panel's
    // composer, so the next keys do not go nowhere.
    QTimer::singleShot(0, this, [self = QPointer<ApprovalPanel>(this)] {
        if (!self || !self->isVisible())
            return;
        const QQuickItem *focused = self->activeFocusItem();
        if (focused && focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
            return;
        // A menu the click opened (a chip's) keeps the keyboard while it shows.
        const QWindowList windows = QGuiApplication::topLevelWindows();
        if (std::any_of(windows.cbegin(), windows.cend(),
                [](const QWindow *w) { return w->isVisible() && w->type() == Qt::Popup; }))
            return;
        if (SpotlightPanel *panel = SpotlightPanel::current(); panel && panel->isVisible())
            panel->takeKeyboardBack();
    });
}

ApprovalPanelSetup ApprovalPanelSetup::install(QQmlEngine &engine, SpotlightViewModel &viewModel)
{
    ApprovalPanelSetup setup;
    QPointer<SpotlightViewModel> model(&viewModel);
    auto flows = [model, readers = setup.readers] {
        ApprovalFlows read = model ? approvalFlowsOf(*model) : ApprovalFlows {};
        for (const FlowReader &reader : *readers)
            reader(read);
        return read;
    };
    QQmlEngine *enginePtr = &engine;
    auto deckHolder = std::make_shared<ApprovalDeckModel *>(nullptr);
    setup.center = std::make_unique<ApprovalCenter>(ApprovalCenter::Environment { &systemClock(), flows,
        [enginePtr, deckHolder](ApprovalCenter &) -> std::unique_ptr<ApprovalPanelWindow> {
            auto panel = std::make_unique<ApprovalPanel>(*enginePtr, **deckHolder);
            (*deckHolder)->appeared();
            return panel;
        },
        [] { return AccessibilitySettings::shared().reduceMotion(); } });
    setup.deck = std::make_unique<ApprovalDeckModel>(*setup.center, flows);
    *deckHolder = setup.deck.get();
    ApprovalDeckModel *deck = setup.deck.get();
    QObject::connect(&viewModel, &SpotlightViewModel::emailFlowChanged, deck, &ApprovalDeckModel::flowsChanged);
    QObject::connect(
        viewModel.reviewFlows(), &ReviewFlows::linearFlowChanged, deck, &ApprovalDeckModel::flowsChanged);
    setup.center->start(viewModel);
    return setup;
}

void ApprovalPanelSetup::addFlowReader(FlowReader reader)
{
    readers->push_back(std::move(reader));
}
