// The approval kit's palette and control looks for QML.
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief QML access to the kit palette and to ApprovalKitLook. Marks name their source kind
/// "asset" or "symbol"; status glyphs and layouts are named by their case.
class ApprovalKitLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor tileFill READ tileFill CONSTANT)
    Q_PROPERTY(QColor tileStroke READ tileStroke CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor fieldStroke READ fieldStroke CONSTANT)
    Q_PROPERTY(QColor chipHoverFill READ chipHoverFill CONSTANT)
    Q_PROPERTY(QColor selectedFill READ selectedFill CONSTANT)
    Q_PROPERTY(QColor dangerTint READ dangerTint CONSTANT)
    Q_PROPERTY(QColor warningTint READ warningTint CONSTANT)
    Q_PROPERTY(QColor successTint READ successTint CONSTANT)
    /// The glass press and hover curve, for Easing.BezierSpline.
    Q_PROPERTY(QVariantList glassCurve READ glassCurve CONSTANT)
    Q_PROPERTY(int glassPressDuration READ glassPressDuration CONSTANT)
    Q_PROPERTY(int glassHoverDuration READ glassHoverDuration CONSTANT)
    Q_PROPERTY(int chipHoverDuration READ chipHoverDuration CONSTANT)
    Q_PROPERTY(QString shortcutHint READ shortcutHint CONSTANT)

public:
    static ApprovalKitLogic *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QColor textPrimary() const;
    [[nodiscard]] QColor textSecondary() const;
    [[nodiscard]] QColor textTertiary() const;
    [[nodiscard]] QColor hairline() const;
    [[nodiscard]] QColor tileFill() const;
    [[nodiscard]] QColor tileStroke() const;
    [[nodiscard]] QColor fieldFill() const;
    [[nodiscard]] QColor fieldStroke() const;
    [[nodiscard]] QColor chipHoverFill() const;
    [[nodiscard]] QColor selectedFill() const;
    [[nodiscard]] QColor dangerTint() const;
    [[nodiscard]] QColor warningTint() const;
    [[nodiscard]] QColor successTint() const;
    [[nodiscard]] QVariantList glassCurve() const;
    [[nodiscard]] int glassPressDuration() const;
    [[nodiscard]] int glassHoverDuration() const;
    [[nodiscard]] int chipHoverDuration() const;
    [[nodiscard]] QString shortcutHint() const;

    /// The fitted image side (asset) or the symbol's font size (symbol).
    Q_INVOKABLE double markContentSize(const QString &kind, const QString &name, double size) const;
    Q_INVOKABLE double markTileRadius(double size) const;
    Q_INVOKABLE QColor iconButtonLabel(bool enabled, bool hovering) const;
    Q_INVOKABLE QColor iconButtonFill(bool enabled, bool hovering) const;
    Q_INVOKABLE double iconButtonScale(bool pressed, bool reduceMotion) const;
    Q_INVOKABLE QColor fieldSurfaceFill(bool invalid) const;
    Q_INVOKABLE QColor fieldSurfaceBorder(bool invalid) const;
    Q_INVOKABLE QColor chipSurfaceFill(bool hovering, bool enabled) const;
    /// `chip` is "menu" or "action".
    Q_INVOKABLE double chipOpacity(const QString &chip, bool enabled) const;
    Q_INVOKABLE double chipTitleMaxWidth(const QString &chip) const;
    Q_INVOKABLE QColor chipTitleColor(bool setOrEmphasized) const;
    Q_INVOKABLE QColor titleFieldColor(bool invalid) const;
    Q_INVOKABLE int titleFieldMaxLines(bool wraps) const;
    Q_INVOKABLE QString labelText(const QString &text) const;
    /// `tint` when it is a colour (a name or a colour value), else (null) the caption grey.
    Q_INVOKABLE QColor labelColor(const QVariant &tint) const;
    /// "symbol", "fontSize", "bold", "color", "fill", "border" of a glyph; `symbolName` is the
    /// card's symbol for the "symbol" glyph. An unknown glyph is drawn as a symbol.
    Q_INVOKABLE QVariantMap glyphLook(const QString &glyph, const QString &symbolName) const;
    Q_INVOKABLE double footnoteIndent(const QString &layout) const;
    /// The key sequence an action's key binds, empty for "none".
    Q_INVOKABLE QString actionKeySequence(const QString &key) const;

private:
    using QObject::QObject;
};
