/*
 * Words the update state for the user.
 */
#include "app/UpdateStatus.h"

using namespace Qt::StringLiterals;

QString UpdateStatus::menuTitle() const
{
    switch (m_kind) {
    case Kind::readyToInstall:
        return u"Install Update "_s + m_version + u" & Relaunch"_s;
    case Kind::available:
        return u"Update to "_s + m_version + u"\u2026"_s;
    case Kind::idle:
    case Kind::checking:
        break;
    }
    return {};
}

QString updateVersionText(const UpdateItem &item)
{
    // Display version "2.1" with version "2.1.0" gives "2.1 (2.1.0)"; when both are "2.1.0" the
    // text is just "2.1.0".
    if (item.displayVersion != item.version)
        return item.displayVersion + u" ("_s + item.version + u")"_s;
    return item.displayVersion;
}
