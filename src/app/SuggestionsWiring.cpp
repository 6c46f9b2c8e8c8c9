/*
 * Prepares the shared call monitor and starts it. Callbacks and signal connections come first and
 * the start comes last, so the monitor has its note check, calendar source and plan handler from
 * its first decision on.
 */
#include "app/SuggestionsWiring.h"

#include "account/AuthManager.h"
#include "app/AppDelegate.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "suggestions/MeetingEndMonitor.h"

#include <QtCore/QPointer>

namespace SuggestionsWiring {

void startCallMonitor(AppDelegate &app)
{
    MeetingEndMonitor &monitor = MeetingEndMonitor::shared();
    // The callback stays in the shared monitor, so it holds a guarded pointer: an offer accepted
    // after the delegate is gone does nothing.
    QPointer<AppDelegate> delegate(&app);
    monitor.onPlanRequested = [delegate](QString prompt, QString displayText) {
        if (delegate)
            delegate->presentPanel(prompt, displayText);
    };
    // A turn later, so the decision reads the state the change left.
    monitor.setNotesValidated([] { return GranolaWorkspace::shared().hasValidatedCredential(); });
    monitor.setCalendarEvents([](QDateTime from, QDateTime to, QTimeZone zone) {
        return GoogleClient::listEvents(std::move(from), std::move(to), std::move(zone));
    });
    QObject::connect(&GranolaWorkspace::shared(), &GranolaWorkspace::changed, &monitor,
        [&monitor] { monitor.updateMonitoringSoon(); });
    QObject::connect(&AuthManager::shared(), &AuthManager::isAuthenticatedChanged, &monitor,
        [&monitor] { monitor.updateMonitoringSoon(); });
    monitor.start();
}

} // namespace SuggestionsWiring
