import QtQuick
import QtQuick.Layouts
import Quorvel

// The warning that the captured screen held something like a credential: the amber shield, the
// warning text (two lines at most) and the dismiss button.
RowLayout {
    id: root

    property string text
    property string dismissTooltip

    signal dismissed

    Symbol {
        Layout.alignment: Qt.AlignVCenter
        name: "exclamationmark.shield.fill"
        size: 12
        color: Theme.warningAmber
    }

    Text {
        objectName: "secretWarningText"
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        text: root.text
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(12.5)
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.78)
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    NoticeDismissButton {
        objectName: "secretWarningDismissButton"
        tooltip: root.dismissTooltip
        onClicked: root.dismissed()
    }
}
