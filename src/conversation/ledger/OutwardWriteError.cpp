/*
 * Tells failed outward writes that surely did not happen from those that may have, and words the
 * ledger detail to match. certaintyOf() turns a caught exception into a certainty; failureDetail()
 * joins that with the message and the service name, adding a warning only where the outcome is
 * open.
 */
#include "conversation/ledger/OutwardWriteError.h"

#include "models/TransportError.h"

using namespace Qt::StringLiterals;

// The UTF-8 copy is made once here because what() returns a pointer into it, which must live as
// long as the error. It is built from m_message, as the parameter has been moved from by then.
OutwardWriteError::OutwardWriteError(QString message, Certainty certainty)
    : m_message(std::move(message))
    , m_certainty(certainty)
    , m_utf8(m_message.toStdString())
{
}

OutwardWriteError::Certainty OutwardWriteError::forHttpStatus(int status)
{
    // 404 gives definite; 302 and 500 both give uncertain.
    return status >= 400 && status <= 499 ? Certainty::definite : Certainty::uncertain;
}

namespace OutwardWrites {

OutwardWriteError::Certainty certaintyOf(const std::exception &error)
{
    if (const auto *write = dynamic_cast<const OutwardWriteError *>(&error))
        return write->certainty();
    // A request that reached no server did nothing.
    if (const auto *transport = dynamic_cast<const TransportError *>(&error);
        transport && TransportError::reachedNoServer(transport->code()))
        return OutwardWriteError::Certainty::definite;
    return OutwardWriteError::Certainty::uncertain;
}

QString serviceCheckName(ActionRecord::Service service)
{
    switch (service) {
    case ActionRecord::Service::slack:
        return u"Slack"_s;
    case ActionRecord::Service::github:
        return u"GitHub"_s;
    case ActionRecord::Service::notes:
        return u"Notes"_s;
    case ActionRecord::Service::tasks:
        return u"To-dos"_s;
    case ActionRecord::Service::email:
        return u"Gmail"_s;
    case ActionRecord::Service::linear:
        return u"Linear"_s;
    }
    return {};
}

QString failureDetail(const QString &message, OutwardWriteError::Certainty certainty, ActionRecord::Service service)
{
    // A sentence that already asks to check the service says it once.
    if (certainty == OutwardWriteError::Certainty::definite
        || message.contains(u"Check "_s + serviceCheckName(service) + u" before"_s))
        return message;
    return message + u" Check "_s + serviceCheckName(service) + u" before retrying; the action may have completed."_s;
}

} // namespace OutwardWrites
