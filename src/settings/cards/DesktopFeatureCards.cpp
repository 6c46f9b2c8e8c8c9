/*
 * Presents the dictation, bubble and clipboard switches as properties over Settings and
 * ClipboardHistory. It caches no values: getters read the two stores on every call, and setters
 * write through to them. The setters do not emit changed() themselves; it is raised by the signals
 * connected in the constructor, so a change made elsewhere reaches the view the same way.
 */
#include "settings/cards/DesktopFeatureCards.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "settings/ShortcutDisplay.h"
#include "settings/SettingsHotkeys.h"

using namespace Qt::StringLiterals;

QString DesktopFeatureCards::countText(int count)
{
    if (count <= 0)
        return u"Nothing saved yet."_s;
    return QString::number(count) + (count == 1 ? u" saved entry."_s : u" saved entries."_s);
}

DesktopFeatureCards::DesktopFeatureCards(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Passes on only the settings these cards show. The shortcut prefix is included because
    // clipboardHelp names the clipboard command's current letter; a new property backed by a
    // setting needs its name added here, or the view will not refresh.
    connect(&settings(), &Settings::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::dictationAskModeEnabled.name || name == SettingsKeys::dictationSmartCleanup.name
            || name == SettingsKeys::quorvelBubbleEnabled.name || name == SettingsKeys::clipboardHistoryEnabled.name
            || name.startsWith(u"commandShortcut_"_s))
            Q_EMIT changed();
    });
    // Keeps the count text and the clear button's state in step with the history.
    connect(&clipboard(), &ClipboardHistory::entriesChanged, this, &DesktopFeatureCards::changed);
}

Settings &DesktopFeatureCards::settings() const
{
    // An injected store is used by pointer and not owned, so it must outlive this object.
    return m_services.settings ? *m_services.settings : Settings::shared();
}

ClipboardHistory &DesktopFeatureCards::clipboard() const
{
    return m_services.clipboard ? *m_services.clipboard : ClipboardHistory::shared();
}

bool DesktopFeatureCards::dictationAskMode() const
{
    return settings().value(SettingsKeys::dictationAskModeEnabled);
}

void DesktopFeatureCards::setDictationAskMode(bool on)
{
    settings().setValue(SettingsKeys::dictationAskModeEnabled, on);
}

bool DesktopFeatureCards::dictationSmartCleanup() const
{
    return settings().value(SettingsKeys::dictationSmartCleanup);
}

void DesktopFeatureCards::setDictationSmartCleanup(bool on)
{
    settings().setValue(SettingsKeys::dictationSmartCleanup, on);
}

QString DesktopFeatureCards::dictationKeyHelp() const
{
    // Depends on the ask mode switch, so the wording changes with it through the shared changed()
    // signal.
    return dictationAskMode() ? u"Hold this key from any app; release it to ask."_s
                              : u"Hold this key while the Quorvel panel is open to fill the search field."_s;
}

bool DesktopFeatureCards::bubbleEnabled() const
{
    return settings().value(SettingsKeys::quorvelBubbleEnabled);
}

void DesktopFeatureCards::setBubbleEnabled(bool on)
{
    settings().setValue(SettingsKeys::quorvelBubbleEnabled, on);
    // The callback is optional, and calling an empty std::function would throw.
    if (!on && m_services.hideBubble)
        m_services.hideBubble();
}

bool DesktopFeatureCards::clipboardEnabled() const
{
    return settings().value(SettingsKeys::clipboardHistoryEnabled);
}

void DesktopFeatureCards::setClipboardEnabled(bool on)
{
    settings().setValue(SettingsKeys::clipboardHistoryEnabled, on);
    // Storing the switch is one step and telling the history another, so both calls are needed for
    // the choice to be kept and take effect now.
    clipboard().setEnabled(on);
}

QString DesktopFeatureCards::clipboardHelp() const
{
    // "v" stands in when no clipboard shortcut is stored. The letter goes through
    // commandLetterText, so the help shows Shift whenever the text field keeps the plain Ctrl
    // chord.
    const QString letter = SettingsHotkeys::loadCommandShortcuts(settings()).value(u"clipboard"_s, u"v"_s);
    // The chord the panel answers to: a letter the text field keeps for itself takes Shift too.
    return u"Remembers the last "_s + QString::number(ClipboardHistoryLogic::maximumEntries)
        + u" pieces of text you copy, encrypted on this computer. Password-manager copies and anything that looks "
          "like a key or token are never saved. Open it with /clipboard or "_s
        + ShortcutDisplay::commandLetterText(letter.left(1)) + u"."_s;
}

QString DesktopFeatureCards::clipboardCountText() const
{
    return countText(clipboard().count());
}

bool DesktopFeatureCards::canClearClipboard() const
{
    return clipboard().count() > 0;
}

void DesktopFeatureCards::clearClipboardHistory()
{
    clipboard().setEntries({});
    // Scheduled after the list is emptied, so that the empty history is what gets saved.
    clipboard().scheduleSave();
}
