import QtQuick
import QtQuick.Controls.Basic

// The drop-down of the sheets: a faint rounded well with the choice and a chevron, and a dark list
// of the choices under it. Drawn here rather than by the desktop's style, whose light box would not
// sit on the dark glass. `model`, `textRole` and `valueRole` are a ComboBox's own.
ComboBox {
    id: control

    implicitHeight: 30
    leftPadding: 10
    rightPadding: 26
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(Theme.calloutSize)

    background: Rectangle {
        radius: 7
        color: control.hovered || control.pressed ? Theme.controlFill : Theme.fieldFill
        border.width: 1
        border.color: Theme.fieldStroke
        GlassFocusRing { radius: 10; visible: control.visualFocus }
    }

    contentItem: Text {
        text: control.displayText
        font: control.font
        color: Theme.textPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Symbol {
        x: control.width - width - 8
        y: (control.height - height) / 2
        name: "chevron.down"
        size: 9
        color: Theme.textSecondary
    }

    delegate: ItemDelegate {
        id: choice
        required property int index
        required property var model
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 28
        leftPadding: 10
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: control.textRole ? (Array.isArray(control.model) ? choice.modelData[control.textRole]
                                                                   : choice.model[control.textRole])
                                   : choice.modelData
            font: control.font
            color: Theme.textPrimary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 5
            color: choice.highlighted ? Theme.controlFill : "transparent"
        }
    }

    popup: Popup {
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }
        background: Rectangle {
            radius: 9
            color: Qt.rgba(30 / 255, 31 / 255, 38 / 255, 0.98)
            border.width: 1
            border.color: Theme.rim
        }
    }
}
