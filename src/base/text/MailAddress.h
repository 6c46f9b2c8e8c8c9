// The one check of an e-mail address that recipients and guests pass everywhere.
#pragma once

#include <QtCore/QString>

namespace MailAddress {

/// One "@" with text before it and a dot somewhere after it, no blanks, no line breaks.
[[nodiscard]] bool isValid(const QString &address);

} // namespace MailAddress
