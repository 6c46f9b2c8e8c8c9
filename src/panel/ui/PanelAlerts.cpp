/*
 * Keeps one slot per alert kind and at most one alert up. Installing or dropping a source, a
 * source's change signal and a dismissal all lead to refresh(), which reads the messages, lets
 * next() choose the kind and emits changed() when the kind or its message differs. The getters
 * answer from what the last refresh stored and do not call the sources.
 */
#include "panel/ui/PanelAlerts.h"

using namespace Qt::StringLiterals;

namespace {

// Both the priority in next() and the list of kinds refresh() reads: a kind left out here would
// never show.
constexpr std::array<PanelAlertKind, panelAlertKindCount> order { PanelAlertKind::documentError,
    PanelAlertKind::conversationSave, PanelAlertKind::insert, PanelAlertKind::dictation };

} // namespace

PanelAlerts::PanelAlerts(QObject *parent)
    : QObject(parent)
{
}

PanelAlerts::~PanelAlerts() = default;

void PanelAlerts::install(PanelAlertKind kind, QObject *sender, Source source, QMetaObject::Connection changed)
{
    // The old connections go first, or the end of the former sender would later remove the new
    // source. The `changed` passed in is not in the slot yet, so it survives this.
    drop(kind);
    Slot slot { std::move(source), changed, {} };
    slot.destroyed = connect(sender, &QObject::destroyed, this, [this, kind] { removeSource(kind); });
    m_slots[size_t(kind)] = std::move(slot);
    refresh();
}

void PanelAlerts::removeSource(PanelAlertKind kind)
{
    if (drop(kind))
        refresh();
}

bool PanelAlerts::drop(PanelAlertKind kind)
{
    auto &slot = m_slots[size_t(kind)];
    if (!slot)
        return false;
    disconnect(slot->changed);
    disconnect(slot->destroyed);
    slot.reset();
    return true;
}

std::optional<QString> PanelAlerts::text(PanelAlertKind kind) const
{
    const auto &slot = m_slots[size_t(kind)];
    if (!slot || !slot->source.text)
        return std::nullopt;
    return slot->source.text();
}

std::optional<PanelAlertKind> PanelAlerts::next(
    std::optional<PanelAlertKind> current, const std::array<bool, panelAlertKindCount> &present)
{
    // The alert up beats the order: with dictation up, a document error that arrives waits until
    // dictation has no message.
    if (current && present[size_t(*current)])
        return current;
    for (const PanelAlertKind kind : order) {
        if (present[size_t(kind)])
            return kind;
    }
    return std::nullopt;
}

void PanelAlerts::refresh()
{
    std::array<std::optional<QString>, panelAlertKindCount> texts;
    std::array<bool, panelAlertKindCount> present {};
    for (const PanelAlertKind kind : order) {
        texts[size_t(kind)] = text(kind);
        // An empty string still counts as a message; only nullopt means there is none.
        present[size_t(kind)] = texts[size_t(kind)].has_value();
    }
    const std::optional<PanelAlertKind> shown = next(m_shown, present);
    // next() returns only kinds marked present, so the text read above has a value here.
    const QString message = shown ? *texts[size_t(*shown)] : QString();
    if (shown == m_shown && message == m_message)
        return;
    // Stored before the signal, so that handlers reading the properties get the new alert.
    m_shown = shown;
    m_message = message;
    Q_EMIT changed();
}

void PanelAlerts::dismiss()
{
    if (!m_shown)
        return;
    const auto &slot = m_slots[size_t(*m_shown)];
    // A source that announces its clearing may already run refresh() inside this call; the one
    // below then finds no difference and emits nothing.
    if (slot && slot->source.clear)
        slot->source.clear();
    // Not every source announces its own change.
    refresh();
}

QString PanelAlerts::kindName() const
{
    if (!m_shown)
        return {};
    switch (*m_shown) {
    case PanelAlertKind::documentError:
        return u"documentError"_s;
    case PanelAlertKind::conversationSave:
        return u"conversationSave"_s;
    case PanelAlertKind::insert:
        return u"insert"_s;
    case PanelAlertKind::dictation:
        return u"dictation"_s;
    }
    return {};
}

QString PanelAlerts::title() const
{
    return m_shown ? title(*m_shown) : QString();
}

QString PanelAlerts::title(PanelAlertKind kind)
{
    switch (kind) {
    case PanelAlertKind::documentError:
        return u"Could not read document"_s;
    case PanelAlertKind::conversationSave:
        return u"Conversation not saved"_s;
    case PanelAlertKind::insert:
        return u"Insert"_s;
    case PanelAlertKind::dictation:
        return u"Dictation"_s;
    }
    return {};
}

QString PanelAlerts::buttonTitle()
{
    return u"OK"_s;
}
