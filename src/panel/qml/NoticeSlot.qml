import QtQuick
import QtQuick.Layouts
import Quorvel

// The notice row of the compact column: the secret warning, the recapture prompt or the freshness
// warning, 14 in from each side; it fades in and out, keeping the last row while it fades out.
Item {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    readonly property string notice: viewState ? viewState.noticeSlot : ""
    // The row drawn: the notice, or the one fading out.
    property string shownNotice
    readonly property QtObject viewModel: viewState ? viewState.viewModel : null
    readonly property string dismissTooltip: viewState ? viewState.dismissTooltip : ""

    readonly property string secretText: viewState ? viewState.secretWarningText : ""
    // The warning drawn: the current text, or the one fading out.
    property string shownSecretText

    onNoticeChanged: if (notice !== "") shownNotice = notice
    onSecretTextChanged: if (secretText !== "") shownSecretText = secretText
    Component.onCompleted: {
        shownNotice = notice
        shownSecretText = secretText
    }

    implicitHeight: shownNotice === "recapture" ? 40 : Math.max(40, (shownNotice === "secretWarning"
        ? secretWarning.implicitHeight : freshness.implicitHeight))
    visible: opacity > 0
    opacity: notice !== "" ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }

    SecretWarningRow {
        id: secretWarning
        objectName: "secretWarningRow"
        x: 14
        width: root.width - 28
        anchors.verticalCenter: parent.verticalCenter
        visible: root.shownNotice === "secretWarning"
        spacing: 9
        text: root.shownSecretText
        dismissTooltip: root.dismissTooltip
        onDismissed: root.viewState.dismissNotice("secretWarning")
    }

    RecaptureRow {
        objectName: "recaptureRow"
        readonly property var notice: root.viewState ? root.viewState.recaptureNotice : ({})
        x: 14
        width: root.width - 28
        anchors.verticalCenter: parent.verticalCenter
        visible: root.shownNotice === "recapture"
        spacing: 9
        text: notice.text || ""
        buttonTitle: notice.buttonTitle || ""
        buttonTooltip: notice.buttonTooltip || ""
        buttonSymbol: notice.buttonSymbol || ""
        showsSpinner: notice.showsSpinner === true
        buttonEnabled: notice.buttonEnabled === true
        dismissTooltip: root.dismissTooltip
        onCaptureRequested: if (root.viewModel) root.viewModel.recaptureScreenContext()
        onDismissed: root.viewState.dismissNotice("recapture")
    }

    FreshnessRow {
        id: freshness
        objectName: "freshnessRow"
        readonly property var notice: root.viewState ? root.viewState.freshnessNotice : ({})
        x: 14
        width: root.width - 28
        anchors.verticalCenter: parent.verticalCenter
        visible: root.shownNotice === "freshnessWarning"
        spacing: 9
        canEnableWebSearch: notice.canEnableWebSearch === true
        modelLabel: notice.modelLabel || ""
        text: notice.text || ""
        buttonTitle: notice.buttonTitle || ""
        buttonTooltip: notice.buttonTooltip || ""
        dismissTooltip: root.dismissTooltip
        onEnableRequested: if (root.viewModel) root.viewModel.enableWebSearch()
        onDismissed: root.viewState.dismissNotice("freshnessWarning")
    }
}
