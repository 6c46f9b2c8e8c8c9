#include "models/StreamCutError.h"

#include "models/RequestErrorText.h"

StreamCutError::StreamCutError(bool receivedAnything)
    : m_receivedAnything(receivedAnything)
    , m_message(cutErrorText(receivedAnything).toStdString())
{
}

const char *StreamCutError::what() const noexcept
{
    return m_message.c_str();
}
