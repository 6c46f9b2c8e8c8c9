/*
 * Works out which approval cards are pending, how large the panel must be and where it stands, and
 * supplies the names and texts of each kind. The functions keep no state. deckEntries turns the
 * flows into a list of kinds and heights, and both pendingKinds and panelSize read that list, so
 * order and size agree. Where the selected kind is not pending, activeKind and panelSize both fall
 * back on the first entry, so they must keep the same rule.
 */
#include "approvals/ApprovalDeckLogic.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The card height of each pending flow, in kind order.
struct DeckEntry {
    ApprovalKind kind;
    double height;
};

QList<DeckEntry> deckEntries(const ApprovalFlows &flows)
{
    QList<DeckEntry> entries;
    if (flows.pullRequest)
        entries.append({ ApprovalKind::pullRequest, ApprovalDeckLogic::pullRequestCardHeight(*flows.pullRequest) });
    if (flows.email) {
        // The height a failed e-mail keeps; the other stages replace it.
        double height = 350;
        switch (flows.email->stage) {
        case EmailFlowState::Stage::approval:
            // While the draft is being generated the card is as low as a running one, and
            // panelSize can then choose the narrow width.
            height = flows.emailDraftIsGenerating ? 56 : 500;
            break;
        case EmailFlowState::Stage::running:
            height = 56;
            break;
        case EmailFlowState::Stage::failed:
            break;
        }
        entries.append({ ApprovalKind::email, height });
    }
    if (flows.linear) {
        // Kept by the failed stage. In the approval stage the height depends on the kind of write,
        // from 360 for an update to 540 for a new issue.
        double height = 350;
        switch (flows.linear->stage) {
        case LinearFlowState::Stage::approval:
            switch (flows.linear->subject.kind) {
            case LinearWriteDraft::Kind::createIssue:
                height = 540;
                break;
            case LinearWriteDraft::Kind::comment:
                height = 500;
                break;
            case LinearWriteDraft::Kind::update:
                height = 360;
                break;
            }
            break;
        case LinearFlowState::Stage::running:
            height = 56;
            break;
        case LinearFlowState::Stage::failed:
            break;
        }
        entries.append({ ApprovalKind::linearIssue, height });
    }
    return entries;
}

} // namespace

namespace ApprovalDeckLogic {

QString rawValue(ApprovalKind kind)
{
    switch (kind) {
    case ApprovalKind::pullRequest:
        return u"pullRequest"_s;
    case ApprovalKind::email:
        return u"email"_s;
    case ApprovalKind::linearIssue:
        // Leaves the switch for the return below it, so the function ends in a return for any
        // value without a default case. The other texts chosen by kind work the same way.
        break;
    }
    return u"linearIssue"_s;
}

std::optional<ApprovalKind> kindNamed(const QString &raw)
{
    // Comparing through rawValue keeps the names in one place, but a new kind must be added to
    // this list or its name will not be recognised.
    for (const ApprovalKind kind : { ApprovalKind::pullRequest, ApprovalKind::email, ApprovalKind::linearIssue }) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString title(ApprovalKind kind)
{
    switch (kind) {
    case ApprovalKind::pullRequest:
        return u"Pull request"_s;
    case ApprovalKind::email:
        return u"Gmail"_s;
    case ApprovalKind::linearIssue:
        break;
    }
    return u"Linear"_s;
}

QString logoAsset(ApprovalKind kind)
{
    switch (kind) {
    case ApprovalKind::pullRequest:
        return u"GitHubLogo"_s;
    case ApprovalKind::email:
        return u"GmailLogo"_s;
    case ApprovalKind::linearIssue:
        break;
    }
    return u"LinearLogo"_s;
}

QList<ApprovalKind> pendingKinds(const ApprovalFlows &flows)
{
    QList<ApprovalKind> kinds;
    for (const DeckEntry &entry : deckEntries(flows))
        kinds.append(entry.kind);
    return kinds;
}

ApprovalKind activeKind(ApprovalKind selection, const QList<ApprovalKind> &displayed)
{
    if (displayed.contains(selection))
        return selection;
    // With nothing displayed the pull request is only a placeholder, so the result does not prove
    // that a card is pending. With the e-mail selected and only Linear displayed, the result is
    // Linear.
    return displayed.isEmpty() ? ApprovalKind::pullRequest : displayed.first();
}

double pullRequestCardHeight(const PullRequestCardState &state)
{
    using Stage = PullRequestCardState::Stage;
    // An activity title overrides the stage: a card in review then takes 56 instead of 510.
    if (state.activityTitle)
        return 56;
    switch (state.stage) {
    case Stage::noRepo:
    case Stage::needsToken:
        return 310;
    case Stage::review:
        return 510;
    case Stage::submitting:
    case Stage::preparing:
        return 56;
    case Stage::done:
    case Stage::failed:
        return 345;
    case Stage::choosingRepo:
        return 470;
    }
    return 345;
}

QSizeF panelSize(const ApprovalFlows &flows, ApprovalKind selection)
{
    const QList<DeckEntry> entries = deckEntries(flows);
    // Height 0 is what makes ApprovalCenter hide the window. With an entry the height is at least
    // 56 + 20 = 76, so the two cases cannot be confused.
    if (entries.isEmpty())
        return { 0, 0 };
    const auto chosen = std::find_if(
        entries.cbegin(), entries.cend(), [selection](const DeckEntry &entry) { return entry.kind == selection; });
    const double height = chosen != entries.cend() ? chosen->height : entries.first().height;
    // The exact comparison works because the heights are literals passed on unchanged. Only a
    // single low card gets the narrow width.
    const double width = entries.size() == 1 && height == 56 ? 340 : 460;
    // A running e-mail alone gives 340 by 76. With a new Linear issue awaiting approval as well,
    // it is 460 by 114 while the e-mail is selected and 460 by 598 (540 + 38 + 20) while Linear
    // is.
    return { width, height + (entries.size() >= 2 ? 38 : 0) + 20 };
}

double maxContentHeight(double visibleHeight)
{
    // The 28 matches the two margins of 14 in anchoredFrame: 875 visible allows 847. Below 268
    // visible the lower limit of 240 takes over.
    return std::max(visibleHeight - 28, 240.0);
}

QRectF fallbackVisibleFrame()
{
    return { 0, 0, 1440, 875 };
}

// Only the size of the requested frame counts; its position is ignored. For 460 by 598 in a
// visible frame of 1440 by 875 at the origin, x is 1440 - 460 - 14 = 966 and y, the bottom edge,
// is 875 - 598 - 14 = 263.
QRectF anchoredFrame(const QRectF &requested, const QRectF &visible)
{
    // y up: the visible frame's top edge is its y + height.
    const double height = std::min(visible.height() - 28, requested.height());
    const double top = visible.y() + visible.height();
    return { visible.x() + visible.width() - requested.width() - 14, top - height - 14, requested.width(), height };
}

QString stripLabel(int count)
{
    return QString::number(count) + u" waiting"_s;
}

QString chipTooltip(ApprovalKind kind, int position)
{
    // The position is printed as given: the e-mail kind with 2 reads "Show Gmail approval
    // (Ctrl+2)".
    return u"Show "_s + title(kind) + u" approval (Ctrl+"_s + QString::number(position) + u")"_s;
}

QString linearProgressTitle(LinearWriteDraft::Kind kind)
{
    switch (kind) {
    case LinearWriteDraft::Kind::createIssue:
        return u"Creating Linear issue…"_s;
    case LinearWriteDraft::Kind::comment:
        return u"Adding Linear comment…"_s;
    case LinearWriteDraft::Kind::update:
        break;
    }
    return u"Updating Linear issue…"_s;
}

} // namespace ApprovalDeckLogic
