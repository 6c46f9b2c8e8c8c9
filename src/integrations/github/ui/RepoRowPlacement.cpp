/*
 * Lays out one GitHub row by hand from parts found by object name. Visibility is set first, then
 * the heights of the name, description and language lines are added up, and the result is centred
 * against the symbol and the trailing chevron or spinner. Absent or hidden lines add neither
 * height nor gap. Only the description is ever narrowed; the name, owner and badges keep their own
 * widths.
 */
#include "RepoRowPlacement.h"

#include "RowPlacementMath.h"

#include <QQuickItem>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Pointers to items that the row owns; null where the row has no such part.
struct RepoRowParts {
    QQuickItem *glyph = nullptr;
    QQuickItem *name = nullptr;
    QQuickItem *owner = nullptr;
    QQuickItem *badges = nullptr;
    QQuickItem *description = nullptr;
    QQuickItem *language = nullptr;
    QQuickItem *chevron = nullptr;
    QQuickItem *spinner = nullptr;
};

constexpr RowPlacementMath::NamedPart<RepoRowParts> repoRowParts[] = {
    { "githubGlyph"_L1, &RepoRowParts::glyph },
    { "githubName"_L1, &RepoRowParts::name },
    { "githubOwner"_L1, &RepoRowParts::owner },
    { "githubBadges"_L1, &RepoRowParts::badges },
    { "githubDescription"_L1, &RepoRowParts::description },
    { "githubLanguage"_L1, &RepoRowParts::language },
    { "githubChevron"_L1, &RepoRowParts::chevron },
    { "githubCloning"_L1, &RepoRowParts::spinner },
};

RepoRowParts repoParts(QQuickItem *line)
{
    RepoRowParts parts;
    RowPlacementMath::findParts(line, repoRowParts, parts);
    return parts;
}

} // namespace

double RepoRowPlacement::middle(double size) const
{
    return RowPlacementMath::middle(size);
}

double RepoRowPlacement::place(QQuickItem *line, bool hasDescription, bool hasLanguage, bool cloning,
    double descriptionWidth, double descriptionHeight) const
{
    using RowPlacementMath::middle;
    using RowPlacementMath::round;
    if (!line)
        return 0;
    const RepoRowParts p = repoParts(line);
    // The badges and the spinner may be absent, but the other parts are used unchecked below. The
    // result is 0 if one is missing, before anything is changed.
    if (!p.glyph || !p.name || !p.owner || !p.description || !p.language || !p.chevron)
        return 0;
    p.description->setVisible(hasDescription);
    p.language->setVisible(hasLanguage);
    p.chevron->setVisible(!cloning);

    // The name line: the name, the owner, the badges, 6 apart.
    const double nameHeight = std::ceil(p.name->height());
    const double ownerHeight = std::ceil(p.owner->height());
    const double badgesWidth = p.badges ? std::ceil(p.badges->implicitWidth()) : 0;
    const double badgesHeight = p.badges ? std::ceil(p.badges->implicitHeight()) : 0;
    const double nameLine = std::max({ nameHeight, ownerHeight, badgesHeight });
    // Also the least width of the text column: a name of 80, an owner of 40 and badges of 30 make
    // 80 + 6 + 40 + 6 + 30 = 162.
    const double nameLineWidth
        = std::ceil(p.name->width()) + 6 + std::ceil(p.owner->width()) + (p.badges ? 6 + badgesWidth : 0);
    const double shownDescriptionHeight = hasDescription ? std::ceil(descriptionHeight) : 0;
    const double languageWidth = hasLanguage ? std::ceil(p.language->width()) : 0;
    const double languageHeight = hasLanguage ? std::ceil(p.language->height()) : 0;
    // Each optional line brings its own gap of 3. Lines of 16, 14 and 12 make 16 + 17 + 15 = 48,
    // and the row then returns 70 with its insets of 11.
    const double columnHeight = nameLine + (hasDescription ? 3 + shownDescriptionHeight : 0)
        + (hasLanguage ? 3 + languageHeight : 0);
    // The trailing part: the chevron's 11 pixel box, or the spinner.
    const double trailing = p.spinner ? 16 : 11;
    const double height = std::max({ 14.0, columnHeight, trailing });

    // The symbol: size 10, a 12 pixel box at (0, 2) on the line.
    p.glyph->setPosition({ 16 + 6 - middle(p.glyph->width()), 11 + 2 + 6 - middle(p.glyph->height()) });

    const double left = 16 + 22;
    const double top = 11 + round((height - columnHeight) / 2);
    p.name->setPosition({ left, top + round((nameLine - nameHeight) / 2) });
    const double ownerX = left + std::ceil(p.name->width()) + 6;
    p.owner->setPosition({ ownerX, top + round((nameLine - ownerHeight) / 2) });
    if (p.badges)
        p.badges->setPosition({ ownerX + std::ceil(p.owner->width()) + 6, top + round((nameLine - badgesHeight) / 2) });
    // The text column shares the room the symbol and the trailing part leave with the spacer,
    // which keeps at least 8; the description, filling the column, elides past that.
    const double width = line->width();
    // A row of 400 with the chevron leaves 400 - 32 - 12 - 11 - 30 = 315.
    const double room = width - 32 - 12 - trailing - 30;
    if (hasDescription) {
        // The spacer's 8 leaves 307 of that room for the description. In a row of 150 only 57
        // would be left, so a name line of 162 sets the column instead. A short description keeps
        // its natural width.
        const double column = std::max({ room - 8, nameLineWidth, languageWidth });
        p.description->setPosition({ left, top + nameLine + 3 });
        p.description->setWidth(std::min(std::ceil(descriptionWidth), column));
    }
    // Moves up into the description's place when there is none, so no gap is left.
    p.language->setPosition({ left, top + nameLine + 3 + (hasDescription ? shownDescriptionHeight + 3 : 0) });

    const double end = width - 16;
    p.chevron->setPosition({ end - 11, 11 + round((height - 11) / 2) });
    // The chevron's glyph, centred in its box as anchors.centerIn would centre it.
    const QList<QQuickItem *> chevronChildren = p.chevron->childItems();
    // The first child is taken to be the glyph; an item placed before it would be centred in its
    // stead. An empty chevron is left alone.
    if (!chevronChildren.isEmpty()) {
        QQuickItem *glyph = chevronChildren.first();
        glyph->setPosition({ middle(11) - middle(glyph->width()), middle(11) - middle(glyph->height()) });
    }
    if (p.spinner)
        p.spinner->setPosition({ end - 16, 11 + round((height - 16) / 2) });
    return height + 22;
}
