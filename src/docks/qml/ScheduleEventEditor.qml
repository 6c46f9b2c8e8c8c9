import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The form that creates or edits an event: title, all day, start, duration, location, the Meet
// switch (or Join for an event that has a call), guests, notes, the problem notice and the buttons.
// Every edit goes straight into the model's draft; the model validates and saves.
Item {
    id: root

    required property ScheduleDockModel dock
    property color accent
    readonly property var form: dock.editor
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property color white35: Qt.rgba(1, 1, 1, 0.35)
    readonly property color white45: Qt.rgba(1, 1, 1, 0.45)
    readonly property color white90: Qt.rgba(1, 1, 1, 0.9)
    readonly property color hairline: Qt.rgba(1, 1, 1, 0.12 * 0.72)
    readonly property color coral: "#EC8276"

    function submit() {
        if (root.dock.submit(guestField.text))
            guestField.text = ""
    }

    component FieldRow: Item {
        id: fieldRow
        property string icon
        property string label
        property bool hairlineShown: true
        // A row that leaves the form (Duration under All day) folds away while fading.
        property bool shown: true
        property real reveal: shown ? 1 : 0
        Behavior on reveal { enabled: !root.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
        default property alias content: slot.data
        width: parent ? parent.width : 0
        readonly property real fullHeight: Math.max(40, slot.childrenRect.height)
        height: fullHeight * reveal
        opacity: reveal
        visible: reveal > 0
        clip: reveal < 1
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Symbol { width: 14; name: fieldRow.icon; size: 10; color: Qt.rgba(1, 1, 1, 0.35); anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: 54
                text: fieldRow.label
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: Qt.rgba(1, 1, 1, 0.45)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Item {
            id: slot
            x: 14 + 10 + 54 + 10
            width: fieldRow.width - x
            height: fieldRow.fullHeight
        }
        Rectangle { visible: fieldRow.hairlineShown; anchors.bottom: parent.bottom; width: parent.width; height: 0.5; color: Qt.rgba(1, 1, 1, 0.12 * 0.72) }
    }

    component PlainField: TextField {
        background: null
        padding: 0
        color: Qt.rgba(1, 1, 1, 0.9)
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.3)
        selectionColor: Qt.rgba(EdgeDockTheme.accent.r, EdgeDockTheme.accent.g, EdgeDockTheme.accent.b, 0.28)
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(12)
    }

    Column {
        id: page
        x: 26
        y: 30
        width: root.width - 26 - 22
        height: root.height - 60

        // Header.
        Item {
            width: parent.width
            height: heading.implicitHeight + 26
            EdgeDockTextAction {
                label: "Back"; symbol: "chevron.left"; size: 11
                onClicked: root.dock.cancelEditing()
                PanelToolTip.visible: hovering
                PanelToolTip.text: "Discard and go back (esc)"
            }
            Column {
                id: heading
                anchors.right: parent.right
                spacing: 3
                Text {
                    anchors.right: parent.right
                    text: root.form.heading || ""
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10)
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.2
                    color: root.white35
                }
                Text {
                    anchors.right: parent.right
                    text: "Google Calendar"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10)
                    color: root.white45
                    opacity: 0.8
                }
            }
        }

        Flickable {
            width: parent.width
            height: page.height - y
            contentHeight: form.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: form
                width: parent.width

                // 1. Title.
                Column {
                    width: parent.width
                    spacing: 8
                    PlainField {
                        id: titleField
                        objectName: "scheduleEditorTitle"
                        width: parent.width
                        placeholderText: "Event title"
                        text: root.form.title || ""
                        color: Qt.rgba(1, 1, 1, 0.95)
                        font.pointSize: Theme.textSize(18)
                        font.weight: Font.Medium
                        onTextEdited: root.dock.setDraftTitle(text)
                        onAccepted: root.submit()
                        Component.onCompleted: forceActiveFocus()
                    }
                    Rectangle {
                        width: parent.width; height: 1
                        color: root.form.titleRuleCoral ? Qt.rgba(0.925, 0.51, 0.463, 0.7) : Qt.rgba(1, 1, 1, 0.12)
                    }
                }
                Item { width: 1; height: 18 }

                // 2. All day.
                FieldRow {
                    icon: "sun.max"; label: "All day"
                    GlassSwitch {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        scale: 0.7
                        checked: !!root.form.allDay
                        Accessible.name: "All day"
                        onToggled: root.dock.setDraftAllDay(checked)
                    }
                }
                // 3. Start.
                FieldRow {
                    icon: "calendar"; label: root.form.startLabel || ""
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        PlainField {
                            width: 80
                            horizontalAlignment: Text.AlignRight
                            text: root.form.dateText || ""
                            onEditingFinished: if (!root.dock.setDraftDate(text)) text = root.form.dateText
                        }
                        PlainField {
                            visible: !root.form.allDay
                            width: 44
                            horizontalAlignment: Text.AlignRight
                            text: root.form.timeText || ""
                            onEditingFinished: if (!root.dock.setDraftTime(text)) text = root.form.timeText
                        }
                    }
                }
                // 4. Duration.
                FieldRow {
                    objectName: "scheduleDurationRow"
                    shown: !root.form.allDay
                    icon: "clock"; label: "Duration"
                    Item {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: durationRow.implicitWidth
                        height: durationRow.implicitHeight
                        Row {
                            id: durationRow
                            spacing: 6
                            Text { text: root.form.durationLabel || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(12); font.weight: Font.Medium; color: root.white90 }
                            Symbol { name: "chevron.up.chevron.down"; size: 7; color: Qt.rgba(1, 1, 1, 0.28); anchors.verticalCenter: parent.verticalCenter }
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: durationMenu.popup() }
                        Menu {
                            id: durationMenu
                            Repeater {
                                model: root.dock.durationChoices
                                delegate: MenuItem {
                                    required property var modelData
                                    text: modelData.label
                                    onTriggered: root.dock.setDraftDuration(modelData.minutes)
                                }
                            }
                        }
                    }
                }
                // 5. Location.
                FieldRow {
                    icon: "mappin"; label: "Location"
                    PlainField {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        placeholderText: "Optional"
                        text: root.form.location || ""
                        onTextEdited: root.dock.setDraftLocation(text)
                    }
                }
                // 6. Meet: Join for an event that has a call, else the switch.
                FieldRow {
                    icon: "video"; label: "Meet"
                    EdgeDockTextAction {
                        visible: !!root.form.hasCall
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        label: "Join"; symbol: "arrow.up.right"; size: 11
                        onClicked: root.dock.joinDraftCall()
                        PanelToolTip.visible: hovering
                        PanelToolTip.text: root.form.callText || ""
                    }
                    Row {
                        visible: !root.form.hasCall
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Text {
                            opacity: root.form.addsMeet ? 0.85 : 0
                            visible: opacity > 0
                            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Link added on save"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10)
                            color: root.white35
                        }
                        GlassSwitch {
                            objectName: "scheduleMeetSwitch"
                            tint: Qt.rgba(EdgeDockTheme.accent.r, EdgeDockTheme.accent.g, EdgeDockTheme.accent.b, 0.65)
                            scale: 0.7
                            checked: !!root.form.addsMeet
                            Accessible.name: "Add Google Meet video call"
                            onToggled: root.dock.setDraftAddsMeet(checked)
                        }
                    }
                }
                // 7. Guests.
                Column {
                    width: parent.width
                    FieldRow {
                        icon: "person.badge.plus"; label: "Guests"; hairlineShown: false
                        PlainField {
                            id: guestField
                            objectName: "scheduleGuestField"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            placeholderText: "ada@example.com"
                            Accessible.name: "Invite a guest by email address"
                            onAccepted: if (root.dock.commitGuests(text)) text = ""
                            onTextEdited: {
                                const rest = root.dock.splitGuestEntry(text)
                                if (rest !== text)
                                    text = rest
                            }
                        }
                    }
                    Item { width: 1; height: 4; visible: guestList.count > 0 }
                    Repeater {
                        id: guestList
                        model: root.form.guests || []
                        delegate: Item {
                            id: guest
                            required property var modelData
                            width: form.width
                            height: Math.max(30, names.implicitHeight)
                            Column {
                                id: names
                                x: 24
                                width: guest.width - 24 - 22
                                spacing: 1
                                anchors.verticalCenter: parent.verticalCenter
                                Text { width: parent.width; text: guest.modelData.name; elide: Text.ElideRight; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(12); color: root.white90 }
                                Text { visible: guest.modelData.showsAddress; width: parent.width; text: guest.modelData.address; elide: Text.ElideMiddle; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); color: root.white35 }
                            }
                            EdgeDockGlyph {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "xmark"; size: 9; target: 18
                                help: "Remove " + guest.modelData.name
                                Accessible.name: help
                                onClicked: root.dock.removeGuest(guest.modelData.address)
                            }
                        }
                    }
                    EdgeDockNotice {
                        visible: (root.form.guestProblem || "").length > 0
                        x: 24
                        topPadding: 8
                        width: form.width - 24
                        message: root.form.guestProblem || ""
                    }
                    Text {
                        id: inviteNote
                        readonly property string current: root.form.inviteNote || ""
                        property string held
                        Component.onCompleted: held = current
                        onCurrentChanged: if (current.length > 0) held = current
                        opacity: current.length > 0 ? 0.85 : 0
                        visible: opacity > 0
                        Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
                        x: 24
                        topPadding: 8
                        text: held
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10)
                        color: root.white35
                    }
                    Item { width: 1; height: 12 }
                    Rectangle { width: form.width; height: 0.5; color: root.hairline }
                }
                Item { width: 1; height: 18 }

                // 8. Notes.
                Column {
                    width: parent.width
                    spacing: 7
                    Item {
                        width: parent.width
                        height: notesHeading.implicitHeight
                        Text {
                            id: notesHeading
                            text: "NOTES"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(9)
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1
                            color: root.white35
                            opacity: 0.82
                        }
                        EdgeDockRollingText {
                            objectName: "scheduleNotesCounter"
                            anchors.right: parent.right
                            visible: (root.form.notesCounter || "").length > 0
                            byCharacter: true
                            text: root.form.notesCounter || ""
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10)
                            font.weight: Font.Medium
                            color: root.form.notesOver ? root.coral : root.white35
                        }
                    }
                    EdgeDockTextView {
                        width: parent.width
                        height: 72
                        placeholder: "Add context"
                        fontSize: 12
                        text: root.form.notes || ""
                        onTextChanged: root.dock.setDraftNotes(text)
                        onSubmitted: root.submit()
                    }
                    Rectangle {
                        width: parent.width; height: 1
                        color: root.form.notesOver ? Qt.rgba(0.925, 0.51, 0.463, 0.7) : Qt.rgba(1, 1, 1, 0.12)
                    }
                }

                // 9. The problem notice: the draft's problem, else the failed save's text.
                Item { width: 1; height: 12; visible: notice.visible }
                EdgeDockNotice {
                    id: notice
                    objectName: "scheduleEditorNotice"
                    // It fades in dropping from 4 points above and leaves the same way, showing
                    // its last text while it goes.
                    readonly property string current: root.form.notice || ""
                    property string held
                    Component.onCompleted: held = current
                    onCurrentChanged: if (current.length > 0) held = current
                    opacity: current.length > 0 ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
                    transform: Translate { y: -4 * (1 - notice.opacity) }
                    width: parent.width
                    message: held
                }

                // 10. Buttons.
                Item { width: 1; height: 24 }
                Item {
                    width: parent.width
                    height: 24
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 14
                        EdgeDockActivityIndicator { visible: root.dock.isWorking; size: 12; anchors.verticalCenter: parent.verticalCenter }
                        EdgeDockTextAction { label: "Cancel"; size: 11; onClicked: root.dock.cancelEditing(); anchors.verticalCenter: parent.verticalCenter }
                        EdgeDockTextAction {
                            objectName: "scheduleEditorSave"
                            anchors.verticalCenter: parent.verticalCenter
                            label: root.form.saveLabel || ""
                            symbol: "arrow.turn.down.left"
                            prominent: true
                            size: 11
                            enabled: !root.dock.isWorking
                            opacity: enabled ? 1 : 0.35
                            onClicked: root.submit()
                        }
                    }
                }
                Item { width: 1; height: 8 }
            }
        }
    }
}
