#include "base/EventBus.h"

namespace EventNames {

const QStringList &all()
{
    static const QStringList names{
        panelWillShow,
        panelDidShow,
        panelWillHide,
        panelDidHide,
        panelDismissCancelled,
        contentHeightChanged,
        chatModeActivated,
        chatModeDeactivated,
        transparencyChanged,
        screenSharePrivacyChanged,
        openSettingsRequested,
        settingsSectionRequested,
        settingsCardRequested,
        screenPickerRequested,
        showOrganizerInbox,
        newConversationRequested,
        openWatchRequested,
        signOutRequested,
        accessRevoked,
        screenContextEnableRequested,
        screenCapturePermissionDenied,
        calendarDidChange,
        edgeDockSettingsChanged,
        webSearchPreferenceChanged,
        spotlightPanelMoved,
        edgeDockRevealRequested,
        resumePanelRequested,
    };
    return names;
}

} // namespace EventNames

EventBus::EventBus(QObject *parent)
    : QObject(parent)
{
}

EventBus &EventBus::shared()
{
    static EventBus bus;
    return bus;
}

void EventBus::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    Q_EMIT posted(name, object, userInfo);
}

std::optional<double> EventBus::numberObject(const QVariant &object)
{
    switch (object.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double value = object.toDouble();
        if (value != value)
            return std::nullopt;
        return value;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> EventBus::textObject(const QVariant &object)
{
    if (object.typeId() == QMetaType::QString)
        return object.toString();
    return std::nullopt;
}

std::optional<QUrl> EventBus::urlObject(const QVariant &object)
{
    if (object.typeId() == QMetaType::QUrl)
        return object.toUrl();
    return std::nullopt;
}

bool EventBus::animatedFlag(const QVariantMap &userInfo)
{
    const QVariant animated = userInfo.value(QStringLiteral("animated"));
    return animated.typeId() == QMetaType::Bool ? animated.toBool() : true;
}
