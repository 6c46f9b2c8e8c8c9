/*
 * Turns a snapshot of the learned style into status lines, menu rows and a change list, and passes
 * the user's choices back through the port. The static functions work on the state they are given;
 * the instance methods fetch a fresh one with state() and hand it to them, so no learned data is
 * cached here. What the card itself keeps is the sign-in flag and the two confirmation flags. All
 * properties share the one changed() signal, raised by a write to the setting, by a published
 * store state and by the user's actions.
 */
#include "settings/cards/YourStyleCard.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QLocale>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// A pin with this value switches a dimension off, learned default included. That differs from
// having no pin, which leaves the learned default in force.
const QString noPreferencePin = u"noPreference"_s;

// The list order is the row order. A name added here also needs an entry in dimensionTitle() and,
// unless "prefer" and "avoid" suit it, a branch in offeredValues().
const QStringList &styleMainDimensions()
{
    static const QStringList dimensions { u"vocabulary"_s, u"basics"_s, u"length"_s, u"tone"_s };
    return dimensions;
}

const QStringList &styleFormattingDimensions()
{
    static const QStringList dimensions { u"bullets"_s, u"steps"_s, u"examples"_s, u"codeFirst"_s, u"analogies"_s };
    return dimensions;
}

QString styleCountPhrase(int conversations)
{
    return conversations == 1 ? u"1 conversation"_s : QString::number(conversations) + u" conversations"_s;
}

} // namespace

QString YourStyleCard::dimensionTitle(const QString &dimension)
{
    static const QHash<QString, QString> titles { { u"tone"_s, u"Tone"_s }, { u"length"_s, u"Length"_s },
        { u"vocabulary"_s, u"Wording"_s }, { u"basics"_s, u"Background"_s }, { u"bullets"_s, u"Bullet lists"_s },
        { u"steps"_s, u"Step-by-step"_s }, { u"examples"_s, u"Examples"_s }, { u"codeFirst"_s, u"Code first"_s },
        { u"analogies"_s, u"Analogies"_s }, { u"familiarity"_s, u"Topics"_s } };
    // An unknown name gives an empty title, since value() returns a default-constructed string for
    // a missing key.
    return titles.value(dimension);
}

QString YourStyleCard::valueLabel(const QString &value)
{
    static const QHash<QString, QString> labels { { u"casual"_s, u"Casual"_s }, { u"neutral"_s, u"Neutral"_s },
        { u"formal"_s, u"Professional"_s }, { u"short"_s, u"Short"_s }, { u"medium"_s, u"Medium"_s },
        { u"long"_s, u"Thorough"_s }, { u"plain"_s, u"Plain"_s }, { u"everyday"_s, u"Everyday"_s },
        { u"technical"_s, u"Technical"_s }, { u"explain"_s, u"Explain the basics"_s },
        { u"skip"_s, u"Skip the basics"_s }, { u"prefer"_s, u"Use them"_s }, { u"avoid"_s, u"Avoid"_s },
        { u"fluent"_s, u"Fluent"_s }, { u"new"_s, u"New"_s } };
    return labels.value(value);
}

QStringList YourStyleCard::offeredValues(const QString &dimension)
{
    if (dimension == u"tone")
        return { u"casual"_s, u"neutral"_s, u"formal"_s };
    if (dimension == u"length")
        return { u"short"_s, u"medium"_s, u"long"_s };
    if (dimension == u"vocabulary")
        return { u"plain"_s, u"everyday"_s, u"technical"_s };
    if (dimension == u"basics")
        return { u"explain"_s, u"skip"_s };
    if (dimension == u"familiarity")
        return { u"fluent"_s, u"new"_s };
    // The fallback serves the five formatting dimensions, which have no branch of their own.
    return { u"prefer"_s, u"avoid"_s };
}

// Starts in lower case because the callers put "Learned " in front. Two conversations with the
// basis "statement" give "from what you said (2 conversations)."; any basis other than the two
// tested reads as something asked for.
QString YourStyleCard::supportText(const YourStyleState::Support &support)
{
    const QString count = styleCountPhrase(support.conversations);
    if (support.basis == u"statement")
        return u"from what you said ("_s + count + u")."_s;
    if (support.basis == u"feedback")
        return u"from your reactions in "_s + count + u"."_s;
    return u"from what you asked for in "_s + count + u"."_s;
}

QString YourStyleCard::statusText(bool enabled, bool signedIn, const YourStyleState &state)
{
    if (!enabled)
        return u"Off. Quorvel answers everyone in its default style."_s;
    if (!signedIn)
        return u"Sign in to use."_s;
    const int conversations = state.sampledConversations;
    // Both thresholds must be met: 6 conversations with 12 messages still count as learning,
    // because 12 is below 20.
    if (conversations < readyConversations || state.messages < readyMessages) {
        // Each arg() fills the lowest marker left, so the order of the calls has to match %1 to
        // %4.
        return u"Learning. It starts adapting after %1 conversations (%2 so far) and %3 of your messages (%4 so far). "
               "Choices you make below apply now."_s.arg(readyConversations)
            .arg(conversations)
            .arg(readyMessages)
            .arg(state.messages);
    }
    QString reader;
    // One hosted run is enough for this sentence: a list of "onDevice" and "hosted" must not claim
    // that everything was read on this computer.
    if (state.extractionRunners.contains(u"hosted"_s))
        reader = u"Excerpts of your messages were read by your AI provider to find these preferences."_s;
    else if (state.extractionRunners.isEmpty())
        reader = u"So far only your reactions to answers are used."_s;
    else
        reader = u"Read on this computer by the on-device model."_s;
    return u"Based on your %1 most recent eligible conversations. "_s.arg(conversations) + reader;
}

QString YourStyleCard::rowStatus(const QString &dimension, const YourStyleState &state)
{
    // The pin is looked up first, so a pinned dimension doesn't mention what was learned about it.
    // The learned case below reads support while effectiveValue() reads learnedDefaults, so a
    // row's status and label agree only if the store fills both for a dimension.
    if (const auto pin = state.pins.constFind(dimension); pin != state.pins.cend())
        return *pin == noPreferencePin ? u"Off, set by you."_s : u"Set by you."_s;
    if (const auto support = state.support.constFind(dimension); support != state.support.cend())
        return u"Learned "_s + supportText(*support);
    return u"Not learned yet. Quorvel uses its default."_s;
}

QString YourStyleCard::topicsText(const YourStyleState &state)
{
    if (!state.hasProfile)
        return {};
    QStringList parts;
    if (!state.fluentTopics.isEmpty())
        parts.append(u"Fluent in "_s + state.fluentTopics.join(u", "_s));
    if (!state.newTopics.isEmpty())
        parts.append(u"New to "_s + state.newTopics.join(u", "_s));
    if (parts.isEmpty())
        return {};
    // Fluent in Rust and SQL and new to Go reads "Fluent in Rust, SQL · New to Go", followed by
    // the note on where it came from.
    return parts.join(u" \u00B7 "_s) + u". From what you said about yourself; deleting the conversation removes it."_s;
}

// A missing side means that no value was in force and reads "Default": a length going from none to
// "short" gives "Length: Default → Short".
QString YourStyleCard::changeSummary(const YourStyleState::Change &change)
{
    const auto label = [](const std::optional<QString> &value) {
        return value ? valueLabel(*value) : u"Default"_s;
    };
    return dimensionTitle(change.dimension) + u": "_s + label(change.from) + u" \u2192 "_s + label(change.to);
}

QString YourStyleCard::changeDetail(const YourStyleState::Change &change)
{
    const QString date = QLocale::system().toString(change.at, u"MMM d, yyyy"_s);
    // A change to no value means the learned default was dropped. Testing the basis here also
    // covers its dereference below.
    if (!change.to || !change.basis)
        return date + u" \u00B7 No longer enough support"_s;
    return date + u" \u00B7 Learned "_s + supportText({ change.conversations, *change.basis });
}

std::optional<QString> YourStyleCard::effectiveValue(const QString &dimension, const YourStyleState &state)
{
    // "noPreference" returns none at once instead of falling through, so a learned "casual" does
    // not come back under that pin.
    if (const auto pin = state.pins.constFind(dimension); pin != state.pins.cend())
        return *pin == noPreferencePin ? std::nullopt : std::optional<QString>(*pin);
    if (const auto learned = state.learnedDefaults.constFind(dimension); learned != state.learnedDefaults.cend())
        return *learned;
    return std::nullopt;
}

YourStyleCard::YourStyleCard(Port port, Settings *settings, QObject *parent)
    : QObject(parent)
    , m_port(std::move(port))
    , m_settings(settings)
{
    // this-> is needed because the constructor's parameter hides the settings() method, and that
    // pointer may be null where the method falls back to the shared settings.
    connect(&this->settings(), &Settings::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::intelligenceTasteEnabled.name)
            Q_EMIT changed();
    });
    if (m_port.observe)
        m_port.observe(this, [this] { stateChanged(); });
}

Settings &YourStyleCard::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

YourStyleState YourStyleCard::state() const
{
    return m_port.state ? m_port.state() : YourStyleState();
}

bool YourStyleCard::enabled() const
{
    return settings().value(SettingsKeys::intelligenceTasteEnabled);
}

QString YourStyleCard::statusText() const
{
    return statusText(enabled(), m_signedIn, state());
}

QVariantList YourStyleCard::rows(const QStringList &dimensions) const
{
    // One snapshot serves all rows, so they cannot mix two states of the store.
    const YourStyleState now = state();
    QVariantList rows;
    for (const QString &dimension : dimensions) {
        // Kept as an optional so that the comparisons below work without a special case: an empty
        // optional equals no string, which leaves only "Learn automatically" checked when there is
        // no pin.
        const std::optional<QString> pin = now.pins.contains(dimension) ? std::optional(now.pins.value(dimension))
                                                                         : std::nullopt;
        QVariantList items { QVariantMap {
            { u"title"_s, u"Learn automatically"_s }, { u"checked"_s, !pin }, { u"value"_s, QString() } } };
        for (const QString &value : offeredValues(dimension)) {
            items.append(QVariantMap {
                { u"title"_s, valueLabel(value) }, { u"checked"_s, pin == value }, { u"value"_s, value } });
        }
        items.append(QVariantMap { { u"title"_s, u"No preference"_s }, { u"checked"_s, pin == noPreferencePin },
            { u"value"_s, noPreferencePin } });
        // The label shows the value in force, learned or pinned, while the check marks above
        // follow the pin alone. A learned "short" without a pin shows "Short" with "Learn
        // automatically" checked.
        const std::optional<QString> effective = effectiveValue(dimension, now);
        rows.append(QVariantMap { { u"dimension"_s, dimension }, { u"title"_s, dimensionTitle(dimension) },
            { u"status"_s, rowStatus(dimension, now) },
            { u"label"_s, effective ? valueLabel(*effective) : u"Default"_s }, { u"items"_s, items } });
    }
    return rows;
}

QVariantList YourStyleCard::mainRows() const
{
    return rows(styleMainDimensions());
}

QVariantList YourStyleCard::formattingRows() const
{
    return rows(styleFormattingDimensions());
}

QString YourStyleCard::topicsText() const
{
    return topicsText(state());
}

QVariantList YourStyleCard::recentChanges() const
{
    const YourStyleState now = state();
    QVariantList rows;
    // undoChange() repeats this limit of five and takes the same positions, so the limit and the
    // order must stay alike in both.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, now.changes.size()); ++i) {
        const YourStyleState::Change &change = now.changes.at(i);
        // The explicit QString forces a real string even in a build where + yields a
        // QStringBuilder expression.
        rows.append(QVariantMap { { u"summary"_s, changeSummary(change) }, { u"detail"_s, changeDetail(change) },
            { u"help"_s, QString(u"Keep "_s + dimensionTitle(change.dimension).toLower() + u" as it was before this change"_s) } });
    }
    return rows;
}

QString YourStyleCard::previewText() const
{
    const QString text = state().styleInstructions;
    return text.isEmpty() ? u"Nothing yet. Answers use Quorvel's default style."_s : text;
}

void YourStyleCard::setShowDisableConfirm(bool show)
{
    if (m_showDisableConfirm == show)
        return;
    m_showDisableConfirm = show;
    Q_EMIT changed();
}

void YourStyleCard::setShowResetConfirm(bool show)
{
    if (m_showResetConfirm == show)
        return;
    m_showResetConfirm = show;
    Q_EMIT changed();
}

void YourStyleCard::appear()
{
    // An unset syncAccount counts as signed out. The flag starts out true, so until this has run
    // the card behaves as if someone were signed in.
    const bool signedIn = m_port.syncAccount && m_port.syncAccount();
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    Q_EMIT changed();
}

void YourStyleCard::setEnabledRequested(bool on)
{
    if (on)
        settings().setValue(SettingsKeys::intelligenceTasteEnabled, true);
    else
        setShowDisableConfirm(true);
}

// Disabling also deletes, unlike confirmReset(), which leaves the setting alone. The setting is
// written before deleteAll() runs, so a card read during the deletion already says it is off.
void YourStyleCard::confirmDisable()
{
    setShowDisableConfirm(false);
    settings().setValue(SettingsKeys::intelligenceTasteEnabled, false);
    if (m_port.deleteAll)
        m_port.deleteAll();
    Q_EMIT changed();
}

void YourStyleCard::confirmReset()
{
    setShowResetConfirm(false);
    if (m_port.resetLearned)
        m_port.resetLearned();
    Q_EMIT changed();
}

void YourStyleCard::choose(const QString &dimension, const QString &pin)
{
    // An empty string has to become none here: stored as a pin, it would make rowStatus() say "Set
    // by you." beside an empty label.
    if (m_port.setPin)
        m_port.setPin(dimension, pin.isEmpty() ? std::nullopt : std::optional<QString>(pin));
    Q_EMIT changed();
}

void YourStyleCard::undoChange(int index)
{
    // The index is resolved against the state at the time of the call, so the rows on screen must
    // have been rebuilt since the last change. The port gets the whole change, not its position.
    const YourStyleState now = state();
    if (index < 0 || index >= std::min<qsizetype>(5, now.changes.size()))
        return;
    if (m_port.undo)
        m_port.undo(now.changes.at(index));
    Q_EMIT changed();
}

void YourStyleCard::stateChanged()
{
    Q_EMIT changed();
}
