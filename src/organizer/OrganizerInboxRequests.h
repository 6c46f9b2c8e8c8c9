// Requests to bring the review inbox up in front of the user, kept until a workspace card takes
// them (the card may not exist yet when a tool asks).
#pragma once

#include <QtCore/QObject>

/// @brief The pending inbox request. Main thread.
class OrganizerInboxRequests : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static OrganizerInboxRequests &shared();

    void request();
    /// True once per request.
    bool takePending();

Q_SIGNALS:
    void requested();

private:
    bool m_pending = false;
};
