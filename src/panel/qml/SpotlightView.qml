import QtQuick
import QtQuick.Controls

// The panel's content: the search bar with the answer area below it.
// viewModel is the panel's SpotlightViewModel.
Item {
    id: root

    property QtObject viewModel

    implicitWidth: 680
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        TextField {
            id: searchField
            objectName: "searchField"
            width: parent.width
            focus: true
            text: root.viewModel ? root.viewModel.query : ""
            onTextEdited: if (root.viewModel) root.viewModel.query = text
            onAccepted: if (root.viewModel) root.viewModel.send()
        }

        AnswerArea {
            width: parent.width
            visible: root.viewModel ? root.viewModel.hasConversationContent || root.viewModel.isStreaming : false
            viewModel: root.viewModel
            onComposerFocusRequested: searchField.forceActiveFocus()
        }
    }
}
