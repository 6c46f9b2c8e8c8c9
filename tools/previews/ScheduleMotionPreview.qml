import QtQuick
import Quorvel

// The schedule dock's blurred and moving pieces at rest, over the dock's dark card: bars with the
// glow of a selected one, the present-moment marker with its halo, the selection panel of a
// meeting the user has not answered, and the notes counter past its limit.
Rectangle {
    id: root

    required property ScheduleDockModel dock
    property color accent: "#F0A268"

    color: "#15171b"

    // Spine, two bars (the second selected, so glowing) and the present moment.
    Rectangle { x: 62; y: 20; width: 1; height: 360; color: Qt.rgba(1, 1, 1, 0.12) }
    Rectangle { x: 60; y: 60; width: 5; height: 60; radius: 2.5; color: "#7AA2F7"; opacity: 0.5 }
    EdgeDockBlurredShape { x: 62.5 - 5.5; y: 148; width: 11; height: 84; color: "#9ECE6A"; opacity: 0.46; radius: 4.5; cached: true }
    Rectangle { x: 62.5 - 2.5; y: 150; width: 5; height: 80; radius: 2.5; color: "#9ECE6A"; opacity: 0.92 }
    Item {
        x: 62 - 7; y: 300 - 7.5; width: 15; height: 15
        EdgeDockBlurredShape { anchors.centerIn: parent; width: 17; height: 17; color: root.accent; opacity: 0.28; radius: 5; cached: true }
        Rectangle { anchors.centerIn: parent; width: 15; height: 15; radius: 7.5; color: root.accent; opacity: 0.16 }
        Rectangle { anchors.centerIn: parent; width: 7; height: 7; radius: 3.5; color: root.accent }
    }

    ScheduleSelectionPanel {
        x: 78; y: 160
        width: 206
        dock: root.dock
        panel: ({
            id: "a",
            lines: [
                { glyph: "clock", text: "9:00 – 10:00 AM · 1 hr", lines: 1 },
                { glyph: "mappin", text: "Room 4", lines: 2 },
                { glyph: "person.2", text: "Bob Example, Ada Example", lines: 2 },
                { glyph: "questionmark.circle", text: "Invited by Bob Example · Not answered", lines: 2 }
            ],
            isGuest: true, reply: "needsAction", asksGoing: true, showsReplies: true,
            confirming: false, canJoin: true, canOpen: true
        })
    }

    Row {
        x: 78; y: 420
        spacing: 10
        Text { text: "NOTES"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.weight: Font.DemiBold; font.letterSpacing: 1; color: Qt.rgba(1, 1, 1, 0.35); opacity: 0.82 }
        EdgeDockRollingText { byCharacter: true; text: "2013 / 2000"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: "#EC8276" }
    }
}
