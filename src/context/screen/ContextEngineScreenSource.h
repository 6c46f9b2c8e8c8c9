// The turn's screen read over the context engine: reads aimed at the application the user was
// working in, the screen-question test and the prompt blocks that carry the read into a request.
#pragma once

#include "conversation/TurnPorts.h"

/// @brief A turn's screen source backed by a `ContextEngine`.
class ContextEngineScreenSource final : public TurnScreenSource {
public:
    /// A source over `engine`, which outlives it.
    explicit ContextEngineScreenSource(ContextEngine &engine);

    /// The source over `ContextEngine::shared()`, made on first use; the app shell installs it.
    static ContextEngineScreenSource &shared();

    /// Re-reads the application the last read was aimed at (or the one behind the panel).
    void beginCapture(bool imageOnly) override;
    void cancelCapture() override;
    /// The engine's bounded wait; none as soon as `stop` is requested.
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token stop) override;
    [[nodiscard]] bool questionRefersToScreen(const QString &question) const override;
    [[nodiscard]] QString firstTurnPrompt(const QString &question, const std::optional<CapturedContext> &context,
        const QList<AttachedDocument> &documents) const override;
    [[nodiscard]] std::optional<QString> screenRefreshBlock(
        const std::optional<CapturedContext> &context, const QString &question) const override;
    [[nodiscard]] QString documentBlock(const AttachedDocument &document) const override;
    /// The name of the application the last read was aimed at; none when it has none.
    [[nodiscard]] std::optional<QString> lastTargetAppName() const override;
    [[nodiscard]] bool screenCaptureGranted() const override;
    QCoro::Task<QList<ContextEngine::CapturableItem>> listCapturableItems() override;
    QCoro::Task<std::optional<CapturedContext>> capture(ContextEngine::CapturableItem item) override;

private:
    ContextEngine &m_engine;
};
