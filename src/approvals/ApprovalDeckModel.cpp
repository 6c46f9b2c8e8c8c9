/*
 * Turns the live review flows into what the approval deck draws and passes the chosen kind on to
 * the approval center. The getters work everything out again on each read, so the changed signal
 * is what makes QML bindings catch up. While a kind is pending the current flows are drawn; once
 * none is, the copy kept by the last flowsChanged or appeared call that saw one stands in. Each
 * choice of kind runs through select, which stores it before telling the center.
 */
#include "approvals/ApprovalDeckModel.h"

#include "approvals/ApprovalCenter.h"

using namespace Qt::StringLiterals;

// `flows` may be empty: each read tests it first and then works with no flows at all.
ApprovalDeckModel::ApprovalDeckModel(
    ApprovalCenter &center, std::function<ApprovalFlows()> flows, Actions actions, QObject *parent)
    : QObject(parent)
    , m_center(center)
    , m_flows(std::move(flows))
    , m_actions(std::move(actions))
{
}

void ApprovalDeckModel::setActions(Actions actions)
{
    m_actions = std::move(actions);
    // `card` derives canCancel from whether the cancel callback is set, so new actions change what
    // is drawn.
    Q_EMIT changed();
}

void ApprovalDeckModel::registerCard(ApprovalKind kind, const QUrl &source, QObject *cardModel)
{
    // Registering a kind again replaces its source. Without a model the earlier one is dropped, so
    // a new card is never paired with the old card's object. Models are held weakly and not owned.
    m_cards.insert(int(kind), source);
    if (cardModel)
        m_cardModels.insert(int(kind), cardModel);
    else
        m_cardModels.remove(int(kind));
    Q_EMIT changed();
}

QList<ApprovalKind> ApprovalDeckModel::pendingKinds() const
{
    return ApprovalDeckLogic::pendingKinds(m_flows ? m_flows() : ApprovalFlows {});
}

QList<ApprovalKind> ApprovalDeckModel::displayedKinds() const
{
    const QList<ApprovalKind> pending = pendingKinds();
    return pending.isEmpty() ? m_lastPending : pending;
}

ApprovalFlows ApprovalDeckModel::displayedFlows() const
{
    const ApprovalFlows now = m_flows ? m_flows() : ApprovalFlows {};
    return ApprovalDeckLogic::pendingKinds(now).isEmpty() ? m_last : now;
}

// Callers pass only flows with something pending; an empty set would wipe the picture the fading
// deck still needs. Kinds and flows are stored together so that chips and card agree.
void ApprovalDeckModel::remember(const ApprovalFlows &now)
{
    // Absent flows are copied too: the remembered set is the pending one of this moment.
    m_lastPending = ApprovalDeckLogic::pendingKinds(now);
    m_last = now;
}

void ApprovalDeckModel::appeared()
{
    const ApprovalFlows now = m_flows ? m_flows() : ApprovalFlows {};
    if (!ApprovalDeckLogic::pendingKinds(now).isEmpty())
        remember(now);
    Q_EMIT changed();
}

void ApprovalDeckModel::flowsChanged()
{
    const ApprovalFlows now = m_flows ? m_flows() : ApprovalFlows {};
    const QList<ApprovalKind> pending = ApprovalDeckLogic::pendingKinds(now);
    // Once nothing is pending the last state stays, so the last card is drawn while it fades.
    if (!pending.isEmpty())
        remember(now);
    m_isPresented = !pending.isEmpty();
    // A selection that is still pending is kept, so a newly arrived kind does not take over the
    // card. With email selected and pull request and Linear pending, the pull request is chosen.
    // When nothing is pending the selection stays, which keeps the last card active during the
    // fade.
    if (!pending.isEmpty() && !pending.contains(m_selection))
        select(pending.first());
    Q_EMIT changed();
}

void ApprovalDeckModel::select(ApprovalKind kind)
{
    // Emits nothing itself: each caller emits `changed` once its own work is done.
    m_selection = kind;
    m_center.setSelection(kind);
    m_center.updatePanel();
}

void ApprovalDeckModel::selectKind(const QString &kind)
{
    if (const auto parsed = ApprovalDeckLogic::kindNamed(kind)) {
        select(*parsed);
        Q_EMIT changed();
    }
}

void ApprovalDeckModel::selectPosition(int position)
{
    const QList<ApprovalKind> displayed = displayedKinds();
    // During the fade the displayed kinds are the remembered ones, so the range check alone would
    // pass; acceptsClicks refuses the key then. With email and Linear shown, position 2 picks
    // index 1, Linear.
    if (position >= 1 && position <= displayed.size() && acceptsClicks()) {
        select(displayed.at(position - 1));
        Q_EMIT changed();
    }
}

void ApprovalDeckModel::cancelProgress()
{
    // Calling an empty std::function throws, hence the test before the call.
    if (activeKind() == ApprovalKind::pullRequest && m_actions.cancelPullRequest)
        m_actions.cancelPullRequest();
}

QString ApprovalDeckModel::stripLabel() const
{
    return ApprovalDeckLogic::stripLabel(int(displayedKinds().size()));
}

ApprovalKind ApprovalDeckModel::activeKind() const
{
    return ApprovalDeckLogic::activeKind(m_selection, displayedKinds());
}

QVariantList ApprovalDeckModel::chips() const
{
    QVariantList chips;
    const QList<ApprovalKind> displayed = displayedKinds();
    const ApprovalKind active = activeKind();
    for (qsizetype i = 0; i < displayed.size(); ++i) {
        const ApprovalKind kind = displayed.at(i);
        // Counts from 1 to match selectPosition: the chip at index 0 gets Ctrl+1.
        const int position = int(i) + 1;
        chips.append(QVariantMap { { u"kind"_s, ApprovalDeckLogic::rawValue(kind) },
            { u"title"_s, ApprovalDeckLogic::title(kind) }, { u"logo"_s, ApprovalDeckLogic::logoAsset(kind) },
            { u"tooltip"_s, ApprovalDeckLogic::chipTooltip(kind, position) },
            { u"shortcut"_s, QString(u"Ctrl+"_s + QString::number(position)) }, { u"selected"_s, kind == active } });
    }
    return chips;
}

QVariantMap ApprovalDeckModel::card() const
{
    const QList<ApprovalKind> displayed = displayedKinds();
    if (displayed.isEmpty())
        return { { u"type"_s, u"none"_s } };
    const ApprovalFlows flows = displayedFlows();
    const ApprovalKind kind = activeKind();
    // Progress is tested before the registered card, so a working flow shows its row even when its
    // kind has no card.
    if (kind == ApprovalKind::pullRequest && flows.pullRequest && flows.pullRequest->activityTitle) {
        return { { u"type"_s, u"progress"_s }, { u"title"_s, *flows.pullRequest->activityTitle },
            { u"canCancel"_s, flows.pullRequest->activityCanCancel && bool(m_actions.cancelPullRequest) } };
    }
    if (kind == ApprovalKind::linearIssue && flows.linear && flows.linear->stage == LinearFlowState::Stage::running) {
        return { { u"type"_s, u"progress"_s },
            { u"title"_s, ApprovalDeckLogic::linearProgressTitle(flows.linear->subject.kind) },
            { u"canCancel"_s, false } };
    }
    const auto source = m_cards.constFind(int(kind));
    if (source == m_cards.cend())
        return { { u"type"_s, u"none"_s } };
    QVariantMap shown { { u"type"_s, u"card"_s }, { u"kind"_s, ApprovalDeckLogic::rawValue(kind) },
        { u"source"_s, *source } };
    // The weak pointer reads as null once the model is destroyed; the map then has no "model" key.
    if (QObject *model = m_cardModels.value(int(kind)))
        shown.insert(u"model"_s, QVariant::fromValue(model));
    return shown;
}

QSizeF ApprovalDeckModel::deckSize() const
{
    // Measuring the displayed flows keeps the deck's size through the fade; the live ones would
    // give 0 × 0 as soon as the last kind went.
    return ApprovalDeckLogic::panelSize(displayedFlows(), m_selection);
}
