// The failure of a write to an outside service, told apart by whether the write may still have
// landed.
#pragma once

#include "conversation/ledger/ActionRecord.h"

#include <QtCore/QString>

#include <exception>
#include <string>

/// @brief What the clients of outward writes throw. `what()` is the sentence the card shows.
///
/// Definite: the service refused the write (a missing scope, a bad token, an unknown channel, an
/// HTTP 400 to 499), so it did not happen. Uncertain: the request may have reached the service
/// (another HTTP status, a reply that could not be read, a dropped connection, a time-out, a
/// cancellation), so the user must look before sending again.
class OutwardWriteError : public std::exception {
public:
    enum class Certainty { definite, uncertain };

    OutwardWriteError(QString message, Certainty certainty);
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.c_str(); }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] Certainty certainty() const { return m_certainty; }

    /// Definite for HTTP 400 to 499, else uncertain.
    [[nodiscard]] static Certainty forHttpStatus(int status);

private:
    QString m_message;
    Certainty m_certainty;
    std::string m_utf8;
};

namespace OutwardWrites {

/// How a failure counts: an OutwardWriteError by its own certainty, a transport failure that
/// reached no server (TransportError::reachedNoServer) as definite, anything else (another
/// transport failure, a lost answer, a time-out, a cancellation) as uncertain.
[[nodiscard]] OutwardWriteError::Certainty certaintyOf(const std::exception &error);

/// The name the user checks before retrying: "Slack", "GitHub", "Notes", "To-dos", "Gmail",
/// "Linear".
[[nodiscard]] QString serviceCheckName(ActionRecord::Service service);

/// The ledger detail of a failed approved write: the error's sentence, and for an uncertain one
/// " Check <service> before retrying; the action may have completed." after it, unless the
/// sentence already says "Check <service> before".
[[nodiscard]] QString failureDetail(const QString &message, OutwardWriteError::Certainty certainty,
    ActionRecord::Service service);

} // namespace OutwardWrites
