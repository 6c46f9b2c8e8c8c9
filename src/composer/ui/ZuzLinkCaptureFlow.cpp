#include "composer/ui/ZuzLinkCaptureFlow.h"

#include "composer/capture/LastBrowserTracker.h"
#include "composer/capture/ZuzLinkCapture.h"
#include "composer/stores/ZuzLinkStore.h"
#include "composer/ui/AddZuzLinkSheet.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QQuickView>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

ZuzLinkCaptureFlow::ZuzLinkCaptureFlow(QQmlEngine &engine, ZuzLinkStore &store, Alert alert, QObject *parent)
    : QObject(parent)
    , m_engine(&engine)
    , m_store(&store)
    , m_alert(std::move(alert))
{
}

ZuzLinkCaptureFlow::~ZuzLinkCaptureFlow() = default;

QString ZuzLinkCaptureFlow::noPageTitle()
{
    return u"No browser page to add"_s;
}

QString ZuzLinkCaptureFlow::noPageAdvice()
{
    return u"Open a page in Firefox, Chrome, Chromium, Brave, Edge, Vivaldi, or Opera, then try again."_s;
}

void ZuzLinkCaptureFlow::start()
{
    if (m_running)
        return;
    m_running = true;
    QCoro::connect(run(), this, [] {});
}

QCoro::Task<void> ZuzLinkCaptureFlow::run()
{
    QPointer<ZuzLinkCaptureFlow> self(this);
    const std::optional<CapturedPage> page = co_await ZuzLinkCapture::captureInBackground(
        LastBrowserTracker::shared().lastBrowserClass(), ZuzLinkCapture::systemDesktop(), 3s);
    if (!self)
        co_return;
    m_running = false;
    if (page) {
        showSheet(*page);
    } else if (m_alert) {
        m_alert(noPageTitle(), noPageAdvice());
    }
}

void ZuzLinkCaptureFlow::showSheet(const CapturedPage &page)
{
    if (!m_store)
        return;
    m_window = std::make_unique<QQuickView>(m_engine, nullptr);
    auto *sheet = new AddZuzLinkSheet(page, *m_store, m_window.get());
    m_window->setTitle(u"Add Zuz Link"_s);
    m_window->setColor(Qt::transparent);
    m_window->setResizeMode(QQuickView::SizeRootObjectToView);
    m_window->setInitialProperties({ { u"sheet"_s, QVariant::fromValue<QObject *>(sheet) } });
    m_window->setSource(QmlEngineSetup::screenUrl(u"AddZuzLinkView.qml"_s));
    m_window->resize(420, 300);
    connect(sheet, &AddZuzLinkSheet::closeRequested, this, [this] {
        if (m_window)
            m_window.release()->deleteLater();
    });
    m_window->show();
    m_window->requestActivate();
}
