#include "platform/capture/ScreenPlatform.h"

AccessibleElement::~AccessibleElement() = default;
ScreenPlatform::~ScreenPlatform() = default;

std::optional<QImage> ScreenPlatform::applicationIcon(const ScreenWindow &)
{
    return std::nullopt;
}

ScreenCaptureError::ScreenCaptureError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

const char *ScreenCaptureError::what() const noexcept
{
    return m_utf8.constData();
}
