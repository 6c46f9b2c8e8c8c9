// What the background jobs of the chat entry need of the on-device language model.
#pragma once

#include <QtCore/QString>

#include <QCoroTask>

/// @brief The on-device model as the summary job uses it. The composition root installs an adapter
/// over the real model; with none installed the job never runs on the device.
class OnDeviceLanguageModel {
public:
    OnDeviceLanguageModel() = default;
    OnDeviceLanguageModel(const OnDeviceLanguageModel &) = delete;
    OnDeviceLanguageModel &operator=(const OnDeviceLanguageModel &) = delete;
    virtual ~OnDeviceLanguageModel();

    /// Whether the tier in force (the one chosen in the settings, else the one this machine's
    /// memory gives) is the compact one.
    [[nodiscard]] virtual bool isCompactTier() const = 0;
    /// The model's answer to `prompt`, loading the model when needed; throws on failure.
    virtual QCoro::Task<QString> generate(QString prompt, int maxTokens, float temperature) = 0;

    /// The installed model, or null.
    [[nodiscard]] static OnDeviceLanguageModel *shared();
    /// Installs `model` (not owned; null removes it).
    static void setShared(OnDeviceLanguageModel *model);
};
