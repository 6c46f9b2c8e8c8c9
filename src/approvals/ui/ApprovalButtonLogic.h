// The approval button's look for QML.
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief QML access to ApprovalButtonStyle. Roles are named by their case ("primary",
/// "secondary", "warning", "destructive", "quiet"); an unknown name is warned about and drawn as
/// secondary.
class ApprovalButtonLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The press and hover timing curve, for Easing.BezierSpline.
    Q_PROPERTY(QVariantList curve READ curve CONSTANT)
    Q_PROPERTY(int pressDuration READ pressDuration CONSTANT)
    Q_PROPERTY(int hoverDuration READ hoverDuration CONSTANT)

public:
    static ApprovalButtonLogic *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QVariantList curve() const;
    [[nodiscard]] int pressDuration() const;
    [[nodiscard]] int hoverDuration() const;

    Q_INVOKABLE QColor labelColor(const QString &role, bool enabled, bool hovering) const;
    Q_INVOKABLE QColor fillColor(const QString &role, bool enabled, bool hovering) const;
    /// Transparent when the role draws no border.
    Q_INVOKABLE QColor borderColor(const QString &role, bool enabled, bool hovering) const;
    Q_INVOKABLE double fontSize(bool compact) const;
    Q_INVOKABLE double horizontalPadding(bool compact) const;
    Q_INVOKABLE double minHeight(bool compact) const;
    Q_INVOKABLE double scale(bool pressed, bool reduceMotion) const;
    Q_INVOKABLE double opacity(bool pressed) const;

private:
    using QObject::QObject;
};
