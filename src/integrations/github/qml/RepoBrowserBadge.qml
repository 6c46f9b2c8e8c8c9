import QtQuick

// A small pill on a GitHub row or one of its branches ("Cloned", "default").
Rectangle {
    property string text
    // Whole pixels, as the layouts that place badges give them.
    implicitWidth: Math.round(badgeText.implicitWidth + 10)
    implicitHeight: Math.round(badgeText.implicitHeight + 3)
    radius: height / 2
    color: "#14ffffff"
    Text { id: badgeText; anchors.centerIn: parent; text: parent.text; font.family: "Inter"; font.pointSize: 6.75; font.weight: Font.DemiBold; color: "#8fffffff" }
}
