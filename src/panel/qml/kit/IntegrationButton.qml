import QtQuick
import Quorvel

// The button of the integration connection sections: the approval kit's button with the role of
// `emphasis` ("primary", "secondary" or "destructive"), regular size, at least 118 wide.
ApprovalButton {
    property string emphasis: "primary"

    role: emphasis
    compact: false
    minWidth: 118
}
