import QtQuick
import QtQuick.Layouts
import Quorvel

// The warning that the current model choice may answer a time-sensitive request from stale
// knowledge: the amber clock, the text (two lines at most), "Enable web search" and the dismiss
// button. The texts come from the root view for its `canEnableWebSearch` and `modelLabel`.
RowLayout {
    id: root

    property bool canEnableWebSearch: true
    property string modelLabel
    property string text
    property string buttonTitle
    property string buttonTooltip
    property string dismissTooltip

    signal enableRequested
    signal dismissed

    Symbol {
        Layout.alignment: Qt.AlignVCenter
        name: "clock.badge.exclamationmark"
        size: 12
        color: Theme.warningAmber
    }

    Text {
        objectName: "freshnessText"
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
        color: Qt.rgba(1, 1, 1, 0.72)
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    NoticeCapsuleButton {
        objectName: "enableWebSearchButton"
        title: root.buttonTitle
        symbol: "globe"
        tooltip: root.buttonTooltip
        onClicked: root.enableRequested()
    }

    NoticeDismissButton {
        objectName: "freshnessDismissButton"
        tooltip: root.dismissTooltip
        onClicked: root.dismissed()
    }
}
