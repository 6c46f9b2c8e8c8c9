// The approval deck's state for its screen: which kinds it shows, which card is active, the
// selector chips, and the flows it keeps drawing while it fades out after the last one went.
#pragma once

#include "approvals/ApprovalDeckLogic.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class ApprovalCenter;

/// @brief Main thread; one per approval panel, living as long as it.
///
/// `card` describes what stands under the strip: {"type": "none"}; {"type": "progress", "title",
/// "canCancel"}; or {"type": "card", "kind", "source"} with the QML card the kind registered
/// (a kind without one shows nothing).
class ApprovalDeckModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
    Q_PROPERTY(bool acceptsClicks READ acceptsClicks NOTIFY changed)
    Q_PROPERTY(bool showsStrip READ showsStrip NOTIFY changed)
    Q_PROPERTY(QString stripLabel READ stripLabel NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString activeKind READ activeKindName NOTIFY changed)
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    Q_PROPERTY(QSizeF deckSize READ deckSize NOTIFY changed)

public:
    struct Actions {
        /// The pull-request progress row's cancel (dismisses the flow).
        std::function<void()> cancelPullRequest;
    };

    ApprovalDeckModel(ApprovalCenter &center, std::function<ApprovalFlows()> flows, Actions actions = {},
        QObject *parent = nullptr);
    /// Set by the integration whose progress row it cancels.
    void setActions(Actions actions);

    /// The QML card a kind's review is drawn with (the integrations register theirs).
    /// `cardModel`, when given, is the object the card draws from and calls into: it is handed to
    /// the card's `cardModel` when it loads, and the deck's `card` carries it as "model".
    void registerCard(ApprovalKind kind, const QUrl &source, QObject *cardModel = nullptr);

    /// The view model published a change: redraws, remembers, and follows the pending kinds.
    void flowsChanged();
    /// The deck came on screen: remembers what is pending.
    void appeared();

    /// A chip's click or its Ctrl+digit: selects `kind` and resizes the panel to its card.
    Q_INVOKABLE void selectKind(const QString &kind);
    /// Ctrl+`position` (from 1): the chip at that place, if there is one.
    Q_INVOKABLE void selectPosition(int position);
    Q_INVOKABLE void cancelProgress();

    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    [[nodiscard]] bool acceptsClicks() const { return !pendingKinds().isEmpty(); }
    [[nodiscard]] bool showsStrip() const { return displayedKinds().size() >= 2; }
    [[nodiscard]] QString stripLabel() const;
    [[nodiscard]] QVariantList chips() const;
    [[nodiscard]] ApprovalKind activeKind() const;
    [[nodiscard]] QString activeKindName() const { return ApprovalDeckLogic::rawValue(activeKind()); }
    [[nodiscard]] QVariantMap card() const;
    [[nodiscard]] QSizeF deckSize() const;
    [[nodiscard]] ApprovalKind selection() const { return m_selection; }

    [[nodiscard]] QList<ApprovalKind> pendingKinds() const;
    [[nodiscard]] QList<ApprovalKind> displayedKinds() const;
    /// The flows drawn: the current ones while something is pending, else the remembered ones.
    [[nodiscard]] ApprovalFlows displayedFlows() const;

Q_SIGNALS:
    void changed();

private:
    void remember(const ApprovalFlows &now);
    void select(ApprovalKind kind);

    ApprovalCenter &m_center;
    std::function<ApprovalFlows()> m_flows;
    Actions m_actions;
    QHash<int, QUrl> m_cards;
    QHash<int, QPointer<QObject>> m_cardModels;
    ApprovalKind m_selection = ApprovalKind::pullRequest;
    bool m_isPresented = false;
    QList<ApprovalKind> m_lastPending;
    ApprovalFlows m_last;
};
