/*
 * Gives the organizer's records their raw names, their wording for the user and their comparisons.
 * The raw-name lookups go through the matching rawValue(), so each spelling is written once.
 * Percentages in these texts all come from OrganizerText::percent(), which keeps their rounding
 * alike.
 */
#include "organizer/OrganizerRecords.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ProcessingLocalities {

QString rawValue(ProcessingLocality locality)
{
    switch (locality) {
    case ProcessingLocality::onDevice:
        return u"onDevice"_s;
    case ProcessingLocality::remote:
        return u"remote"_s;
    case ProcessingLocality::refused:
        return u"refused"_s;
    }
    return u"remote"_s;
}

std::optional<ProcessingLocality> fromRawValue(const QString &raw)
{
    // This list is kept by hand: a locality missing from it would have a raw name that cannot be
    // read back. The match is case-sensitive, so "OnDevice" gives none.
    for (ProcessingLocality l : { ProcessingLocality::onDevice, ProcessingLocality::remote, ProcessingLocality::refused }) {
        if (rawValue(l) == raw)
            return l;
    }
    return std::nullopt;
}

} // namespace ProcessingLocalities

namespace OrganizerText {

long long percent(double fraction)
{
    const double value = fraction * 100.0;
    // Tested before the cast, because converting a NaN or an infinity to an integer is undefined.
    // Nothing is clamped: 0.826 gives 83 and 1.2 gives 120.
    if (!std::isfinite(value))
        return 0;
    return static_cast<long long>(std::round(value));
}

} // namespace OrganizerText

namespace WorkspaceRouterLogic {

QString MemoryNeighbour::label() const
{
    // Both branches are made QString explicitly, so the conditional has one type even where +
    // yields string-builder expressions.
    return reason.isEmpty() ? QString(u"related memory "_s + key) : QString(key + u" ("_s + reason + u")"_s);
}

QString Exclusion::explanation() const
{
    switch (kind) {
    case Kind::appNotAllowed:
        return text + u" isn't on its allowed-app list"_s;
    case Kind::appBlocked:
        return text + u" is blocked there"_s;
    case Kind::privacyBlockedApp:
        return text + u" is blocked from capture there"_s;
    case Kind::privacyBlockedDomain:
        return text + u" is blocked from capture there"_s;
    case Kind::vetoed:
        return u"a rule vetoes it ("_s + text + u")"_s;
    }
    return {};
}

// Compares only the value that belongs to the kind, so leftovers in the other fields don't matter:
// two lowConfidence reasons at 0.4 are equal whatever their titles. Secrets must match in order
// too.
bool operator==(const ReviewReason &a, const ReviewReason &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case ReviewReason::Kind::lowConfidence:
        return a.confidence == b.confidence;
    case ReviewReason::Kind::sensitiveCategory:
        return a.category == b.category;
    case ReviewReason::Kind::detectedSecrets:
        return a.secrets == b.secrets;
    case ReviewReason::Kind::conflictsWithExistingNote:
    case ReviewReason::Kind::duplicateOfExistingNote:
        return a.title == b.title;
    case ReviewReason::Kind::remoteProcessingRefused:
    case ReviewReason::Kind::noWorkspaceAccepted:
        return true;
    }
    // A new kind that carries a value needs its own case above; ending up here, two different
    // values would compare equal.
    return true;
}

// The texts start in lower case and have no full stop, so they can follow other words. The
// category's folder name is lowered to fit, and the confidence is shown as a whole percentage,
// 0.58 as "58%".
QString reviewReasonText(const ReviewReason &reason)
{
    switch (reason.kind) {
    case ReviewReason::Kind::lowConfidence:
        return u"not confident enough to file on its own ("_s + QString::number(OrganizerText::percent(reason.confidence))
            + u"%)"_s;
    case ReviewReason::Kind::sensitiveCategory:
        return MemoryCategories::folderName(reason.category).toLower() + u" always need your approval in this workspace"_s;
    case ReviewReason::Kind::detectedSecrets:
        return u"the source held "_s + reason.secrets.join(u", "_s) + u" — redacted, but worth a look"_s;
    case ReviewReason::Kind::conflictsWithExistingNote:
        return u"it contradicts "_s + reason.title;
    case ReviewReason::Kind::duplicateOfExistingNote:
        return u"it looks like "_s + reason.title + u", which already exists"_s;
    case ReviewReason::Kind::remoteProcessingRefused:
        return u"this workspace won't use a hosted model, and no on-device model is installed"_s;
    case ReviewReason::Kind::noWorkspaceAccepted:
        return u"your rules don't let it into any workspace"_s;
    }
    return {};
}

} // namespace WorkspaceRouterLogic

namespace OrganizedNoteLogic {

// resolutionFromRawValue() searches this list, so a resolution left out of it could be written by
// rawValue() but not read back.
const QList<ConflictResolution> &allResolutions()
{
    static const QList<ConflictResolution> all { ConflictResolution::keep, ConflictResolution::update,
        ConflictResolution::merge, ConflictResolution::archive };
    return all;
}

QString rawValue(ConflictResolution resolution)
{
    switch (resolution) {
    case ConflictResolution::keep:
        return u"keep"_s;
    case ConflictResolution::update:
        return u"update"_s;
    case ConflictResolution::merge:
        return u"merge"_s;
    case ConflictResolution::archive:
        return u"archive"_s;
    }
    // Reached only by a value outside the enum; the switch names every resolution.
    return u"keep"_s;
}

std::optional<ConflictResolution> resolutionFromRawValue(const QString &raw)
{
    for (ConflictResolution r : allResolutions()) {
        if (rawValue(r) == raw)
            return r;
    }
    return std::nullopt;
}

} // namespace OrganizedNoteLogic

QString OrganizationPlan::summary() const
{
    return title + u" \u2192 "_s + workspaceName + u" \u25B8 "_s
        + (destinationFolder.isEmpty() ? u"the vault root"_s : destinationFolder) + u" ("_s
        + QString::number(OrganizerText::percent(confidence)) + u"%)"_s;
}

// Plans that differ only in userChoice, reasons, processing, or the duplicate and conflict matches
// compare equal, so equality can't tell whether one of those changed. Confidence is compared
// exactly, without a tolerance: 0.82 and 0.8201 differ although both show as 82%.
bool operator==(const OrganizationPlan &a, const OrganizationPlan &b)
{
    return a.item == b.item && a.workspaceID == b.workspaceID && a.category == b.category
        && a.destinationFolder == b.destinationFolder && a.title == b.title && a.tags == b.tags && a.links == b.links
        && a.confidence == b.confidence && a.disposition == b.disposition && a.existingNotePath == b.existingNotePath;
}
