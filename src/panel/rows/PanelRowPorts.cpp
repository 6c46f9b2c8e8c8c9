/*
 * Tests the function members of PanelRowPorts for a target and gathers the names of the empty
 * ones, in a fixed order.
 */
#include "panel/rows/PanelRowPorts.h"

using namespace Qt::StringLiterals;

QStringList unsetPortNames(const PanelRowPorts &ports)
{
    QStringList unset;
    // Each name is typed by hand beside its test, so a new member goes unreported until it gets a
    // line below.
    const auto check = [&unset](bool set, const QString &name) {
        if (!set)
            unset.append(u"PanelRowPorts::"_s + name);
    };
    check(bool(ports.contextFacts), u"contextFacts"_s);
    check(bool(ports.contextCorrected), u"contextCorrected"_s);
    check(bool(ports.postSlackDraft), u"postSlackDraft"_s);
    check(bool(ports.cancelSlackPost), u"cancelSlackPost"_s);
    check(bool(ports.cancelReleaseCheck), u"cancelReleaseCheck"_s);
    check(bool(ports.openSlackDraft), u"openSlackDraft"_s);
    check(bool(ports.activateProject), u"activateProject"_s);
    check(bool(ports.projectExists), u"projectExists"_s);
    return unset;
}
