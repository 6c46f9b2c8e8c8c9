// The root view's alerts: where their messages come from, and the room the compact panel makes
// for the alert card.
#include "panel/ui/SpotlightView.h"

#include "context/insert/FieldInserter.h"
#include "conversation/SpotlightViewModel.h"

using namespace Qt::StringLiterals;

FieldInserter *SpotlightView::fieldInserter() const
{
    return m_fieldInserter;
}

QObject *SpotlightView::fieldInserterObject() const
{
    return m_fieldInserter;
}

void SpotlightView::setFieldInserterObject(QObject *inserter)
{
    setFieldInserter(qobject_cast<FieldInserter *>(inserter));
}

void SpotlightView::setFieldInserter(FieldInserter *inserter)
{
    if (m_fieldInserter == inserter)
        return;
    m_fieldInserter = inserter;
    if (inserter) {
        m_alerts->setSource(PanelAlertKind::insert, inserter, &FieldInserter::noticeChanged,
            { .text = [inserter] { return inserter->notice(); }, .clear = [inserter] { inserter->clearNotice(); } });
    } else {
        m_alerts->removeSource(PanelAlertKind::insert);
    }
    Q_EMIT fieldInserterChanged();
}

// The view model keeps its document error and its conversation-save error as text, empty when
// there is none.
void SpotlightView::connectDocumentErrorAlert()
{
    SpotlightViewModel *vm = m_viewModel;
    if (!vm) {
        m_alerts->removeSource(PanelAlertKind::documentError);
        m_alerts->removeSource(PanelAlertKind::conversationSave);
        return;
    }
    m_alerts->setSource(PanelAlertKind::conversationSave, vm, &SpotlightViewModel::conversationSaveErrorChanged,
        {
            .text = [vm]() -> std::optional<QString> {
                const QString error = vm->property("conversationSaveError").toString();
                return error.isEmpty() ? std::nullopt : std::optional(error);
            },
            .clear = [vm] { vm->setConversationSaveError(QString()); },
        });
    m_alerts->setSource(PanelAlertKind::documentError, vm, &SpotlightViewModel::documentErrorChanged,
        {
            .text = [vm]() -> std::optional<QString> {
                const QString error = vm->property("documentError").toString();
                return error.isEmpty() ? std::nullopt : std::optional(error);
            },
            .clear = [vm] { vm->setProperty("documentError", QString()); },
        });
}

void SpotlightView::setMeasuredAlertHeight(double height)
{
    if (height == m_measuredAlertHeight)
        return;
    m_measuredAlertHeight = height;
    m_heights->scheduleHeightBroadcast();
    Q_EMIT stateChanged();
}
