import QtQuick
import Quorvel

// A rounded group card: the header, then the rows (its children), a divider after every row but
// the last one shown.
Item {
    id: root

    property alias header: headerSlot.data
    default property alias content: rows.data
    // The rows that are laid out (shown and not empty), in order.
    readonly property var shownRows: {
        rows.height
        const list = []
        for (let i = 0; i < rows.children.length; ++i) {
            const child = rows.children[i]
            if (child.visible && child.height > 0 && child.width > 0)
                list.push(child)
        }
        return list
    }

    implicitWidth: parent ? parent.width : 300
    implicitHeight: column.implicitHeight + 4

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: TodoDockKit.groupFill
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: TodoDockKit.groupBorder
        enabled: false
    }
    Column {
        id: column
        width: parent.width
        Item {
            width: parent.width
            height: headerSlot.childrenRect.height + 16
            Item {
                id: headerSlot
                x: 12
                y: 11
                width: parent.width - 24
                height: childrenRect.height
            }
        }
        Column {
            id: rows
            width: parent.width
            spacing: 1
        }
    }
    Repeater {
        model: Math.max(0, root.shownRows.length - 1)
        delegate: TodoDockRowDivider {
            required property int index
            objectName: "groupDivider"
            width: root.width
            y: rows.y + root.shownRows[index].y + root.shownRows[index].height
        }
    }
}
