import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvel

// "On this computer": one checkout found on disk, with its push and "Use" buttons and a context
// menu. The browser builds it straight into its row's loader (as it does the part's header, hint
// and sections: LocalReposHeader, LocalReposHint, LocalReposSection); `sheet` is the browser
// model's map, `model` takes the actions, `entry` the checkout's map.
Rectangle {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})

    // The approval kit's compact secondary button as every checkout row shows it ("Use"), with its
    // fill and hairline ring drawn by one rounded rectangle: a shape per row took most of the list's
    // first frame.
    component RowButton: T.AbstractButton {
        id: button
        readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
        readonly property color labelColor: ApprovalButtonLogic.labelColor("secondary", enabled, hovered)
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        leftPadding: ApprovalButtonLogic.horizontalPadding(true)
        rightPadding: leftPadding
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(ApprovalButtonLogic.minHeight(true), implicitContentHeight + topPadding + bottomPadding)
        font.family: "Inter"
        font.pointSize: Theme.textSize(ApprovalButtonLogic.fontSize(true))
        font.weight: Font.DemiBold
        scale: ApprovalButtonLogic.scale(pressed, reduceMotion)
        opacity: ApprovalButtonLogic.opacity(pressed)
        Behavior on scale {
            enabled: !button.reduceMotion
            NumberAnimation { duration: ApprovalButtonLogic.pressDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
        }
        Behavior on opacity {
            enabled: !button.reduceMotion
            NumberAnimation { duration: ApprovalButtonLogic.pressDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
        }
        contentItem: Text {
            text: button.text
            font: button.font
            color: button.labelColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Behavior on color {
                enabled: !button.reduceMotion
                ColorAnimation { duration: ApprovalButtonLogic.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
            }
        }
        background: Rectangle {
            radius: 7
            color: ApprovalButtonLogic.fillColor("secondary", button.enabled, button.hovered)
            Behavior on color {
                enabled: !button.reduceMotion
                ColorAnimation { duration: ApprovalButtonLogic.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: ApprovalButtonLogic.curve }
            }
            // The 0.5 ring inside the edge, over the fill.
            Rectangle {
                anchors.fill: parent
                radius: 7
                color: "transparent"
                border.width: 0.5
                border.color: ApprovalButtonLogic.borderColor("secondary", button.enabled, button.hovered)
            }
        }
        ClickableCursor {
            active: button.enabled
        }
    }

    objectName: "localRow"
    implicitHeight: rowLayout.implicitHeight + 20
    color: root.entry.active ? "#0affffff" : "transparent"
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            menuLoader.active = true
            menuLoader.item.popup()
        }
    }
    // Built on the first right click: a menu per row would slow the list's first frame.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: Basic.Menu {
            Basic.MenuItem { text: "Open"; onTriggered: root.model.open(root.entry.path) }
            Basic.MenuItem { text: "Show in File Manager"; onTriggered: root.model.reveal(root.entry.path) }
            Basic.MenuSeparator {}
            Basic.MenuItem { text: "Copy Path"; onTriggered: root.model.copyPath(root.entry.path) }
        }
    }
    RowLayout {
        id: rowLayout
        x: 16
        y: 10
        width: parent.width - 32
        spacing: 10
        Symbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: root.entry.active ? "largecircle.fill.circle" : "folder"
            size: 10
            color: Qt.rgba(1, 1, 1, root.entry.active ? 0.72 : 0.36)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                spacing: 6
                Text { objectName: "localName"; text: root.entry.name; font.family: "Inter"; font.pointSize: 9.75; font.weight: Font.DemiBold; color: "#e0ffffff"; elide: Text.ElideRight }
                Rectangle {
                    visible: root.entry.branch.length > 0
                    implicitWidth: branchRow.implicitWidth + 10
                    implicitHeight: 14
                    radius: 7
                    color: "#12ffffff"
                    Row {
                        id: branchRow
                        anchors.centerIn: parent
                        spacing: 3
                        Symbol { name: "arrow.triangle.branch"; size: 7.5; color: "#70ffffff" }
                        Text { text: root.entry.branch; font.family: "Inter"; font.pointSize: 6.75; font.weight: Font.DemiBold; color: "#70ffffff" }
                    }
                }
                Loader {
                    active: root.entry.active
                    visible: active
                    sourceComponent: Rectangle {
                        objectName: "activeBadge"
                        implicitWidth: activeText.implicitWidth + 10
                        implicitHeight: 14
                        radius: 7
                        color: "#1fffffff"
                        Text { id: activeText; anchors.centerIn: parent; text: "Active"; font.family: "Inter"; font.pointSize: 6.75; font.bold: true; color: "#94ffffff" }
                    }
                }
            }
            // The summary, stack and uncommitted count are built only for a checkout that has them:
            // an empty text still costs its layout and font set-up in every row.
            Loader {
                active: root.entry.summary.length > 0
                visible: active
                Layout.fillWidth: true
                sourceComponent: Text { objectName: "localSummary"; text: root.entry.summary; elide: Text.ElideRight; font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.Medium; color: "#61ffffff" }
            }
            RowLayout {
                spacing: 8
                Loader {
                    active: root.entry.stack.length > 0
                    visible: active
                    sourceComponent: Text { objectName: "localStack"; text: root.entry.stack; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#4dffffff" }
                }
                Text { objectName: "localFolder"; text: root.entry.folder; elide: Text.ElideLeft; Layout.maximumWidth: 220; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#3dffffff" }
                Loader {
                    active: root.entry.uncommitted.length > 0
                    visible: active
                    sourceComponent: Text { objectName: "localUncommitted"; text: root.entry.uncommitted; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.Medium; color: "#4dffffff" }
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        // Built only for a checkout with something to push (most rows have nothing): the
        // spinner while it pushes, else the push button.
        Loader {
            active: root.entry.pushLabel.length > 0
            visible: active
            sourceComponent: root.entry.pushing ? pushingPart : pushPart
        }
        Component {
            id: pushingPart
            ActivityParticleOrbit { implicitWidth: 16; implicitHeight: 16 }
        }
        Component {
            id: pushPart
            ApprovalButton {
                objectName: "pushButton"
                text: root.entry.pushLabel
                role: "primary"
                compact: true
                onClicked: root.model.pushLocal(root.entry.path)
                Basic.ToolTip.text: root.entry.pushHelp
                Basic.ToolTip.visible: hovered
            }
        }
        // "Use", on every checkout but the active one. At rest a light stand-in with the button's
        // look draws it; the button itself is built once the pointer, a tap or the keyboard focus
        // reaches it (a control per row took a quarter of the list's first frame). The stand-in
        // holds the button's place in the Tab order and answers assistive tools as the button.
        Item {
            id: useSlot
            objectName: "useButton"
            readonly property bool built: useLoader.item !== null
            readonly property real padding: ApprovalButtonLogic.horizontalPadding(true)
            visible: !root.entry.active
            implicitWidth: built ? useLoader.item.implicitWidth : useLabel.implicitWidth + 2 * padding
            implicitHeight: built ? useLoader.item.implicitHeight : Math.max(ApprovalButtonLogic.minHeight(true), useLabel.implicitHeight)
            // Still while it hands its focus on, which it may not drop while it has it.
            activeFocusOnTab: !built || activeFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Use"
            Accessible.ignored: built
            Accessible.onPressAction: build(true)
            onActiveFocusChanged: {
                if (activeFocus) {
                    build(false)
                    useLoader.item.forceActiveFocus(Qt.TabFocusReason)
                }
            }

            function build(click) {
                useLoader.active = true
                if (click)
                    useLoader.item.clicked()
            }

            HoverHandler {
                enabled: !useSlot.built
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: if (hovered) useSlot.build(false)
            }
            // Touch has no hover: a tap builds the button and clicks it.
            TapHandler {
                enabled: !useSlot.built
                onTapped: useSlot.build(true)
            }
            Rectangle {
                visible: !useSlot.built
                anchors.fill: parent
                radius: 7
                color: ApprovalButtonLogic.fillColor("secondary", true, false)
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: "transparent"
                    border.width: 0.5
                    border.color: ApprovalButtonLogic.borderColor("secondary", true, false)
                }
            }
            Text {
                id: useLabel
                visible: !useSlot.built
                x: useSlot.padding
                width: parent.width - 2 * useSlot.padding
                height: parent.height
                text: "Use"
                font.family: "Inter"
                font.pointSize: Theme.textSize(ApprovalButtonLogic.fontSize(true))
                font.weight: Font.DemiBold
                color: ApprovalButtonLogic.labelColor("secondary", true, false)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            Loader {
                id: useLoader
                active: false
                anchors.fill: parent
                sourceComponent: RowButton {
                    objectName: "useControl"
                    text: "Use"
                    onClicked: root.model.useLocal(root.entry.path)
                    Basic.ToolTip.text: "Make this the repository /pr and the GitHub tools mean"
                    Basic.ToolTip.visible: hovered
                }
            }
        }
    }
}
