// The application's event bus: the notification names and a small main-thread bus that carries
// them between components that hold no references to one another.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

/// Every notification name of the application, each defined once.
namespace EventNames {

using namespace Qt::StringLiterals;

// Sent with the main panel as the object.
inline const QString panelWillShow = u"pravel.panelWillShow"_s;
inline const QString panelDidShow = u"pravel.panelDidShow"_s;
/// An opening's screen read began or was skipped; the object is "read", "off" (screen context is off)
/// or "nothing" (no other application to read).
inline const QString screenReadDecided = u"pravel.screenReadDecided"_s;
inline const QString panelWillHide = u"pravel.panelWillHide"_s;
inline const QString panelDidHide = u"pravel.panelDidHide"_s;
inline const QString panelDismissCancelled = u"pravel.panelDismissCancelled"_s;
/// Object: the new height (a number); user info "animated" (a Boolean, missing counts as true).
inline const QString contentHeightChanged = u"pravel.contentHeightChanged"_s;
inline const QString chatModeActivated = u"pravel.chatModeActivated"_s;
inline const QString chatModeDeactivated = u"pravel.chatModeDeactivated"_s;
inline const QString transparencyChanged = u"pravel.transparencyChanged"_s;
inline const QString screenSharePrivacyChanged = u"pravel.screenSharePrivacyChanged"_s;
inline const QString openSettingsRequested = u"pravel.openSettingsRequested"_s;
/// Object: the section name ("general", "integrations", "ai").
inline const QString settingsSectionRequested = u"pravel.settingsSectionRequested"_s;
/// Object: the card name.
inline const QString settingsCardRequested = u"pravel.settingsCardRequested"_s;
inline const QString screenPickerRequested = u"pravel.screenPickerRequested"_s;
inline const QString showOrganizerInbox = u"pravel.showOrganizerInbox"_s;
inline const QString newConversationRequested = u"pravel.newConversationRequested"_s;
/// Object: the web address (a QUrl).
inline const QString openWatchRequested = u"pravel.openWatchRequested"_s;
inline const QString signOutRequested = u"pravel.signOutRequested"_s;
inline const QString accessRevoked = u"pravel.accessRevoked"_s;
inline const QString screenContextEnableRequested = u"pravel.screenContextEnableRequested"_s;
inline const QString screenCapturePermissionDenied = u"pravel.screenCapturePermissionDenied"_s;
inline const QString calendarDidChange = u"pravel.calendarDidChange"_s;
inline const QString edgeDockSettingsChanged = u"pravel.edgeDockSettingsChanged"_s;
inline const QString webSearchPreferenceChanged = u"pravel.webSearchPreferenceChanged"_s;
inline const QString spotlightPanelMoved = u"pravel.spotlightPanelMoved"_s;
/// Object: the dock kind, "todos" or "schedule".
inline const QString edgeDockRevealRequested = u"pravel.edgeDockRevealRequested"_s;
inline const QString resumePanelRequested = u"pravel.resumePanelRequested"_s;

/// All names, in the order above.
[[nodiscard]] const QStringList &all();

} // namespace EventNames

/// @brief The process's notification centre.
///
/// post() delivers at once to observers on the posting thread and queued to observers on other
/// threads (Qt's automatic connection). A notification without observers is dropped; nothing is
/// kept for observers that connect later.
class EventBus : public QObject
{
    Q_OBJECT

public:
    explicit EventBus(QObject *parent = nullptr);

    /// The application's bus; lives on the thread that first asks for it (the main thread).
    static EventBus &shared();

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});

    // Tolerant payload readers for observers: a missing or mistyped payload gives nothing.

    /// A number object (a height, for example); texts and other types give nothing.
    [[nodiscard]] static std::optional<double> numberObject(const QVariant &object);
    /// A text object (a section, card or dock kind).
    [[nodiscard]] static std::optional<QString> textObject(const QVariant &object);
    /// A QUrl object; a text that looks like an address still gives nothing.
    [[nodiscard]] static std::optional<QUrl> urlObject(const QVariant &object);
    /// The user-info "animated" flag: true unless it holds the Boolean false.
    [[nodiscard]] static bool animatedFlag(const QVariantMap &userInfo);

Q_SIGNALS:
    void posted(const QString &name, const QVariant &object, const QVariantMap &userInfo);
};
