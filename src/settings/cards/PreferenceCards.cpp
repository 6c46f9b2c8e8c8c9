/*
 * Backs the preference cards: reads settings for display, checks and stores what the controls
 * send, and posts on the event bus where a feature has to react. Getters read the store afresh
 * instead of caching, and setters don't emit changed() themselves; that signal comes back from the
 * store through the connections made in the constructor. The two sliders share one helper that
 * clamps what is shown and one that snaps what is stored. Connected services and updates are
 * reached through optional callbacks in m_services, each tested before it is called.
 */
#include "settings/cards/PreferenceCards.h"

#include "settings/cards/WebSearchCardLogic.h"

#include "base/EventBus.h"
#include "docks/EdgeDockAccent.h"
#include "integrations/ConnectionRecords.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/screens/SearchBarSize.h"

#include <QVariantMap>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A hand-edited value is drawn within the slider's range; one that is not a number takes the default.
double clampedPreference(double value, double fallback, double minimum, double maximum)
{
    // Tested before the clamp, because a NaN would pass through std::clamp unchanged. Infinity
    // takes the default too, not the nearer end of the range.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, minimum, maximum);
}

double snappedPreference(double value, double minimum, double maximum, double step)
{
    // Counted in whole steps, so every stored value is the nearest double to a grid point.
    const double perUnit = 1 / step;
    // The limits are rounded to whole steps as well, so the result stays on the grid at both ends:
    // 6 to 20 steps for opacity, 4 to 32 for memory.
    const double steps = std::clamp(std::round(value * perUnit), std::round(minimum * perUnit), std::round(maximum * perUnit));
    return steps / perUnit;
}

// The picker's rows come from the docks' own accent table.
QList<std::pair<QString, QString>> dockAccentTable()
{
    QList<std::pair<QString, QString>> table;
    for (const EdgeDockAccent accent : EdgeDockAccent::allCases())
        table.append({ accent.rawValue(), accent.label() });
    return table;
}

} // namespace

QList<std::pair<QString, QString>> PreferenceCards::accents()
{
    return dockAccentTable();
}

QString PreferenceCards::accentColor(const QString &raw)
{
    // A name that is no accent gets amber's colour, so callers have a colour to draw in either
    // case.
    return EdgeDockAccent::fromRawValue(raw).value_or(EdgeDockAccent::amber).color().name();
}

PreferenceCards::PreferenceCards(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The services were moved into m_services, so the store is reached through settings() and not
    // through the parameter. Passing this as the context ends the connection when the object is
    // destroyed.
    connect(&settings(), &Settings::valueChanged, this, [this](const QString &name) {
        // A property that shows another setting needs that setting's name here; without it the
        // card keeps the old value on screen after a change.
        static const QStringList watched { SettingsKeys::screenContextEnabled.name,
            SettingsKeys::screenshotVisionEnabled.name, SettingsKeys::intentDetectionEnabled.name,
            SettingsKeys::searchBarSize.name, SettingsKeys::windowOpacity.name,
            SettingsKeys::edgeDockScheduleEnabled.name, SettingsKeys::edgeDockTodosEnabled.name,
            SettingsKeys::edgeDockAccent.name, SettingsKeys::memoryLimitMB.name, SettingsKeys::webSearchAlwaysOn.name };
        if (watched.contains(name))
            Q_EMIT changed();
    });
    // Custom instructions are kept in ConnectionRecords and not read from Settings, so they need a
    // connection and a signal of their own.
    connect(&ConnectionRecords::of(settings()), &ConnectionRecords::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::customInstructions.name)
            Q_EMIT instructionsChanged();
    });
}

Settings &PreferenceCards::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::shared();
}

EventBus &PreferenceCards::bus() const
{
    return m_services.bus ? *m_services.bus : EventBus::shared();
}

bool PreferenceCards::webSearchAlwaysOn() const
{
    return settings().value(SettingsKeys::webSearchAlwaysOn);
}

void PreferenceCards::setWebSearchAlwaysOn(bool on)
{
    if (on == webSearchAlwaysOn())
        return;
    // Stored before the event is posted, so a listener that reads the setting back finds the new
    // value. The other setters that post keep the same order.
    settings().setValue(SettingsKeys::webSearchAlwaysOn, on);
    bus().post(EventNames::webSearchPreferenceChanged);
}

QString PreferenceCards::browsingModelsText()
{
    return WebSearchCardLogic::browsingModelsSentence(AIModel::allCases());
}

QString PreferenceCards::browsingModelsBadge()
{
    return WebSearchCardLogic::badgeText(AIModel::allCases());
}

QString PreferenceCards::customInstructions() const
{
    return ConnectionRecords::of(settings()).text(SettingsKeys::customInstructions.name).value_or(QString());
}

void PreferenceCards::setCustomInstructions(const QString &text)
{
    if (text == customInstructions())
        return;
    // Empty text is handed over as no value instead of an empty string. customInstructions() reads
    // a missing record as empty, so clearing the field twice is stopped by the comparison above.
    ConnectionRecords::of(settings()).setText(
        { { SettingsKeys::customInstructions.name, text.isEmpty() ? std::nullopt : std::optional(text) } });
}

bool PreferenceCards::screenContextEnabled() const
{
    return settings().value(SettingsKeys::screenContextEnabled);
}

void PreferenceCards::setScreenContextEnabled(bool on)
{
    if (on == screenContextEnabled())
        return;
    settings().setValue(SettingsKeys::screenContextEnabled, on);
    // Only switching on asks for screen context. Switching off leaves the screenshot and intent
    // settings as they are, so they come back unchanged when reading is enabled again.
    if (on)
        bus().post(EventNames::screenContextEnableRequested);
}

bool PreferenceCards::screenshotVisionEnabled() const
{
    return settings().value(SettingsKeys::screenshotVisionEnabled);
}

void PreferenceCards::setScreenshotVisionEnabled(bool on)
{
    // The row is disabled while reading is off.
    if (on == screenshotVisionEnabled() || !screenContextEnabled())
        return;
    settings().setValue(SettingsKeys::screenshotVisionEnabled, on);
    // Asks with the same event as the main switch, since this option depends on screen context as
    // well.
    if (on)
        bus().post(EventNames::screenContextEnableRequested);
}

bool PreferenceCards::intentDetectionEnabled() const
{
    return settings().value(SettingsKeys::intentDetectionEnabled);
}

void PreferenceCards::setIntentDetectionEnabled(bool on)
{
    // Like the screenshot option, this can't be changed in either direction while screen context
    // is off.
    if (on == intentDetectionEnabled() || !screenContextEnabled())
        return;
    settings().setValue(SettingsKeys::intentDetectionEnabled, on);
}

QString PreferenceCards::searchBarWidthText() const
{
    return QString::number(qRound(SearchBarSizes::barWidth(SearchBarSizes::current(settings())))) + u" px"_s;
}

double PreferenceCards::windowOpacity() const
{
    return clampedPreference(settings().value(SettingsKeys::windowOpacity), SettingsKeys::windowOpacity.defaultValue,
        opacityMinimum, opacityMaximum);
}

void PreferenceCards::setWindowOpacity(double opacity)
{
    if (!std::isfinite(opacity))
        return;
    const double value = snappedPreference(opacity, opacityMinimum, opacityMaximum, opacityStep);
    // Compares with the raw stored value, not with windowOpacity(), which clamps. A hand-edited
    // 1.7 reads as 1.0 there, so dragging to 1.0 would look like no change and leave 1.7 in the
    // store.
    const std::optional<double> stored
        = Settings::convert<double>(settings().storedValue(SettingsKeys::windowOpacity.name));
    // Exact comparison of doubles works because snapping gives the same double for the same grid
    // point. A missing value counts as the default, so choosing the default then writes nothing.
    if (stored.value_or(SettingsKeys::windowOpacity.defaultValue) == value)
        return;
    settings().setValue(SettingsKeys::windowOpacity, value);
    bus().post(EventNames::transparencyChanged);
}

// A hand-edited 0.556 reads as "55%", not "56%".
QString PreferenceCards::windowOpacityText() const
{
    // Truncated toward zero; the small allowance keeps 0.55 from reading as 54 %.
    return QString::number(int(std::trunc(windowOpacity() * 100 + 1e-6))) + u"%"_s;
}

bool PreferenceCards::scheduleDockEnabled() const
{
    return settings().value(SettingsKeys::edgeDockScheduleEnabled);
}

void PreferenceCards::setScheduleDockEnabled(bool on)
{
    if (on == scheduleDockEnabled())
        return;
    settings().setValue(SettingsKeys::edgeDockScheduleEnabled, on);
    postDockChange();
}

bool PreferenceCards::todosDockEnabled() const
{
    return settings().value(SettingsKeys::edgeDockTodosEnabled);
}

void PreferenceCards::setTodosDockEnabled(bool on)
{
    if (on == todosDockEnabled())
        return;
    settings().setValue(SettingsKeys::edgeDockTodosEnabled, on);
    postDockChange();
}

// Shared by both dock switches and the accent picker; one event covers them, so listeners have to
// read the settings again to learn what changed.
void PreferenceCards::postDockChange()
{
    bus().post(EventNames::edgeDockSettingsChanged);
}

QStringList PreferenceCards::trackedWorkServices() const
{
    // Linear comes before GitHub whatever the order of connecting, which fixes the order of names
    // in the description. Each callback is tested first because calling an empty std::function
    // throws.
    QStringList names;
    if (m_services.linearOrganizationName && m_services.linearOrganizationName())
        names.append(u"Linear"_s);
    // GitHub counts as connected when its token isn't empty, whereas for Linear the presence of a
    // name is enough.
    if (m_services.githubToken && !m_services.githubToken().isEmpty())
        names.append(u"GitHub"_s);
    return names;
}

QString PreferenceCards::trackedWorkDescription(const QStringList &connected)
{
    if (connected.isEmpty()) {
        return u"Connect Linear or GitHub and two more sections appear under your notes: the issues assigned to you, "
               "and one repository's open issues or the pull requests you're on. A row opens in place rather than "
               "sending you to a browser tab."_s;
    }
    // Picks singular or plural for the whole sentence: one name gives "Linear is connected, so the
    // card carries that section", two give "Linear and GitHub are connected, so the card carries
    // those sections". Joining with "and" suits the two names that trackedWorkServices() can
    // return.
    const bool one = connected.size() == 1;
    return connected.join(u" and "_s) + (one ? u" is"_s : u" are"_s) + u" connected, so the card carries "_s
        + (one ? u"that section"_s : u"those sections"_s)
        + u" under your notes. Which repository \u2014 and whose issues \u2014 is chosen on the section's own heading, and kept."_s;
}

QString PreferenceCards::trackedWorkDescription() const
{
    return trackedWorkDescription(trackedWorkServices());
}

QString PreferenceCards::trackedWorkButtonTitle() const
{
    return trackedWorkServices().isEmpty() ? u"Connect\u2026"_s : u"Manage\u2026"_s;
}

void PreferenceCards::openTrackedWork()
{
    if (m_services.openIntegrations)
        m_services.openIntegrations();
}

QVariantList PreferenceCards::dockAccents() const
{
    // Read once before the loop, so the rows are all compared with the same stored name.
    const QString stored = settings().value(SettingsKeys::edgeDockAccent);
    QVariantList rows;
    for (const auto &[raw, label] : dockAccentTable()) {
        rows.append(QVariantMap { { u"raw"_s, raw }, { u"label"_s, label }, { u"color"_s, accentColor(raw) },
            { u"selected"_s, stored == raw } });
    }
    return rows;
}

QString PreferenceCards::dockAccentLabel() const
{
    return EdgeDockAccent::current(settings()).label();
}

void PreferenceCards::setDockAccent(const QString &raw)
{
    // An unknown name leaves the stored accent alone and posts nothing.
    if (!EdgeDockAccent::fromRawValue(raw))
        return;
    settings().setValue(SettingsKeys::edgeDockAccent, raw);
    postDockChange();
}

double PreferenceCards::memoryLimitMB() const
{
    return clampedPreference(settings().value(SettingsKeys::memoryLimitMB), SettingsKeys::memoryLimitMB.defaultValue,
        memoryMinimum, memoryMaximum);
}

void PreferenceCards::setMemoryLimitMB(double megabytes)
{
    if (!std::isfinite(megabytes))
        return;
    // Rounding comes before the limit: 600 is 37.5 steps, rounded to 38, then held at 32, which
    // gives 512.
    const double value = snappedPreference(megabytes, memoryMinimum, memoryMaximum, memoryStep);
    const std::optional<double> stored
        = Settings::convert<double>(settings().storedValue(SettingsKeys::memoryLimitMB.name));
    // As with opacity, the raw stored value is compared, so a hand-edited number outside the range
    // or off the grid is replaced once the slider is set. No event is posted here; the card itself
    // follows through changed().
    if (stored.value_or(SettingsKeys::memoryLimitMB.defaultValue) == value)
        return;
    settings().setValue(SettingsKeys::memoryLimitMB, value);
}

QString PreferenceCards::memoryLimitText() const
{
    // Cuts off any fraction, so a hand-edited 100.9 reads "100 MB".
    return QString::number(qint64(std::trunc(memoryLimitMB()))) + u" MB"_s;
}

SettingsUpdateState PreferenceCards::updateState() const
{
    // Without the callback the state is idle with canCheck false, which leaves the update button
    // disabled.
    return m_services.updateState ? m_services.updateState() : SettingsUpdateState();
}

QString PreferenceCards::updateStatusText(const SettingsUpdateState &state)
{
    // Has no default branch, so a compiler that checks switches over enums can point out a kind
    // added later. The empty return at the end serves values outside the enum.
    switch (state.kind) {
    case SettingsUpdateState::Kind::idle:
        // The missing feed is looked at only while idle; the other kinds show their own sentence
        // whatever hasFeed says.
        if (!state.hasFeed)
            return u"This build has no update feed, so Quorvel can't check for new versions."_s;
        return u"Quorvel checks its update feed and tells you when a new version is out. You can also check manually."_s;
    case SettingsUpdateState::Kind::checking:
        return u"Checking for updates\u2026"_s;
    case SettingsUpdateState::Kind::available:
        return u"Quorvel "_s + state.version + u" is available."_s;
    case SettingsUpdateState::Kind::readyToInstall:
        return u"Quorvel "_s + state.version
            + u" is downloaded and ready. Installing takes a few seconds and relaunches the app."_s;
    }
    return {};
}

QString PreferenceCards::updateStatusText() const
{
    return updateStatusText(updateState());
}

bool PreferenceCards::updateStatusProminent() const
{
    return showsUpdateBadge();
}

QString PreferenceCards::updateButtonTitle() const
{
    switch (updateState().kind) {
    case SettingsUpdateState::Kind::available:
        return u"View Update"_s;
    case SettingsUpdateState::Kind::readyToInstall:
        return u"Install & Relaunch"_s;
    case SettingsUpdateState::Kind::idle:
    case SettingsUpdateState::Kind::checking:
        break;
    }
    return u"Check for Updates"_s;
}

bool PreferenceCards::updateButtonPrimary() const
{
    return showsUpdateBadge();
}

bool PreferenceCards::updateButtonEnabled() const
{
    // An update that is available or downloaded keeps the button enabled even when canCheck is
    // false, because the button then leads to that update.
    return showsUpdateBadge() || updateState().canCheck;
}

// The one test for an update waiting on the user; the badge, the prominent text and the primary
// button all follow it, so they change together.
bool PreferenceCards::showsUpdateBadge() const
{
    const SettingsUpdateState::Kind kind = updateState().kind;
    return kind == SettingsUpdateState::Kind::available || kind == SettingsUpdateState::Kind::readyToInstall;
}

void PreferenceCards::checkForUpdates()
{
    // The enabled state is tested again because this can be invoked without going through the
    // button. The same callback serves each button title, so what happens next is up to the
    // updater.
    if (m_services.checkForUpdates && updateButtonEnabled())
        m_services.checkForUpdates();
}

// The updater's state isn't watched from here, so its owner has to call this after each change;
// otherwise the update texts and the badge stay as last read.
void PreferenceCards::notifyUpdatesChanged()
{
    Q_EMIT updatesChanged();
}

