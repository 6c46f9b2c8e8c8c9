/*
 * Arranges the visible children in wrapped lines and reports the space they need as the item's own
 * implicit size. Setters, child changes and width changes only call polish(), so several changes
 * before a frame end in one updatePolish(), where EdgeDockFlowLogic measures and places
 * everything.
 */
#include "docks/ui/EdgeDockFlow.h"

#include "docks/EdgeDockFlowLogic.h"

EdgeDockFlow::EdgeDockFlow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void EdgeDockFlow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void EdgeDockFlow::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_lineSpacing, spacing))
        return;
    m_lineSpacing = spacing;
    Q_EMIT lineSpacingChanged();
    polish();
}

void EdgeDockFlow::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange && data.item) {
        // These changes happen in the child and do not reach this item's itemChange(), so each one
        // needs its own signal to ask for a new layout.
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    }
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void EdgeDockFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is left out because it is a result of the layout, not an input to it.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void EdgeDockFlow::updatePolish()
{
    QList<QQuickItem *> items;
    std::vector<PanelSize> sizes;
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible())
            continue;
        items.append(child);
        sizes.push_back({ child->implicitWidth(), child->implicitHeight() });
    }
    // Without an explicit width, width() only echoes the implicit width set below, so it must not
    // be passed on as a limit.
    const std::optional<double> proposed = widthValid() ? std::optional<double>(width()) : std::nullopt;
    const PanelSize needed = EdgeDockFlowLogic::sizeThatFits(sizes, proposed, m_spacing, m_lineSpacing);
    setImplicitSize(needed.width, needed.height);
    const double w = widthValid() ? width() : needed.width;
    const auto points = EdgeDockFlowLogic::place(sizes, w, m_spacing, m_lineSpacing);
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setPosition(QPointF(points[size_t(i)].x, points[size_t(i)].y));
        items[i]->setSize(QSizeF(sizes[size_t(i)].width, sizes[size_t(i)].height));
    }
}
