/*
 * Runs one cancellable load at a time and publishes its progress as a stage and a message. Opening
 * shows the loading stage at once, and the loader's outcome later replaces it unless the flow was
 * closed or opened again.
 */
#include "composer/commands/RepoBrowserFlow.h"

#include <QPointer>

using namespace Qt::StringLiterals;

RepoBrowserFlow::RepoBrowserFlow(Loader loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
{
    if (!m_loader) {
        // A default outcome carries the needsToken stage, so a flow without a loader ends by
        // asking for a token.
        m_loader = [](QString, std::stop_token) -> QCoro::Task<Outcome> { co_return Outcome {}; };
    }
}

QString RepoBrowserFlow::stageText() const
{
    switch (m_stage) {
    case Stage::closed:
        return {};
    case Stage::loading:
        return u"loading"_s;
    case Stage::browsing:
        return u"browsing"_s;
    case Stage::failed:
        return u"failed"_s;
    case Stage::needsToken:
        return u"needsToken"_s;
    }
    return {};
}

void RepoBrowserFlow::open(const QString &searchText)
{
    setStage(Stage::loading);
    m_loading.cancel();
    QPointer<RepoBrowserFlow> self(this);
    Loader loader = m_loader;
    m_loading = TaskHandle::start([self, loader, searchText](std::stop_token stop) -> QCoro::Task<void> {
        const Outcome outcome = co_await loader(searchText, stop);
        // While the loader was suspended the flow may have been destroyed, closed or reopened; a
        // late outcome must not overwrite the newer stage.
        if (!self || stop.stop_requested())
            co_return;
        self->setStage(outcome.stage, outcome.message);
    });
}

void RepoBrowserFlow::close()
{
    m_loading.cancel();
    m_loading = TaskHandle();
    setStage(Stage::closed);
}

void RepoBrowserFlow::setStage(Stage stage, const QString &message)
{
    // Opening again while already loading changes neither value, so bindings are not notified.
    if (m_stage == stage && m_message == message)
        return;
    m_stage = stage;
    m_message = message;
    Q_EMIT stageChanged();
}
