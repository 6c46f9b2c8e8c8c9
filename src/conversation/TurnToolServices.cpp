#include "conversation/TurnToolServices.h"

TurnToolService::~TurnToolService() = default;

QCoro::Task<std::optional<QString>> TurnToolService::promptSection(ToolTurnFacts, QStringList)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TurnToolService::unavailableNote(ToolTurnFacts, bool)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TurnToolService::standingSection(ToolTurnFacts, QStringList)
{
    co_return std::nullopt;
}

TurnToolServices &TurnToolServices::shared()
{
    static TurnToolServices table;
    return table;
}
