/*
 * Backs the window in which the user picks screen items to attach. The items, the loading state
 * and the attached documents live in the view model, whose signals are passed on here; this class
 * itself holds the selected ids and a QML-ready copy of the items. Selection rules and labels come
 * from ScreenPickerLogic, fed with the selection and the attached count. Both add and cancel end
 * in the finished signal, on which show closes and deletes the window together with the model.
 */
#include "context/ui/ScreenPickerModel.h"

#include "context/screen/DocumentRead.h"
#include "context/screen/ScreenPickerLogic.h"
#include "conversation/SpotlightViewModel.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/x11/PanelWindowHints.h"

#include <QtCore/QBuffer>
#include <QtCore/QSet>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;

ScreenPickerModel::ScreenPickerModel(SpotlightViewModel *viewModel, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
{
    // Without a view model the picker stays empty; the other methods check for that case as well.
    if (!viewModel)
        return;
    connect(viewModel, &SpotlightViewModel::capturableItemsChanged, this, &ScreenPickerModel::rebuildItems);
    connect(viewModel, &SpotlightViewModel::isLoadingCapturableItemsChanged, this, &ScreenPickerModel::loadingChanged);
    // The labels, the limit and the disabled state depend on the attached count too, so a change
    // there must refresh the same bindings as a change of selection.
    connect(viewModel, &SpotlightViewModel::attachedDocumentsChanged, this, &ScreenPickerModel::selectionChanged);
    // Items that are already present would otherwise not appear until the next change signal.
    rebuildItems();
}

bool ScreenPickerModel::loading() const
{
    return m_viewModel && m_viewModel->isLoadingCapturableItems();
}

qsizetype ScreenPickerModel::attachedCount() const
{
    return m_viewModel ? m_viewModel->attachedDocuments().size() : 0;
}

QString ScreenPickerModel::addLabel() const
{
    return ScreenPickerLogic::addLabel(m_selected.size());
}

QString ScreenPickerModel::statusText() const
{
    return ScreenPickerLogic::statusText(m_selected.size(), attachedCount());
}

bool ScreenPickerModel::limitReached() const
{
    return ScreenPickerLogic::limitReached(attachedCount());
}

bool ScreenPickerModel::isDisabled(const QString &id) const
{
    return ScreenPickerLogic::isDisabled(m_selected, id, attachedCount());
}

void ScreenPickerModel::toggle(const QString &id)
{
    const QStringList next = ScreenPickerLogic::toggled(m_selected, id, attachedCount());
    // An unchanged list means the toggle had no effect, so no binding is refreshed.
    if (next == m_selected)
        return;
    m_selected = next;
    Q_EMIT selectionChanged();
}

void ScreenPickerModel::reload()
{
    // The task is not awaited; progress reaches QML through the view model's signals.
    load();
}

QCoro::Task<void> ScreenPickerModel::load()
{
    // The picker can be closed and deleted while the load is pending, so both objects are held by
    // guarded pointers and tested again after the wait.
    QPointer<ScreenPickerModel> self(this);
    QPointer<SpotlightViewModel> viewModel = m_viewModel;
    if (!viewModel)
        co_return;
    qCDebug(lcScreenContext, "ScreenPickerView: loading capturable items…");
    auto loading = viewModel->loadCapturableItems();
    co_await loading;
    if (self && viewModel)
        qCDebug(lcScreenContext, "ScreenPickerView: loaded %lld capturable items.",
            static_cast<long long>(viewModel->capturableItems().size()));
}

void ScreenPickerModel::add()
{
    // With nothing selected the picker stays open, because finished is not emitted.
    if (m_selected.isEmpty())
        return;
    if (m_viewModel)
        m_viewModel->attachCapturableItems(QSet<QString>(m_selected.begin(), m_selected.end()));
    m_selected.clear();
    Q_EMIT selectionChanged();
    Q_EMIT finished();
}

// Unlike add, this also empties the view model's item list. The cancelled signal goes out before
// finished, so listeners can tell a cancel from an attach before the window is closed.
void ScreenPickerModel::cancel()
{
    if (m_viewModel)
        m_viewModel->setCapturableItems({});
    m_selected.clear();
    Q_EMIT selectionChanged();
    Q_EMIT cancelled();
    Q_EMIT finished();
}

// Rebuilds the whole list on each change. Images become data URLs, and a missing icon becomes an
// empty string, so QML finds the same keys on every item.
void ScreenPickerModel::rebuildItems()
{
    QVariantList items;
    if (m_viewModel) {
        for (const ContextEngine::CapturableItem &item : m_viewModel->capturableItems()) {
            items.append(QVariantMap {
                { u"id"_s, item.id },
                { u"title"_s, item.title },
                { u"subtitle"_s, item.subtitle },
                { u"showsSubtitle"_s, item.subtitle != item.title },
                { u"tooltip"_s, ScreenPickerLogic::tooltip(item.title, item.subtitle) },
                { u"thumbnail"_s, QmlEngineSetup::imageDataUrl(item.thumbnail) },
                { u"appIcon"_s, item.appIcon ? QmlEngineSetup::imageDataUrl(*item.appIcon) : QString() },
            });
        }
    }
    m_items = items;
    Q_EMIT itemsChanged();
}

QObject *ScreenPickerModel::show(QQmlEngine &engine, SpotlightViewModel *viewModel)
{
    // The model has no parent until the window exists, which is why the failure path below deletes
    // it by hand.
    auto *model = new ScreenPickerModel(viewModel);
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"ScreenPickerWindow.qml"_s));
    auto *window = qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({ { u"picker"_s, QVariant::fromValue<QObject *>(model) } }));
    if (!window) {
        qCWarning(lcScreenContext, "The screen picker could not be built: %s", qPrintable(component.errorString()));
        delete model;
        return nullptr;
    }
    // With C++ ownership the QML engine will not collect the window. The model then becomes its
    // child, so deleting the window frees both.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    model->setParent(window);
    // Later, so that a close from the window's own closing handler does not run inside it.
    connect(
        model, &ScreenPickerModel::finished, window,
        [window] {
            window->close();
            // Deferred deletion lets events still being handled for the window finish first.
            window->deleteLater();
        },
        Qt::QueuedConnection);
    PanelWindowHints::applyOnEveryShow(window, PanelWindowHints::Kind::passing);
    window->show();
    window->raise();
    window->requestActivate();
    return window;
}
