import QtQuick
import QtQuick.Layouts
import Quorvel

// The retry prompt after a failed screen read: the viewfinder, the text, the Capture button
// (a spinner and "Capturing…" while the read runs, and no clicks) and the dismiss button.
RowLayout {
    id: root

    property string text
    property string buttonTitle
    property string buttonTooltip
    property string buttonSymbol
    property bool showsSpinner: false
    property bool buttonEnabled: true
    property string dismissTooltip

    signal captureRequested
    signal dismissed

    Symbol {
        Layout.alignment: Qt.AlignVCenter
        name: "viewfinder"
        size: 12
        color: Qt.rgba(1, 1, 1, 0.55)
    }

    Text {
        objectName: "recaptureText"
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        text: root.text
        maximumLineCount: 1
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(12.5)
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.66)
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    NoticeCapsuleButton {
        objectName: "captureButton"
        enabled: root.buttonEnabled
        title: root.buttonTitle
        symbol: root.buttonSymbol
        showsSpinner: root.showsSpinner
        tooltip: root.buttonTooltip
        onClicked: root.captureRequested()
    }

    NoticeDismissButton {
        objectName: "recaptureDismissButton"
        tooltip: root.dismissTooltip
        onClicked: root.dismissed()
    }
}
