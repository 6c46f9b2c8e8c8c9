/*
 * Lays out one checkout row by hand, in a single pass over parts found by object name. It first
 * sets visibility and measures the trailing buttons, gives the text column the width they leave,
 * and then derives the line heights and from them each position. Widths shrink in a fixed order:
 * buttons and badges keep their size, while the name and the folder give way. Nothing is kept
 * between calls, so a row must be placed again when its content or width changes.
 */
#include "CheckoutRowPlacement.h"

#include "RowPlacementMath.h"

#include <QQuickItem>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The parts found in one row, not owned here. A null pointer means the row has no such part, and
// it then takes no room.
struct CheckoutParts {
    QQuickItem *glyph = nullptr;
    QQuickItem *name = nullptr;
    QQuickItem *branchBadge = nullptr;
    QQuickItem *branchGlyph = nullptr;
    QQuickItem *branchText = nullptr;
    QQuickItem *activeBadge = nullptr;
    QQuickItem *summary = nullptr;
    QQuickItem *stack = nullptr;
    QQuickItem *folder = nullptr;
    QQuickItem *uncommitted = nullptr;
    QQuickItem *push = nullptr;
    QQuickItem *useSlot = nullptr;
    QQuickItem *useButton = nullptr;
    QQuickItem *standInRing = nullptr;
    QQuickItem *useLabel = nullptr;
};

// Which part each child is, by its object name; the Use slot's own children in the second table.
using NamedPart = RowPlacementMath::NamedPart<CheckoutParts>;
// Both the push button and its spinner fill the push field, so whichever the row has is measured
// and placed by the same code.
constexpr NamedPart rowParts[] = {
    { "localGlyph"_L1, &CheckoutParts::glyph },
    { "localName"_L1, &CheckoutParts::name },
    { "branchBadge"_L1, &CheckoutParts::branchBadge },
    { "branchGlyph"_L1, &CheckoutParts::branchGlyph },
    { "branchText"_L1, &CheckoutParts::branchText },
    { "activeBadge"_L1, &CheckoutParts::activeBadge },
    { "localSummary"_L1, &CheckoutParts::summary },
    { "localStack"_L1, &CheckoutParts::stack },
    { "localFolder"_L1, &CheckoutParts::folder },
    { "localUncommitted"_L1, &CheckoutParts::uncommitted },
    { "pushButton"_L1, &CheckoutParts::push },
    { "pushingSpinner"_L1, &CheckoutParts::push },
    { "useButton"_L1, &CheckoutParts::useSlot },
};
// The slot holds either the real button or a ring and label standing in for it, so both forms are
// looked for.
constexpr NamedPart useSlotParts[] = {
    { "useControl"_L1, &CheckoutParts::useButton },
    { "useStandInRing"_L1, &CheckoutParts::standInRing },
    { "useStandInLabel"_L1, &CheckoutParts::useLabel },
};

// Works in two steps because the Use parts are children of the slot, not of the row; without a
// slot they stay null.
CheckoutParts checkoutParts(QQuickItem *row)
{
    CheckoutParts parts;
    RowPlacementMath::findParts(row, rowParts, parts);
    if (parts.useSlot)
        RowPlacementMath::findParts(parts.useSlot, useSlotParts, parts);
    return parts;
}

} // namespace

double CheckoutRowPlacement::place(QQuickItem *row, bool active, bool hasBranch, double nameWidth, double nameHeight,
    double folderWidth, double folderHeight, double labelWidth, double labelHeight) const
{
    if (!row)
        return 0;
    const CheckoutParts p = checkoutParts(row);
    // These parts are used below without further checks. If one is absent the result is 0 and
    // nothing has yet been hidden or moved.
    if (!p.glyph || !p.name || !p.branchBadge || !p.branchGlyph || !p.branchText || !p.folder || !p.useSlot)
        return 0;
    p.branchBadge->setVisible(hasBranch);
    p.branchGlyph->setVisible(hasBranch);
    p.branchText->setVisible(hasBranch);
    p.useSlot->setVisible(!active);
    const double useWidth = active ? 0 : std::ceil(p.useButton ? p.useButton->implicitWidth() : labelWidth + 18);
    const double useHeight
        = active ? 0 : std::ceil(p.useButton ? p.useButton->implicitHeight() : std::max(26.0, labelHeight));
    const double pushWidth = p.push ? std::ceil(p.push->implicitWidth()) : 0;
    const double pushHeight = p.push ? std::ceil(p.push->implicitHeight()) : 0;
    // The width inside the side insets of 16. A row of 400 gives 368; with a Use button of 50 and
    // a push button of 60, the column's room is 368 - 40 - 60 - 70 = 198.
    const double width = row->width() - 32;
    // The text column's room: between the symbol and the trailing buttons, less the spacer's 8.
    const double room = std::max(
        0.0, width - 40 - (useWidth > 0 ? useWidth + 10 : 0) - (pushWidth > 0 ? pushWidth + 10 : 0));

    const double badgeWidth = p.activeBadge ? std::ceil(p.activeBadge->implicitWidth()) : 0;
    // A badge is 14 high, so a name 12 high still gets a line of 14 when a badge stands beside it.
    const double nameLine = std::max(std::ceil(nameHeight), hasBranch || badgeWidth > 0 ? 14.0 : 0.0);
    // The extra 3 is the gap below the summary; the gap above it is counted in the column, so a
    // missing summary leaves a single gap of 3 between name and folder.
    const double summaryLine = p.summary ? std::ceil(p.summary->height()) + 3 : 0;
    const double stackWidth = p.stack ? std::ceil(p.stack->width()) : 0;
    const double uncommittedWidth = p.uncommitted ? std::ceil(p.uncommitted->width()) : 0;
    const double folderLine = std::max({ std::ceil(folderHeight), p.stack ? std::ceil(p.stack->height()) : 0.0,
        p.uncommitted ? std::ceil(p.uncommitted->height()) : 0.0 });
    const double columnHeight = nameLine + 3 + summaryLine + folderLine;
    // The tallest of symbol, text and buttons decides. A name line of 16 and a folder line of 13
    // make a column of 32, which exceeds a button of 26, so the row returns 52 with its insets.
    const double height = std::max({ 14.0, columnHeight, pushHeight, useHeight });

    // The symbol: size 10, a 12 pixel box at (0, 2).
    p.glyph->setPosition(
        { 16 + 6 - RowPlacementMath::middle(p.glyph->width()), 10 + 8 - RowPlacementMath::middle(p.glyph->height()) });

    // The name line: the name, the branch badge, the Active badge.
    const double left = 16 + 22;
    // The column is centred as a block, so buttons taller than the text push all its lines down
    // together.
    const double top = 10 + RowPlacementMath::round((height - columnHeight) / 2);
    const double branchLineWidth = 12 + p.branchText->width();
    const double branchBadgeWidth = hasBranch ? std::ceil(branchLineWidth + 10) : 0;
    p.name->setPosition({ left, top + RowPlacementMath::round((nameLine - std::ceil(nameHeight)) / 2) });
    // With a room of 198, a branch badge of 63 and an Active badge of 44, the name gets 198 - 69 -
    // 50 = 79. The floor of 0 keeps a narrow row from producing a negative width.
    const double nameRoom
        = std::max(0.0, room - (hasBranch ? branchBadgeWidth + 6 : 0) - (badgeWidth > 0 ? badgeWidth + 6 : 0));
    const double shownNameWidth = std::min(std::ceil(nameWidth), nameRoom);
    p.name->setWidth(shownNameWidth);
    if (hasBranch) {
        const double badgeX = left + shownNameWidth + 6;
        const double badgeY = top + RowPlacementMath::round((nameLine - 14) / 2);
        p.branchBadge->setPosition({ badgeX, badgeY });
        p.branchBadge->setWidth(branchBadgeWidth);
        // The branch's symbol (size 7.5: a 9 pixel box, centred at 5) and name, centred in the
        // badge as one row.
        const double lineHeight = std::max(9.0, p.branchText->height());
        // The symbol and text are placed in the row's coordinates, like the badge itself, so the
        // badge's own position has to be added.
        const double lineX = badgeX + RowPlacementMath::middle(branchBadgeWidth) - RowPlacementMath::middle(branchLineWidth);
        const double lineY = badgeY + 7 - RowPlacementMath::middle(lineHeight);
        p.branchGlyph->setPosition({ lineX + 5 - RowPlacementMath::middle(p.branchGlyph->width()),
            lineY + 5 - RowPlacementMath::middle(p.branchGlyph->height()) });
        p.branchText->setPosition({ lineX + 12, lineY });
    }
    if (p.activeBadge) {
        p.activeBadge->setPosition({ left + shownNameWidth + 6 + (hasBranch ? branchBadgeWidth + 6 : 0),
            top + RowPlacementMath::round((nameLine - 14) / 2) });
        p.activeBadge->setWidth(badgeWidth);
    }
    if (p.summary) {
        p.summary->setPosition({ left, top + nameLine + 3 });
        p.summary->setWidth(room);
    }

    // The folder line: the stack, the folder, the uncommitted count.
    const double folderTop = top + nameLine + 3 + summaryLine;
    if (p.stack)
        p.stack->setPosition({ left, folderTop + RowPlacementMath::round((folderLine - std::ceil(p.stack->height())) / 2) });
    const double folderX = left + (stackWidth > 0 ? stackWidth + 8 : 0);
    p.folder->setPosition({ folderX, folderTop + RowPlacementMath::round((folderLine - std::ceil(folderHeight)) / 2) });
    // The smallest of three limits wins. A folder 250.3 wide is first held to 220; with a room of
    // 198, a stack of 30 and a count of 20, it gets 198 - 38 - 28 = 132.
    const double shownFolderWidth = std::min({ std::ceil(folderWidth), 220.0,
        std::max(0.0, room - (folderX - left) - (uncommittedWidth > 0 ? uncommittedWidth + 8 : 0)) });
    p.folder->setWidth(shownFolderWidth);
    if (p.uncommitted) {
        p.uncommitted->setPosition({ folderX + shownFolderWidth + 8,
            folderTop + RowPlacementMath::round((folderLine - std::ceil(p.uncommitted->height())) / 2) });
    }

    if (p.push) {
        // Counted from the right edge inward: in a row of 400 with a Use button of 50, a push
        // button of 60 starts at 384 - 60 - 60 = 264 and ends 10 before the Use button at 334.
        p.push->setPosition(
            { 16 + width - (useWidth > 0 ? useWidth + 10 : 0) - pushWidth, 10 + RowPlacementMath::round((height - pushHeight) / 2) });
        p.push->setSize({ pushWidth, pushHeight });
    }
    if (useWidth > 0) {
        p.useSlot->setPosition({ 16 + width - useWidth, 10 + RowPlacementMath::round((height - useHeight) / 2) });
        p.useSlot->setSize({ useWidth, useHeight });
        if (p.useButton) {
            // Positions inside the slot are relative to the slot, so the button only needs the
            // slot's size.
            p.useButton->setSize({ useWidth, useHeight });
        } else if (p.standInRing && p.useLabel) {
            p.standInRing->setSize({ useWidth, useHeight });
            // The label centred as in a box between the paddings, without giving it that box (a
            // text given a size lays itself out again).
            p.useLabel->setPosition({ 9 + (useWidth - 18 - labelWidth) / 2, (useHeight - labelHeight) / 2 });
        }
    }
    return height + 20;
}
