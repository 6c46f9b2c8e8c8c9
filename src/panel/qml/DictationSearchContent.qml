import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The search bar's content while push-to-talk dictation records or transcribes: a level meter or
// a spinner, a title, a hint and, while recording, a stop button.
Item {
    id: root

    // True while the microphone records; false while the recording is transcribed.
    property bool isRecording: false
    // The dictation will be sent as a question rather than typed into the field.
    property bool isAskSession: false
    // Recent audio levels between 0 and 1, one meter bar each.
    property var levels: []

    signal stopRequested

    readonly property var texts: SearchBarTexts.dictation(isRecording, isAskSession)

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 12

    Accessible.role: Accessible.StaticText
    Accessible.name: texts.accessibilityLabel

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 11

        Item {
            Layout.preferredWidth: 34
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignVCenter

            Row {
                objectName: "levelMeter"
                anchors.centerIn: parent
                spacing: 2
                visible: root.isRecording
                Accessible.ignored: true

                Repeater {
                    model: root.levels

                    Rectangle {
                        required property var modelData
                        width: 2
                        height: 18
                        radius: 1
                        color: Qt.rgba(1, 1, 1, 0.72)
                        transform: Scale {
                            origin.y: 9
                            yScale: SearchBarTexts.meterBarScale(modelData)
                            Behavior on yScale {
                                enabled: !AccessibilitySettings.reduceMotion
                                NumberAnimation {
                                    duration: 80
                                    easing.type: Easing.OutQuad
                                }
                            }
                        }
                    }
                }
            }

            SmallSpinner {
                objectName: "transcribingSpinner"
                anchors.centerIn: parent
                visible: !root.isRecording
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: 1

            Text {
                text: root.texts.title
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.88)
            }

            Text {
                Layout.fillWidth: true
                text: root.texts.hint
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.36)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 10
        }

        AnswerPressableButton {
            id: stop
            objectName: "stopButton"
            visible: root.texts.showsStopButton
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignVCenter
            padding: 0
            tooltip: root.texts.stopTooltip || ""
            Accessible.name: tooltip
            // The circle is the hit area.
            containmentMask: QtObject {
                function contains(point: point): bool {
                    const dx = point.x - 11
                    const dy = point.y - 11
                    return dx * dx + dy * dy <= 121
                }
            }
            background: Rectangle {
                radius: 11
                color: Qt.rgba(1, 1, 1, 0.08)
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "stop.fill"
                    size: 8
                    color: Qt.rgba(1, 1, 1, 0.74)
                }
            }
            onClicked: root.stopRequested()
        }
    }
}
