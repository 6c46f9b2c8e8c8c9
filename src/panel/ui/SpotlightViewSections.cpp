// What the panel's sections hand their screens: the history screen's list and its callbacks.
#include "panel/ui/SpotlightView.h"

#include "conversation/SpotlightViewModel.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

HistoryViewModel *SpotlightView::makeHistoryModel(QObject *owner) const
{
    auto *model = m_historySources ? new HistoryViewModel(*m_historySources, owner) : new HistoryViewModel(owner);
    // The screen owns it, not the script engine: it lives exactly as long as that showing.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void SpotlightView::openHistorySession(QObject *historyModel, const QString &sessionID)
{
    const auto *model = qobject_cast<HistoryViewModel *>(historyModel);
    if (!model)
        return;
    // Taken now: the list goes with the screen, which closes once the conversation is restored.
    std::optional<ChatSession> session = model->sessionForID(sessionID);
    if (!session)
        return;
    QTimer::singleShot(0, this, [this, session = std::move(*session)] {
        if (m_viewModel)
            m_viewModel->loadSession(session);
        setMeasuredResponseHeight(0);
    });
}

void SpotlightView::dismissHistory()
{
    QTimer::singleShot(0, this, [this] {
        if (m_viewModel)
            m_viewModel->setShowingHistory(false);
        // The screen held the keyboard and is gone with it: the composer takes it back.
        Q_EMIT focusRequested();
    });
}
