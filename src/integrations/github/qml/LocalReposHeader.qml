import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// "On this computer": the part's header of the repository browser, with the checkout count and
// the rescan button. `sheet` is the browser model's map, `model` takes the actions.
Item {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})
    implicitHeight: headerRow.implicitHeight + 18
    RowLayout {
        id: headerRow
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 6
        Symbol { name: "internaldrive"; size: 9.5; color: "#70ffffff" }
        Text { text: "On this computer"; font.family: "Inter"; font.pointSize: 7.5; font.bold: true; color: "#70ffffff" }
        Text { objectName: "localCount"; text: String(root.sheet.localCount || 0); font.family: "Inter"; font.pointSize: 7.125; font.weight: Font.DemiBold; color: "#4dffffff" }
        Item { Layout.fillWidth: true }
        Loader {
        active: root.sheet.scanning || false
        visible: active
        sourceComponent: ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
    }
        PlainClickableButton {
            objectName: "rescanButton"
            visible: !(root.sheet.scanning || false)
            implicitWidth: 16
            implicitHeight: 16
            onClicked: root.model.rescanLocal()
            contentItem: Symbol { name: "arrow.clockwise"; size: 9.5; color: "#57ffffff" }
            Basic.ToolTip.text: "Scan again for repositories"
            Basic.ToolTip.visible: hovered
        }
    }
}
