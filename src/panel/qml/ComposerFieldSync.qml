import QtQuick

// Keeps a composer field showing the view state's message body (`target`): a text from the model
// (Escape cutting an @token, a recalled prompt) replaces the field's and leaves the caret at its
// end, where typing goes on (a text field's own reset would put it at the start); a caret the model
// places is followed.
Connections {
    // The field: a TextArea or a TextField.
    required property Item textField

    function onStateChanged() {
        if (textField.text !== target.messageBody) {
            textField.text = target.messageBody
            textField.cursorPosition = textField.length
        }
    }
    function onComposerCursorPlaced(position) {
        textField.cursorPosition = Math.min(position, textField.length)
    }
}
