// The model of the one-time permission window: the three-row checklist and its two exits.
#pragma once

#include "onboarding/PermissionChecklist.h"

#include <QObject>
#include <QPointer>

/// @brief The permission window's state; its snapshot follows every report of its checklist.
class PermissionSetupView : public QObject {
    Q_OBJECT
    Q_PROPERTY(PermissionChecklist *checklist READ checklist CONSTANT)
    Q_PROPERTY(bool allGranted READ allGranted NOTIFY changed)
    Q_PROPERTY(int grantedCount READ grantedCount NOTIFY changed)
    Q_PROPERTY(QString readinessCaption READ readinessCaption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)

public:
    explicit PermissionSetupView(PermissionEnvironment environment, QObject *parent = nullptr);
    ~PermissionSetupView() override;

    [[nodiscard]] PermissionChecklist *checklist() const { return m_checklist; }
    [[nodiscard]] PermissionSnapshot snapshot() const { return m_snapshot; }
    [[nodiscard]] bool allGranted() const { return m_snapshot.allGranted(); }
    [[nodiscard]] int grantedCount() const { return m_snapshot.grantedCount(); }
    [[nodiscard]] QString readinessCaption() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString primaryLabel() const;
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    [[nodiscard]] bool isVisible() const;
    /// The window is on screen: its checklist polls only then.
    void setVisible(bool visible);

    /// "Continue for now": always available.
    Q_INVOKABLE void continueForNow();
    /// The primary button: only once everything is granted.
    Q_INVOKABLE void openQuorvel();

Q_SIGNALS:
    void changed();
    void reduceMotionChanged();
    void visibleChanged();
    void continueRequested();

private:
    QPointer<PermissionChecklist> m_checklist;
    PermissionSnapshot m_snapshot;
    bool m_reduceMotion = false;
};
