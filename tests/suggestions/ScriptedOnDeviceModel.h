// An on-device model that answers from a script: each call records its prompt and limits, may wait
// for the test to open a gate, and answers the next scripted text or throws.
#pragma once

#include "models/OnDeviceLanguageModel.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QStringList>

#include <QCoroFuture>

#include <memory>
#include <stdexcept>

class ScriptedOnDeviceModel final : public OnDeviceLanguageModel {
public:
    struct Call {
        QString prompt;
        int maxTokens = 0;
        float temperature = 0;
    };

    /// Answers in order; an answer "!fail" throws. When they run out, the last one repeats.
    QStringList answers { QStringLiteral("none|none|none") };
    QList<Call> calls;

    ScriptedOnDeviceModel() { setShared(this); }
    ~ScriptedOnDeviceModel() override
    {
        openGate();
        setShared(nullptr);
    }

    /// Makes the following calls wait until openGate().
    void closeGate()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    void openGate()
    {
        if (m_gate && !m_gate->future().isFinished())
            m_gate->finish();
    }

    [[nodiscard]] bool isCompactTier() const override { return true; }
    QCoro::Task<QString> generate(QString prompt, int maxTokens, float temperature) override
    {
        const int index = int(calls.size());
        calls.append({ prompt, maxTokens, temperature });
        const QString answer = answers.isEmpty() ? QString() : answers.at(std::min<qsizetype>(index, answers.size() - 1));
        if (m_gate) {
            QFuture<void> gate = m_gate->future();
            co_await gate;
        }
        if (answer == QStringLiteral("!fail"))
            throw std::runtime_error("model failed to load");
        co_return answer;
    }

private:
    std::shared_ptr<QPromise<void>> m_gate;
};
