/*
 * Keeps a copy of the checklist's latest snapshot and answers the title, caption and button label
 * from it through OnboardingLogic. A snapshot that differs is stored before changed() goes out, so
 * a handler that reads the properties back sees the new values. Both exits end in the same
 * continueRequested().
 */
#include "onboarding/PermissionSetupView.h"

#include "onboarding/OnboardingLogic.h"

PermissionSetupView::PermissionSetupView(PermissionEnvironment environment, QObject *parent)
    : QObject(parent)
{
    m_checklist = new PermissionChecklist(true, std::move(environment), this);
    m_snapshot = m_checklist->snapshot();
    m_checklist->onChange = [this](const PermissionSnapshot &snapshot) {
        if (snapshot == m_snapshot)
            return;
        m_snapshot = snapshot;
        Q_EMIT changed();
    };
}

PermissionSetupView::~PermissionSetupView() = default;

QString PermissionSetupView::readinessCaption() const
{
    return OnboardingLogic::readinessCaption(m_snapshot);
}

QString PermissionSetupView::title() const
{
    return OnboardingLogic::permissionTitle(m_snapshot);
}

QString PermissionSetupView::primaryLabel() const
{
    return OnboardingLogic::permissionPrimaryLabel(m_snapshot);
}

void PermissionSetupView::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged();
}

bool PermissionSetupView::isVisible() const
{
    return m_checklist->isShown();
}

void PermissionSetupView::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    m_checklist->setShown(visible);
    Q_EMIT visibleChanged();
}

void PermissionSetupView::continueForNow()
{
    Q_EMIT continueRequested();
}

void PermissionSetupView::openQuorvel()
{
    // Tested here as well as by whoever draws the button: a call made before everything is granted
    // emits nothing.
    if (allGranted())
        Q_EMIT continueRequested();
}
