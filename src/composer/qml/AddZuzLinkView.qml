import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// "Add Zuz Link": confirms a captured browser page as a new Zuz Link. The sheet model proposes the
// name and destination, words the hint and saves; Return saves, Escape cancels.
Item {
    id: root

    property AddZuzLinkSheet sheet

    implicitWidth: 420
    implicitHeight: 300

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.05) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    Shortcut { sequences: ["Return", "Enter"]; enabled: root.sheet && root.sheet.canSave; onActivated: root.sheet.save() }
    Shortcut { sequence: "Escape"; onActivated: if (root.sheet) root.sheet.cancel() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            spacing: 9
            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.10)
                Symbol {
                    anchors.centerIn: parent
                    name: "bolt.fill"
                    size: 12
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
            }
            ColumnLayout {
                spacing: 1
                Text {
                    text: qsTr("Add Zuz Link")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(14)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                Text {
                    text: qsTr("Save this page as a /shortcut")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    color: Qt.rgba(1, 1, 1, 0.36)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: qsTr("NAME")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.4
                color: Qt.rgba(1, 1, 1, 0.36)
            }
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Name (e.g. GitHub)")
                text: root.sheet ? root.sheet.name : ""
                onTextEdited: root.sheet.name = text
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                color: Qt.rgba(1, 1, 1, 0.92)
                background: null
                Component.onCompleted: forceActiveFocus()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                text: qsTr("DESTINATION")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.4
                color: Qt.rgba(1, 1, 1, 0.36)
            }
            TextField {
                objectName: "destinationField"
                Layout.fillWidth: true
                placeholderText: "https://…"
                text: root.sheet ? root.sheet.urlString : ""
                onTextEdited: root.sheet.urlString = text
                font.family: Theme.monoFontFamily
                font.pointSize: Theme.textSize(12.5)
                color: Qt.rgba(1, 1, 1, 0.92)
                background: null
            }
        }

        Text {
            objectName: "hint"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.sheet ? root.sheet.hint : ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: root.sheet && root.sheet.hintIsError ? Qt.rgba(1, 0.23, 0.19, 0.9) : Qt.rgba(1, 1, 1, 0.36)
            // Readable over the accessibility bus, as the refusal of a name is shown here only.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            GlassSecondaryButton {
                text: qsTr("Cancel")
                onClicked: root.sheet.cancel()
            }
            Item { Layout.fillWidth: true }
            GlassSecondaryButton {
                objectName: "saveButton"
                text: qsTr("Save Zuz Link")
                enabled: root.sheet && root.sheet.canSave
                onClicked: root.sheet.save()
            }
        }
    }
}
