// The adapter the composition root installs as the background jobs' on-device model.
#pragma once

#include "models/OnDeviceLanguageModel.h"

class LocalLLM;

/// @brief OnDeviceLanguageModel over a LocalLLM (not owned).
class LocalLLMOnDeviceModel final : public OnDeviceLanguageModel {
public:
    explicit LocalLLMOnDeviceModel(LocalLLM &model);

    [[nodiscard]] bool isCompactTier() const override;
    QCoro::Task<QString> generate(QString prompt, int maxTokens, float temperature) override;

private:
    LocalLLM &m_model;
};
