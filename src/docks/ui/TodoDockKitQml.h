// The to-do dock kit's palette and look rules as a QML singleton, `TodoDockKit`.
#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief What the TodoDock* controls draw with. Looks are maps { ink, fill, stroke, semibold };
/// the accent is read afresh on every call (amber when the stored name is no accent).
class TodoDockKitQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TodoDockKit)
    QML_SINGLETON
    Q_PROPERTY(QColor emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QColor groupTitle READ groupTitle CONSTANT)
    Q_PROPERTY(QColor pillInk READ pillInk CONSTANT)
    Q_PROPERTY(QColor emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QColor stateMuted READ stateMuted CONSTANT)
    Q_PROPERTY(QColor faint READ faint CONSTANT)
    Q_PROPERTY(QColor pillHoverFill READ pillHoverFill CONSTANT)
    Q_PROPERTY(QColor pillBorder READ pillBorder CONSTANT)
    Q_PROPERTY(QColor groupBorder READ groupBorder CONSTANT)
    Q_PROPERTY(QColor pillFill READ pillFill CONSTANT)
    Q_PROPERTY(QColor rowDivider READ rowDivider CONSTANT)
    Q_PROPERTY(QColor rowHover READ rowHover CONSTANT)
    Q_PROPERTY(QColor groupFill READ groupFill CONSTANT)
    Q_PROPERTY(QColor rowOpen READ rowOpen CONSTANT)
    /// sRGB EC8276.
    Q_PROPERTY(QColor warningRed READ warningRed CONSTANT)
    /// The hover ease: Bezier points for Easing.BezierSpline, and its duration in ms.
    Q_PROPERTY(QVariantList hoverCurve READ hoverCurve CONSTANT)
    Q_PROPERTY(int hoverDuration READ hoverDuration CONSTANT)
    /// The dock ease.
    Q_PROPERTY(QVariantList dockCurve READ dockCurve CONSTANT)
    Q_PROPERTY(int dockDuration READ dockDuration CONSTANT)

public:
    static TodoDockKitQml *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QColor emptyTitle() const;
    [[nodiscard]] QColor groupTitle() const;
    [[nodiscard]] QColor pillInk() const;
    [[nodiscard]] QColor emptyMessage() const;
    [[nodiscard]] QColor stateMuted() const;
    [[nodiscard]] QColor faint() const;
    [[nodiscard]] QColor pillHoverFill() const;
    [[nodiscard]] QColor pillBorder() const;
    [[nodiscard]] QColor groupBorder() const;
    [[nodiscard]] QColor pillFill() const;
    [[nodiscard]] QColor rowDivider() const;
    [[nodiscard]] QColor rowHover() const;
    [[nodiscard]] QColor groupFill() const;
    [[nodiscard]] QColor rowOpen() const;
    [[nodiscard]] QColor warningRed() const;
    [[nodiscard]] QVariantList hoverCurve() const;
    [[nodiscard]] int hoverDuration() const;
    [[nodiscard]] QVariantList dockCurve() const;
    [[nodiscard]] int dockDuration() const;

    /// `role`: "normal", "primary" or "destructive".
    Q_INVOKABLE QVariantMap pillButton(const QString &role, bool hovering, bool enabled) const;
    Q_INVOKABLE QVariantMap pillMenu(bool hovering) const;
    Q_INVOKABLE QVariantMap filterTab(bool selected, bool hovering) const;
    Q_INVOKABLE QVariantMap roundButton(bool hovering) const;
    Q_INVOKABLE QColor rowChromeFill(bool hovering, bool isOpen) const;
    Q_INVOKABLE double disclosureOpacity(bool isOpen, bool visible) const;
    /// `count`: a number, or undefined/null for none.
    Q_INVOKABLE bool showsCount(const QVariant &count) const;
    Q_INVOKABLE QString initials(const QString &name) const;
    /// "backlog", "started", "completed", "canceled" or "plain"; `stateType` may be undefined.
    Q_INVOKABLE QString linearGlyph(const QVariant &stateType) const;
    /// { kind: "urgent" | "bars" | "dashes", bars: [opacity ×3] } for Linear's priority number
    /// (0 to 4); anything else (undefined, -1) draws as no priority.
    Q_INVOKABLE QVariantMap priorityGlyph(const QVariant &priority) const;

private:
    TodoDockKitQml() = default;
};
