/*
 * Forwards each call to a LocalLLM held by reference, which must outlive this adapter and any
 * generation started through it.
 */
#include "models/local/LocalLLMOnDeviceModel.h"

#include "models/local/LocalLLM.h"

LocalLLMOnDeviceModel::LocalLLMOnDeviceModel(LocalLLM &model)
    : m_model(model)
{
}

bool LocalLLMOnDeviceModel::isCompactTier() const
{
    return m_model.currentTier() == LocalLLMTier::compact;
}

QCoro::Task<QString> LocalLLMOnDeviceModel::generate(QString prompt, int maxTokens, float temperature)
{
    QString answer = co_await m_model.generate(std::move(prompt), maxTokens, temperature);
    co_return answer;
}
