// The failure of a reply stream whose body ended before the event that closes a whole reply.
#pragma once

#include <exception>
#include <string>

/// @brief A reply stream cut off: the connection closed (or the body simply ended) before the
/// provider's closing event, so what arrived is only part of the answer. `what()` is cutErrorText.
class StreamCutError : public std::exception {
public:
    explicit StreamCutError(bool receivedAnything);

    /// Whether any text had arrived before the cut.
    [[nodiscard]] bool receivedAnything() const noexcept { return m_receivedAnything; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    bool m_receivedAnything;
    std::string m_message;
};
