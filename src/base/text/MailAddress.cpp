#include "base/text/MailAddress.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace MailAddress {

bool isValid(const QString &address)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return !address.contains(u'\r') && !address.contains(u'\n') && pattern.match(address).hasMatch();
}

} // namespace MailAddress
