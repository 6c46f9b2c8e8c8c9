#include "models/ToolCallAssembly.h"

using namespace Qt::StringLiterals;

AnthropicToolStreamAssembler::Event AnthropicToolStreamAssembler::start(int index, QString id, QString name)
{
    m_pending.insert(index, PendingBlock { std::move(id), name, QString() });
    return Started { std::move(name) };
}

void AnthropicToolStreamAssembler::appendJSON(std::optional<int> index, QStringView partial)
{
    if (!index)
        return;
    const auto found = m_pending.find(*index);
    if (found != m_pending.end())
        found->json.append(partial);
}

std::optional<AnthropicToolStreamAssembler::Event> AnthropicToolStreamAssembler::finish(std::optional<int> index)
{
    if (!index)
        return std::nullopt;
    const auto found = m_pending.find(*index);
    if (found == m_pending.end())
        return std::nullopt;
    PendingBlock block = std::move(*found);
    m_pending.erase(found);
    QString input = block.json.trimmed();
    if (input.isEmpty())
        input = u"{}"_s;
    return Completed { std::move(block.id), std::move(block.name), std::move(input) };
}
