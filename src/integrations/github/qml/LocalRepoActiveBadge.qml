import QtQuick

// The "Active" badge of the checkout the tools work in, made by its row only for that checkout.
Rectangle {
    objectName: "activeBadge"
    implicitWidth: activeText.implicitWidth + 10
    implicitHeight: 14
    radius: 7
    color: "#1fffffff"
    Text { id: activeText; anchors.centerIn: parent; text: "Active"; font.family: "Inter"; font.pointSize: 6.75; font.bold: true; color: "#94ffffff" }
}
