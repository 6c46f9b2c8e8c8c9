import QtQuick
import QtQuick.Layouts
import Quorvel

// "On GitHub": the part's header, with a spinner while the repositories load. `sheet` is the
// browser model's map.
Item {
    id: header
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
        Symbol { name: "cloud"; size: 9.5; color: "#8fffffff" }
        Text { text: "On GitHub"; font.family: "Inter"; font.pointSize: 7.5; font.bold: true; color: "#8fffffff" }
        Item { Layout.fillWidth: true }
        Loader {
            active: header.sheet.loadingRemote || false
            visible: active
            sourceComponent: ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
        }
    }
}
