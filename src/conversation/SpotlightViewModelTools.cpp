// One tool batch of a turn: read-only calls together, the others one after another.
#include "conversation/SpotlightViewModel.h"

#include "conversation/tools/ToolInput.h"

#include "models/ToolActivityText.h"

#include "base/async/TaskGroup.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QList<std::optional<DispatchedTool>>>> SpotlightViewModel::runToolCalls(
    QList<ToolCallRequest> calls, QSet<QString> offered, std::optional<QUuid> requestID, std::stop_token stop)
{
    QPointer<SpotlightViewModel> self(this);
    const auto isCurrent = [&] { return self && !stop.stop_requested() && m_activeRequestID == requestID; };
    QList<std::optional<DispatchedTool>> slots(calls.size());
    const ToolCallSplit split = splitReadOnlyToolCalls(calls);
    TurnToolDispatcher *dispatcher = m_env.tools;
    const auto dispatchChecked = [self, dispatcher, offered](ToolCallRequest call) -> QCoro::Task<DispatchedTool> {
        // A call that starts after the panel's view model went has no conversation to run in.
        if (!self)
            co_return DispatchedTool { { call.id, u"The request was cancelled before this tool ran."_s, true },
                std::nullopt };
        // A call to a tool this turn did not offer never reaches an executor.
        if (!offered.contains(call.name))
            co_return TurnToolDispatcher::unknownTool(call);
        // Input that is not an object ends the call before any label, mark or count.
        if (!ToolInput::parse(call.inputJSON))
            co_return DispatchedTool { { call.id, ToolInput::invalidInputText, true }, std::nullopt };
        auto dispatching = dispatcher->dispatch(std::move(call), *self);
        DispatchedTool done = co_await dispatching;
        // What the call used belongs to the conversation, whether or not its turn is still current.
        if (self)
            self->noteToolUse(done.marks);
        co_return done;
    };
    if (!split.readOnly.isEmpty()) {
        QStringList names;
        for (const auto &[index, call] : split.readOnly)
            names.append(call.name);
        if (const auto label = activityText(names)) {
            setActiveToolStatus(*label);
            m_isRunningToolBatch = true;
        }
        TaskGroup<DispatchedTool> batch(stop);
        for (const auto &[index, call] : split.readOnly) {
            const ToolCallRequest request = call;
            batch.add([dispatchChecked, request](std::stop_token) { return dispatchChecked(request); });
        }
        auto settled = batch.resultsSettled();
        auto outcomes = co_await settled;
        if (!self)
            co_return std::nullopt;
        m_isRunningToolBatch = false;
        for (qsizetype i = 0; i < split.readOnly.size(); ++i) {
            if (outcomes[std::size_t(i)].has_value())
                slots[split.readOnly.at(i).first] = *outcomes[std::size_t(i)];
        }
    }
    for (const auto &[index, call] : split.others) {
        if (!isCurrent())
            co_return std::nullopt;
        auto running = dispatchChecked(call);
        slots[index] = co_await running;
    }
    if (!isCurrent())
        co_return std::nullopt;
    co_return slots;
}

void SpotlightViewModel::showProgress(const QString &label)
{
    // A batch of reads keeps its group label.
    if (!m_isRunningToolBatch)
        setActiveToolStatus(label);
}

void SpotlightViewModel::addVaultToolCitations(const QList<VaultCitation> &citations)
{
    for (const VaultCitation &citation : citations) {
        const bool known = std::any_of(m_vaultToolCitations.cbegin(), m_vaultToolCitations.cend(),
            [&](const VaultCitation &cited) { return cited.path == citation.path; });
        if (!known)
            m_vaultToolCitations.append(citation);
    }
}

void SpotlightViewModel::noteToolUse(const ConversationToolUse &marks)
{
    const bool heldGoogleData = m_toolUse.conversationHoldsGoogleData;
    m_toolUse.unite(marks);
    if (m_toolUse.conversationHoldsGoogleData != heldGoogleData)
        Q_EMIT conversationHoldsGoogleDataChanged();
}
