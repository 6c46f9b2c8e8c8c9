import QtQuick
import QtQuick.Layouts
import Quorvel

// The status card a review card shows while work runs, after a result, or when something blocks
// the flow: a glyph tile, title and detail, an optional footnote and link, and the next steps.
//
// `glyph` is "symbol" (with `symbol`), "working", "success" or "failure"; `layout` "transient"
// (tile beside the text) or "standing" (tile above it). `actions` is a list of
// { label, role, key: "none" | "confirm" | "cancel", action: function }; Return runs a
// "confirm" action and Escape a "cancel" one.
Item {
    id: root

    property string glyph: "working"
    property string symbol
    property string layout: "transient"
    property string title
    property string detail
    property string footnote
    property url link
    // 0: no limit.
    property int detailLineLimit: 0
    property bool isDetailSelectable: false
    property var actions: []
    readonly property var look: ApprovalKitLogic.glyphLook(glyph, symbol)
    readonly property bool standing: layout === "standing"
    readonly property string linkText: link.toString()

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 52

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        GridLayout {
            objectName: "statusHead"
            Layout.fillWidth: true
            columns: root.standing ? 1 : 2
            columnSpacing: 12
            rowSpacing: 16

            Item {
                objectName: "glyphTile"
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                implicitWidth: 36
                implicitHeight: 36
                GlassShape {
                    anchors.fill: parent
                    radius: 10
                    color: root.look.fill
                }
                GlassShape {
                    anchors.fill: parent
                    radius: 10
                    ringWidth: 0.5
                    color: root.look.border
                }
                ActivityParticleOrbit {
                    anchors.centerIn: parent
                    visible: root.look.working
                    isAnimating: visible
                    size: 16
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: !root.look.working
                    name: root.look.symbol
                    size: root.look.fontSize
                    color: root.look.color
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Text {
                    objectName: "statusTitle"
                    Layout.fillWidth: true
                    text: root.title
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(15.5)
                    font.weight: Font.DemiBold
                    color: ApprovalKitLogic.textPrimary
                }
                TextEdit {
                    id: detailText
                    objectName: "statusDetail"
                    Layout.fillWidth: true
                    Layout.maximumHeight: root.detailLineLimit > 0
                        ? Math.ceil(detailMetrics.lineSpacing * root.detailLineLimit) : Number.POSITIVE_INFINITY
                    visible: root.detail.length > 0
                    clip: true
                    text: root.detail
                    readOnly: true
                    wrapMode: TextEdit.Wrap
                    selectByMouse: root.isDetailSelectable
                    activeFocusOnPress: root.isDetailSelectable
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    font.weight: Font.Medium
                    color: ApprovalKitLogic.textSecondary
                    selectionColor: Qt.rgba(1, 1, 1, 0.3)
                    FontMetrics {
                        id: detailMetrics
                        font: detailText.font
                    }
                    HoverHandler { id: detailHover }
                    GlassTooltip {
                        shown: detailHover.hovered
                        text: root.detail
                    }
                }
            }
        }
        RowLayout {
            objectName: "footnoteRow"
            visible: root.footnote.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: ApprovalKitLogic.footnoteIndent(root.layout)
            spacing: 7
            Rectangle {
                implicitWidth: 4
                implicitHeight: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.3)
            }
            Text {
                Layout.fillWidth: true
                text: root.footnote
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: ApprovalKitLogic.textTertiary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
        Item {
            objectName: "linkRow"
            visible: root.linkText.length > 0
            Layout.fillWidth: true
            implicitHeight: 32
            GlassShape {
                anchors.fill: parent
                radius: 9
                color: Qt.rgba(1, 1, 1, 0.045)
            }
            GlassShape {
                anchors.fill: parent
                radius: 9
                ringWidth: 0.5
                color: Qt.rgba(1, 1, 1, 0.07)
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 7
                Symbol {
                    name: "link"
                    size: 10
                    color: ApprovalKitLogic.textTertiary
                }
                // Shortened in the middle when it does not fit; selecting it copies the whole address.
                TextInput {
                    id: linkAddress
                    objectName: "linkAddress"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    clip: true
                    text: activeFocus ? root.linkText : linkElided.elidedText
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: ApprovalKitLogic.textSecondary
                    selectionColor: Qt.rgba(1, 1, 1, 0.3)
                    TextMetrics {
                        id: linkElided
                        font: linkAddress.font
                        text: root.linkText
                        elide: Text.ElideMiddle
                        elideWidth: linkAddress.width
                    }
                }
            }
        }
        Row {
            objectName: "actionRow"
            visible: root.actions.length > 0
            spacing: 10
            Repeater {
                model: root.actions
                ApprovalButton {
                    id: actionButton
                    required property var modelData
                    text: modelData.label
                    role: modelData.role || "secondary"
                    onClicked: if (modelData.action) modelData.action()
                    Shortcut {
                        sequence: ApprovalKitLogic.actionKeySequence(actionButton.modelData.key || "none")
                        enabled: sequence.length > 0 && actionButton.enabled && actionButton.visible
                        onActivated: actionButton.clicked()
                    }
                }
            }
        }
    }
}
