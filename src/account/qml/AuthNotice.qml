import QtQuick
import QtQuick.Layouts
import Quorvel

// An error or confirmation line: a symbol badge and the wrapped text, tinted by its kind. The
// badge's symbol takes the window's text colour; only the circle behind it is tinted.
Item {
    id: root

    enum Kind { Error, Success }
    property string icon
    property string text
    property int kind: AuthNotice.Error
    readonly property color kindColor: kind === AuthNotice.Error ? Qt.rgba(1, 69 / 255, 58 / 255, 0.88)
                                                                 : Qt.rgba(50 / 255, 215 / 255, 75 / 255, 0.84)
    function tint(alpha) { return Qt.rgba(kindColor.r, kindColor.g, kindColor.b, kindColor.a * alpha); }

    implicitHeight: row.implicitHeight + 20
    implicitWidth: row.implicitWidth + 20
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    GlassShape {
        anchors.fill: parent
        radius: 9
        color: root.tint(0.075)
    }
    GlassShape {
        anchors.fill: parent
        radius: 9
        ringWidth: 0.5
        color: root.tint(0.18)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 9
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 18
            implicitHeight: 18
            radius: 9
            color: root.tint(0.14)
            Symbol {
                anchors.centerIn: parent
                name: root.icon
                size: 10
                color: Theme.textPrimary
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            text: root.text
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Qt.rgba(1, 1, 1, 0.68)
            wrapMode: Text.Wrap
        }
    }
}
