import QtQuick
import Quorvel

// The Notion section of the integrations card: the shared connection section with Notion's controller.
IntegrationConnectionSection {
    objectName: "notionSection"
}
