// A menu in a window of its own, for the panel's pull-downs: the panel window is only as big as
// its card, so a menu drawn inside it would be cut off. Each row is { id, label, checked,
// enabled, tooltip } or { separator: true }; the menu stays on screen, closes on a choice and
// follows the dark look of the panel.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QMenu;
class QQuickItem;

/// @brief One pull-down menu; QML creates it beside its button.
class PopupMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The rows the next open() shows.
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    explicit PopupMenu(QObject *parent = nullptr);
    ~PopupMenu() override;

    [[nodiscard]] QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList &rows);
    [[nodiscard]] bool isVisible() const;

    /// Opens under `anchor` (its left edge, below it), moved to stay on the anchor's screen.
    Q_INVOKABLE void open(QQuickItem *anchor);
    Q_INVOKABLE void close();
    /// Chooses row `index` as a click would (the menu closes).
    Q_INVOKABLE void trigger(int index);

    /// The menu while it shows (for tests); null otherwise.
    [[nodiscard]] QMenu *menu() const;

Q_SIGNALS:
    void rowsChanged();
    void visibleChanged();
    /// A row was chosen: its id.
    void triggered(const QVariant &id);
    /// The menu closed, chosen or not; the panel has the keyboard back.
    void closed();

private:
    void finish();

    QVariantList m_rows;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QQuickItem> m_anchor;
    bool m_panelAllowedResign = false;
};
