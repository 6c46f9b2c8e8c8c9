import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The on-device models card: the speech model, the background language model and vault recall's
// word vectors with their downloads, and the background model's size.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var models: model.onDeviceModels

    spacing: 14

    component ModelControl: RowLayout {
        property string installState
        property bool installed
        property real fraction
        property string percent
        property bool available: true
        signal download()
        signal remove()
        spacing: 8
        GlassProgressBar {
            visible: parent.installState === "installing"
            Layout.preferredWidth: 80
            from: 0
            to: 1
            value: parent.fraction
        }
        Text {
            visible: parent.installState === "installing"
            text: parent.percent
            font.family: Theme.monoFontFamily
            font.pointSize: Theme.textSize(11)
            color: Theme.textTertiary
        }
        GlassPressableButton {
            visible: parent.installState !== "installing" && parent.installed
            contentItem: Text {
                text: qsTr("Remove")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            onClicked: parent.remove()
        }
        GlassPrimaryButton {
            visible: parent.installState !== "installing" && !parent.installed && parent.available
            text: qsTr("Download")
            onClicked: parent.download()
        }
    }

    GlassRow {
        Layout.fillWidth: true
        title: qsTr("On-device dictation")
        description: root.models.dictationDescription
        ModelControl {
            installState: root.models.dictationState
            installed: root.models.dictationInstalled
            fraction: root.models.dictationFraction
            percent: root.models.dictationPercent
            available: root.models.dictationAvailable
            onDownload: root.model.installDictation()
            onRemove: root.model.removeDictation()
        }
    }
    GlassInnerDivider { Layout.fillWidth: true }
    GlassRow {
        Layout.fillWidth: true
        title: qsTr("On-device background model")
        description: root.models.llmDescription
        ModelControl {
            installState: root.models.llmState
            installed: root.models.llmInstalled
            fraction: root.models.llmFraction
            percent: root.models.llmPercent
            onDownload: root.model.installLocalLLM()
            onRemove: root.model.removeLocalLLM()
        }
    }
    GlassInnerDivider { Layout.fillWidth: true }
    WordVectorsRow { id: wordVectors }
    GlassRow {
        Layout.fillWidth: true
        title: qsTr("English word vectors")
        description: wordVectors.description
        ModelControl {
            installState: wordVectors.installState
            installed: wordVectors.installed
            fraction: wordVectors.fraction
            percent: wordVectors.percent
            onDownload: wordVectors.download()
            onRemove: wordVectors.remove()
        }
    }
    GlassInnerDivider {
        Layout.fillWidth: true
        visible: root.models.showsTierSection
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.models.showsTierSection
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: qsTr("Model size")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: Font.Medium
                color: Theme.textPrimary
            }
            Item { Layout.fillWidth: true }
            Text {
                text: root.models.effectiveTierName
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textTertiary
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.models.tiers
                delegate: PlainClickableButton {
                    required property var modelData
                    readonly property bool selected: root.model.tierOverride === modelData.value
                    Layout.fillWidth: true
                    implicitHeight: 30
                    Accessible.name: modelData.title
                    contentItem: Text {
                        text: modelData.title
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.Medium
                        color: parent.selected ? Theme.textPrimary : Theme.textTertiary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: Theme.textSize(11.5) * 0.8
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        radius: 8
                        color: parent.selected ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.04)
                        border.width: 0.5
                        border.color: parent.selected ? Qt.rgba(1, 1, 1, 0.20) : Qt.rgba(1, 1, 1, 0.08)
                    }
                    onClicked: root.model.tierOverride = modelData.value
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.models.tierNote
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
