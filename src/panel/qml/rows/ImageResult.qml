import QtQuick
import QtQuick.Dialogs
import Quorvel

// A generated picture, full width with rounded corners, and its Copy and Save buttons. Saving
// writes the received bytes through a save dialog; a failed write shows its reason.
Column {
    id: root

    property QtObject viewModel
    property string turnId
    /// The reason the last save failed; "" when it did not.
    property string saveError

    spacing: 8

    Item {
        width: root.width
        height: picture.implicitWidth > 0 ? root.width * picture.implicitHeight / picture.implicitWidth : 0
        Image {
            id: picture
            objectName: "generatedImage"
            anchors.fill: parent
            source: AnswerRows.imageSource(root.viewModel, root.turnId)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "transparent"
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
    }

    Row {
        spacing: 8
        Repeater {
            model: [
                { key: "copy", symbol: "doc.on.doc", title: "Copy", tip: "Copy image to clipboard" },
                { key: "save", symbol: "square.and.arrow.down", title: "Save", tip: "Save image to disk" }
            ]
            delegate: AnswerPressableButton {
                id: button
                required property var modelData
                objectName: "imageButton_" + modelData.key
                pressedScale: 0.96
                tooltip: modelData.tip
                leftPadding: 8
                rightPadding: 8
                topPadding: 4
                bottomPadding: 4
                Accessible.name: modelData.title
                onClicked: {
                    if (modelData.key === "copy") {
                        AnswerRows.copyImage(root.viewModel, root.turnId)
                    } else {
                        AnswerRows.beginImageSave()
                        saveDialog.open()
                    }
                }
                background: Rectangle { radius: 6; color: Qt.rgba(1, 1, 1, 0.06) }
                contentItem: Row {
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: button.modelData.symbol
                        size: 10
                        color: Qt.rgba(1, 1, 1, 0.44)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: button.modelData.title
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.44)
                    }
                }
            }
        }
    }

    // The alert of a failed save: what went wrong, and OK to close it.
    Rectangle {
        objectName: "imageSaveAlert"
        visible: root.saveError.length > 0
        width: root.width
        height: visible ? alertColumn.implicitHeight + 24 : 0
        radius: 12
        color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 0.96)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.12)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Couldn't save the image"
        Column {
            id: alertColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Text {
                text: "Couldn't save the image"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.9)
            }
            Text {
                objectName: "imageSaveError"
                width: parent.width
                text: root.saveError
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            GlassSecondaryButton {
                objectName: "imageSaveAlertOK"
                text: "OK"
                onClicked: root.saveError = ""
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "imageSaveDialog"
        title: "Save Image"
        fileMode: FileDialog.SaveFile
        nameFilters: ["PNG image (*.png)"]
        defaultSuffix: "png"
        currentFile: currentFolder + "/" + AnswerRows.defaultImageFileName()
        onAccepted: root.finishSave(true, selectedFile)
        onRejected: root.finishSave(false, "")
    }

    /// The dialog's outcome (also what tests drive).
    function finishSave(accepted, file) {
        root.saveError = AnswerRows.finishImageSave(root.viewModel, root.turnId, accepted, file)
    }
}
