/*
 * Lists the functions of a ReleaseReadinessPorts that are empty, in the order of the checks below;
 * a new member needs its own check line here, or leaving it empty goes unreported.
 */
#include "readiness/ReleaseReadinessPorts.h"

using namespace Qt::StringLiterals;

QStringList unsetPortNames(const ReleaseReadinessPorts &ports)
{
    QStringList unset;
    const auto check = [&unset](bool set, const QString &name) {
        if (!set)
            unset.append(u"ReleaseReadinessPorts::"_s + name);
    };
    check(bool(ports.linearOrganizationName), u"linearOrganizationName"_s);
    check(bool(ports.readLinearIssue), u"readLinearIssue"_s);
    check(bool(ports.slackUserName), u"slackUserName"_s);
    check(bool(ports.listSlackChannels), u"listSlackChannels"_s);
    check(bool(ports.openSlackDraft), u"openSlackDraft"_s);
    return unset;
}
