import QtQuick
import Quorvel

// The Slack section of the integrations card: the shared connection section with Slack's controller.
IntegrationConnectionSection {
    objectName: "slackSection"
}
