import QtQuick
import QtQuick.Controls
import Quorvel

// A run of styled prose: selectable, its links clickable, and a right click on a selection offers
// "Explain this" and "Ask a follow-up about this…".
TextEdit {
    id: root

    /// The run's AttributedText.
    property var content
    /// New text fades in while set.
    property bool animated: false

    signal explain(string selection)
    signal ask(string selection)

    objectName: "answerProse"
    readOnly: true
    selectByMouse: true
    persistentSelection: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Qt.rgba(1, 1, 1, 0.92)
    selectionColor: Qt.rgba(0.49, 0.67, 1.0, 0.35)
    selectedTextColor: color
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(17)
    // A list marker wider than its hanging indent ("10.") is followed by a small gap, not a wide tab.
    tabStopDistance: 4
    activeFocusOnPress: true
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    onLinkActivated: link => AnswerView.openLink(link)
    // What is copied leaves out the breaks the drawing put into long runs.
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            AnswerView.copySelection(root.selectedText)
            event.accepted = true
        }
    }

    ProseDocument {
        id: prose
        textDocument: root.textDocument
        content: root.content
        animated: root.animated
    }

    // The quotes' bars, beside every line of their paragraphs.
    Repeater {
        model: prose.quoteBars
        delegate: Rectangle {
            required property rect modelData
            x: root.leftPadding + modelData.x
            y: root.topPadding + modelData.y
            width: modelData.width
            height: modelData.height
            radius: 1
            color: Qt.rgba(1, 1, 1, 0.18)
        }
    }

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            root.menuSelection = AnswerView.selectionText(root.selectedText)
            // Made on the first right click: every prose row of a conversation would hold one.
            if (!root.menu)
                root.menu = menuComponent.createObject(root)
            root.menu.popup()
        }
    }

    property string menuSelection
    property Menu menu: null

    Component {
        id: menuComponent
        Menu {
            MenuItem {
                text: qsTr("Explain this")
                visible: AnswerView.offersFollowUps(root.menuSelection)
                height: visible ? implicitHeight : 0
                onTriggered: root.explain(root.menuSelection.trim())
            }
            MenuItem {
                text: qsTr("Ask a follow-up about this…")
                visible: AnswerView.offersFollowUps(root.menuSelection)
                height: visible ? implicitHeight : 0
                onTriggered: root.ask(root.menuSelection.trim())
            }
            MenuSeparator {
                visible: AnswerView.offersFollowUps(root.menuSelection)
                height: visible ? implicitHeight : 0
            }
            MenuItem {
                text: qsTr("Copy")
                enabled: root.menuSelection !== ""
                onTriggered: AnswerView.copySelection(root.menuSelection)
            }
        }
    }
}
