import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The repository picker of the "/pr" card: a filter field, the account's repositories as the host
// ranked them (or loading, an error, or why the list is empty), the host's notice, and Cancel.
Item {
    id: root

    property var sheet
    readonly property var picker: sheet ? sheet.picker : ({})

    // The applied filter comes back into the field (and goes to the host once more) after the picker is built.
    Component.onCompleted: {
        const applied = picker.query || ""
        Qt.callLater(function() { filter.text = applied })
        filter.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        spacing: 10

        ApprovalFieldSurface {
            Layout.fillWidth: true
            implicitHeight: 30
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 7
                Symbol { name: "magnifyingglass"; size: 11; color: Qt.rgba(1, 1, 1, 0.34) }
                Basic.TextField {
                    id: filter
                    objectName: "prRepoFilter"
                    Layout.fillWidth: true
                    background: null
                    placeholderText: "Filter repositories"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12.5)
                    color: Qt.rgba(1, 1, 1, 0.92)
                    onTextChanged: if (root.sheet) root.sheet.repoQuery(text)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                objectName: "prRepoLoading"
                visible: root.picker.loading || false
                anchors.centerIn: parent
                spacing: 8
                ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
                Text { text: "Reading your repositories…"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(12); color: Qt.rgba(1, 1, 1, 0.56) }
            }
            Text {
                objectName: "prRepoError"
                visible: !root.picker.loading && (root.picker.hasError || false)
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.picker.error || ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Qt.rgba(1, 0.27, 0.23, 0.84)
            }
            Text {
                objectName: "prRepoEmpty"
                visible: !root.picker.loading && !root.picker.hasError && (root.picker.rows || []).length === 0
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.picker.empty || ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Qt.rgba(1, 1, 1, 0.56)
            }
            ListView {
                objectName: "prRepoList"
                visible: !root.picker.loading && !root.picker.hasError && count > 0
                anchors.fill: parent
                clip: true
                spacing: 2
                topMargin: 2
                bottomMargin: 2
                model: root.picker.rows || []
                delegate: PlainClickableButton {
                    id: rowButton
                    required property var modelData
                    width: ListView.view.width
                    implicitHeight: 38
                    enabled: !root.picker.busy
                    opacity: root.picker.busy && !modelData.isCloning ? 0.5 : 1
                    onClicked: root.sheet.repoPick(modelData.slug)
                    background: Rectangle {
                        radius: 7
                        color: rowButton.hovered && !root.picker.busy ? Qt.rgba(1, 1, 1, 0.085) : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 9
                        Item {
                            implicitWidth: 13
                            implicitHeight: 13
                            Layout.leftMargin: 9
                            Symbol { anchors.centerIn: parent; name: rowButton.modelData.isPrivate ? "lock" : "book.closed"; size: 10; color: Qt.rgba(1, 1, 1, 0.34) }
                        }
                        ColumnLayout {
                            spacing: 1
                            Layout.fillWidth: true
                            Text { text: rowButton.modelData.name; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(12.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.92); elide: Text.ElideRight; Layout.fillWidth: true }
                            Text { text: rowButton.modelData.slug; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); color: Qt.rgba(1, 1, 1, 0.34); elide: Text.ElideMiddle; Layout.fillWidth: true }
                        }
                        ActivityParticleOrbit {
                            visible: rowButton.modelData.isCloning
                            implicitWidth: 16
                            implicitHeight: 16
                            Layout.rightMargin: 9
                        }
                        Rectangle {
                            visible: !rowButton.modelData.isCloning && !rowButton.modelData.hasCheckout
                            implicitWidth: cloneText.implicitWidth + 12
                            implicitHeight: 17
                            radius: 4
                            color: Qt.rgba(1, 1, 1, 0.065)
                            Layout.rightMargin: 9
                            Text { id: cloneText; anchors.centerIn: parent; text: "Clone"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.34) }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "prRepoNotice"
            visible: (root.picker.notice || "").length > 0
            Layout.fillWidth: true
            text: root.picker.notice || ""
            maximumLineCount: 2
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Qt.rgba(1, 1, 1, 0.56)
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            ApprovalButton {
                objectName: "prRepoCancel"
                text: "Cancel"
                role: "secondary"
                onClicked: root.sheet.repoCancel()
            }
        }
    }

    // Only while shown: a hidden screen's Escape would make every other Escape ambiguous.
    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: root.sheet.repoCancel()
    }
}
