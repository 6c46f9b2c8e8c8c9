// The settings window's view of the beta measurement.
#pragma once

#include "settings/cards/UsageLog.h"

class BetaTelemetry;

/// @brief The usage log port over one BetaTelemetry, which must outlive it.
class BetaUsageLog final : public UsageLog {
    Q_OBJECT

public:
    explicit BetaUsageLog(BetaTelemetry &telemetry, QObject *parent = nullptr);

    [[nodiscard]] bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    [[nodiscard]] bool isEmpty() const override;
    [[nodiscard]] QString summaryText() const override;
    [[nodiscard]] std::optional<UsagePayAnswer> lastPayAnswer() const override;
    void recordPayAnswer(UsagePayAnswer answer) override;
    std::optional<QString> exportRecords() override;

private:
    BetaTelemetry &m_telemetry;
};
