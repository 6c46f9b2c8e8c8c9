/*
 * Remembers a request as well as signalling it; several requests made before a take count as one.
 */
#include "organizer/OrganizerInboxRequests.h"

OrganizerInboxRequests &OrganizerInboxRequests::shared()
{
    static OrganizerInboxRequests *requests = new OrganizerInboxRequests;
    return *requests;
}

void OrganizerInboxRequests::request()
{
    // Set before the signal, so a connected slot can already take it.
    m_pending = true;
    Q_EMIT requested();
}

bool OrganizerInboxRequests::takePending()
{
    return std::exchange(m_pending, false);
}
