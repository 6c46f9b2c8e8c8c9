/*
 * Translates between the taste store's typed state and the names the card works with. Reading
 * builds a fresh card state from the store on each call; writing turns names back into dimensions
 * and values before calling the store. The port's functions share one guarded pointer to the
 * store, so once it is gone reads give an empty state and writes do nothing.
 */
#include "app/TasteCardPort.h"

#include "knowledge/taste/IntelligenceTaste.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace TasteCardPort {

namespace {

using namespace IntelligenceTasteLogic;

std::optional<QString> valueText(const std::optional<Value> &value)
{
    return value ? std::optional(valueName(*value)) : std::nullopt;
}

// Also serves as the key for undo, which converts the store's changes again and compares the
// results. The conversion must therefore give the same result for the same change each time.
YourStyleState::Change cardChange(const Change &change)
{
    YourStyleState::Change shown;
    // The stored moment becomes a calendar day in the local time zone; the time of day is dropped.
    shown.at = change.at.toDateTime().toLocalTime().date();
    shown.dimension = dimensionName(change.dimension);
    shown.from = valueText(change.from);
    shown.to = valueText(change.to);
    // Clamping before the narrowing keeps the count sensible: -1 becomes 0 and 3000000000 becomes
    // 2147483647 instead of wrapping.
    shown.conversations = int(std::clamp<qint64>(change.conversations, 0, std::numeric_limits<int>::max()));
    shown.basis = change.basis ? std::optional(evidenceTypeName(*change.basis)) : std::nullopt;
    return shown;
}

YourStyleState cardState(const State &state)
{
    YourStyleState shown;
    shown.sampledConversations = int(state.samples.size());
    for (const Sample &sample : state.samples)
        shown.messages += int(sample.messages.size());
    for (const Extraction &extraction : state.extractions)
        shown.extractionRunners.append(runnerName(extraction.runner));
    QStringList fluent;
    QStringList fresh;
    if (state.profile) {
        shown.hasProfile = true;
        for (auto it = state.profile->defaults.cbegin(); it != state.profile->defaults.cend(); ++it)
            shown.learnedDefaults.insert(dimensionName(it.key()), valueName(it.value()));
        for (auto it = state.profile->support.cbegin(); it != state.profile->support.cend(); ++it) {
            shown.support.insert(dimensionName(it.key()),
                { int(std::clamp<qint64>(it->conversations, 0, std::numeric_limits<int>::max())),
                    evidenceTypeName(it->basis) });
        }
        fluent = state.profile->fluentTopics;
        fresh = state.profile->newTopics;
        shown.fluentTopics = fluent;
        shown.newTopics = fresh;
    }
    // A pin without a value is the explicit choice of no preference. It gets the same word that
    // setPin accepts, so the card can hand back what it was shown.
    for (auto it = state.pins.cbegin(); it != state.pins.cend(); ++it)
        shown.pins.insert(dimensionName(it.key()), it->value ? valueName(*it->value) : u"noPreference"_s);
    for (const Change &change : state.changes)
        shown.changes.append(cardChange(change));
    // Built from the profile and the pins together, so pins count even before a profile exists;
    // the topic lists are then empty. No instructions become an empty string.
    shown.styleInstructions
        = styleInstructions(effectiveDefaults(state.profile, state.pins), fluent, fresh).value_or(QString());
    return shown;
}

} // namespace

YourStyleCard::Port over(IntelligenceTaste &taste)
{
    QPointer<IntelligenceTaste> store(&taste);
    YourStyleCard::Port port;
    port.state = [store] { return store ? cardState(store->state()) : YourStyleState(); };
    // An absent pin is passed on as nullopt, "noPreference" as an explicit pin, and a known value
    // name as that value. An unknown dimension or value name leaves the store untouched.
    port.setPin = [store](const QString &dimension, const std::optional<QString> &pin) {
        const std::optional<Dimension> which = dimensionFromName(dimension);
        if (!store || !which)
            return;
        // Must be a copy: the comparison below needs the pins as they were before the store
        // changed them.
        const QMap<Dimension, Pin> before = store->state().pins;
        if (!pin) {
            store->setPin(*which, std::nullopt);
        } else if (*pin == u"noPreference"_s) {
            store->setPin(*which, Pin::noPreference());
        } else if (const std::optional<Value> value = valueFromName(*pin)) {
            store->setPin(*which, Pin::of(*value));
        } else {
            return;
        }
        // The store saves what changed; a choice that changed nothing is saved as well, once the
        // file has been read (a save before it would write over what it holds).
        if (store->state().pins == before && store->isLoaded())
            store->save();
    };
    port.undo = [store](const YourStyleState::Change &shown) {
        if (!store)
            return;
        // The card holds no reference to a stored change, so the first one that looks the same in
        // card form is reverted. Returning at once avoids walking on through a list the revert may
        // have altered.
        for (const Change &change : store->state().changes) {
            if (cardChange(change) == shown) {
                store->revertChange(change);
                return;
            }
        }
    };
    port.resetLearned = [store] {
        if (store)
            store->resetLearned();
    };
    port.deleteAll = [store] {
        if (store)
            store->deleteAll();
    };
    port.syncAccount = [store] { return store && store->ensureOwner(); };
    // The connection is bound to `context`, so it ends when either that object or the store is
    // destroyed.
    port.observe = [store](QObject *context, std::function<void()> changed) {
        if (store)
            QObject::connect(store, &IntelligenceTaste::stateChanged, context, std::move(changed));
    };
    return port;
}

} // namespace TasteCardPort
