/*
 * Gives QML the approval button's colours, sizes and timing by turning role names and flags into
 * calls on ApprovalButtonStyle. It keeps no state of its own: each getter asks the style again and
 * hands out one member of the answer.
 */
#include "approvals/ui/ApprovalButtonLogic.h"

#include "approvals/ApprovalButtonLook.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcApprovalButton, "tamsorvell.pravel.ApprovalButton")

namespace {

// The label, fill and border getters each parse the role anew, so an unknown name is logged on
// every call, not once per button.
ApprovalButtonStyle::Colors colorsFor(const QString &role, bool enabled, bool hovering)
{
    const auto parsed = ApprovalButtonStyle::roleNamed(role);
    if (!parsed) {
        qCWarning(lcApprovalButton) << "Unknown approval button role" << role;
    }
    return ApprovalButtonStyle::colors(parsed.value_or(ApprovalButtonStyle::Role::secondary), enabled, hovering);
}

ApprovalButtonStyle::Metrics metricsFor(bool compact)
{
    // The style needs a role to be built, but the size getters take none, so every button is
    // measured as primary.
    return ApprovalButtonStyle { ApprovalButtonStyle::Role::primary, compact, std::nullopt }.metrics();
}

} // namespace

ApprovalButtonLogic *ApprovalButtonLogic::create(QQmlEngine *, QJSEngine *)
{
    static ApprovalButtonLogic *instance = new ApprovalButtonLogic;
    // One instance serves every engine. Without C++ ownership an engine could delete it, and the
    // static pointer handed to the next engine would dangle.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QVariantList ApprovalButtonLogic::curve() const
{
    const auto &c = ApprovalButtonStyle::curve;
    // A QML Bezier curve lists two control points and an end point. The style holds the control
    // points; the closing 1, 1 is the end.
    return { c[0], c[1], c[2], c[3], 1.0, 1.0 };
}

int ApprovalButtonLogic::pressDuration() const
{
    return ApprovalButtonStyle::pressDurationMs;
}

int ApprovalButtonLogic::hoverDuration() const
{
    return ApprovalButtonStyle::hoverDurationMs;
}

QColor ApprovalButtonLogic::labelColor(const QString &role, bool enabled, bool hovering) const
{
    return colorsFor(role, enabled, hovering).label;
}

QColor ApprovalButtonLogic::fillColor(const QString &role, bool enabled, bool hovering) const
{
    return colorsFor(role, enabled, hovering).fill;
}

QColor ApprovalButtonLogic::borderColor(const QString &role, bool enabled, bool hovering) const
{
    return colorsFor(role, enabled, hovering).border;
}

double ApprovalButtonLogic::fontSize(bool compact) const
{
    return metricsFor(compact).fontSize;
}

double ApprovalButtonLogic::horizontalPadding(bool compact) const
{
    return metricsFor(compact).horizontalPadding;
}

double ApprovalButtonLogic::minHeight(bool compact) const
{
    return metricsFor(compact).minHeight;
}

double ApprovalButtonLogic::scale(bool pressed, bool reduceMotion) const
{
    return ApprovalButtonStyle::scale(pressed, reduceMotion);
}

double ApprovalButtonLogic::opacity(bool pressed) const
{
    return ApprovalButtonStyle::opacity(pressed);
}
