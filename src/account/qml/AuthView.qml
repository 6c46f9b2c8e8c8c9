import QtQuick
import QtQuick.Layouts
import Quorvel

// The content of the sign-in window: the product panel on the left, the form column on the right.
// Everything it derives, enables or does on a key comes from `model`.
Item {
    id: root

    required property AuthViewModel model

    implicitWidth: 860
    implicitHeight: 600

    function fieldItem(field) {
        switch (field) {
        case "name": return nameInput;
        case "email": return emailInput;
        case "password": return root.model.isPasswordVisible ? passwordPlain : passwordSecure;
        case "otp": return codeInput;
        }
        return null;
    }
    function applyFocus() {
        const item = fieldItem(root.model.focusedField);
        if (item)
            item.forceActiveFocus();
        else if (root.activeFocusItem !== null)
            focusSink.forceActiveFocus();
    }

    Connections {
        target: root.model
        function onFocusedFieldChanged() { Qt.callLater(root.applyFocus) }
    }
    // Shown: load the browser sign-in providers again; gone (window closed): stop that load and
    // cancel a Google sign-in.
    Component.onCompleted: if (visible) root.model.contentShown()
    Component.onDestruction: if (root.model) root.model.contentHidden()
    onVisibleChanged: visible ? root.model.contentShown() : root.model.contentHidden()

    Item { id: focusSink; focus: false }

    // One line: a headline wider than the column is set smaller rather than cut off.
    component HeadlineText: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(28)
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: Theme.textSize(18)
        font.weight: Font.DemiBold
        font.letterSpacing: -0.6
        color: Theme.textPrimary
    }

    // A notice that slides in from the top while `message` is set and keeps its last text while
    // it leaves. It brings the body's gap below it.
    component NoticeReveal: AuthReveal {
        property string message
        property alias icon: notice.icon
        property alias kind: notice.kind
        shown: message.length > 0
        slides: true
        bottomGap: 16
        Component.onCompleted: notice.text = message
        onMessageChanged: if (message.length > 0) notice.text = message
        AuthNotice {
            id: notice
            width: parent.width
        }
    }

    FirstRunBackdrop { anchors.fill: parent }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        AuthProductPanel {
            Layout.preferredWidth: 470
            Layout.fillHeight: true
        }

        Rectangle {
            Layout.preferredWidth: 390
            Layout.fillHeight: true
            color: Qt.rgba(13 / 255, 14 / 255, 18 / 255, 0.78)

            Rectangle {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: Qt.rgba(1, 1, 1, 0.08)
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 36
                anchors.rightMargin: 36
                anchors.topMargin: 42
                anchors.bottomMargin: 28
                spacing: 0

                RowLayout {
                    spacing: 9
                    Image {
                        source: "account/qml/assets/QuorvelLogo.svg"
                        sourceSize: Qt.size(34, 34)
                        Layout.preferredWidth: 17
                        Layout.preferredHeight: 17
                        opacity: 0.88
                    }
                    Text {
                        text: "QUORVEL"
                        font.family: Theme.roundedFontFamily
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Bold
                        font.letterSpacing: 1.8
                        color: Qt.rgba(1, 1, 1, 0.76)
                    }
                }
                Item { Layout.fillHeight: true; Layout.minimumHeight: 22 }

                // Main block: heading and body.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 24

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        // A new headline cross-fades with the old one.
                        Item {
                            id: headline
                            objectName: "headline"
                            readonly property string text: root.model.headline
                            property string previous
                            Layout.fillWidth: true
                            implicitHeight: headlineText.implicitHeight
                            Accessible.role: Accessible.Heading
                            Accessible.name: text

                            HeadlineText {
                                id: headlineLeaving
                                width: parent.width
                                opacity: 0
                                Accessible.ignored: true
                            }
                            HeadlineText {
                                id: headlineText
                                width: parent.width
                                text: headline.text
                                Accessible.ignored: true
                            }
                            Component.onCompleted: previous = text
                            onTextChanged: {
                                if (text === previous)
                                    return;
                                headlineLeaving.text = previous;
                                previous = text;
                                crossFade.stop();
                                if (AccessibilitySettings.reduceMotion) {
                                    headlineLeaving.opacity = 0;
                                    headlineText.opacity = 1;
                                } else {
                                    crossFade.start();
                                }
                            }
                            ParallelAnimation {
                                id: crossFade
                                NumberAnimation {
                                    target: headlineLeaving; property: "opacity"; from: 1; to: 0
                                    duration: 180; easing.type: Easing.OutQuad
                                }
                                NumberAnimation {
                                    target: headlineText; property: "opacity"; from: 0; to: 1
                                    duration: 180; easing.type: Easing.OutQuad
                                }
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: root.model.subheadline
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(12.5)
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Math.ceil(12.5 * 1.21) + 2
                        }
                    }

                    // Body: the notices, then the credentials form or the code entry. Its parts bring
                    // their own gaps, so that coming and going they open and close their room smoothly.
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        NoticeReveal {
                            objectName: "errorNotice"
                            Layout.fillWidth: true
                            message: root.model.errorMessage
                            icon: "exclamationmark"
                            kind: AuthNotice.Error
                        }
                        NoticeReveal {
                            objectName: "infoNotice"
                            Layout.fillWidth: true
                            message: root.model.infoMessage
                            icon: "checkmark"
                            kind: AuthNotice.Success
                        }

                        // The form and the code entry cross-fade in one place whose height moves
                        // from the one to the other.
                        Item {
                            id: screens
                            objectName: "screens"
                            property real codeProgress: root.model.awaitingOTP ? 1 : 0
                            Behavior on codeProgress {
                                enabled: !AccessibilitySettings.reduceMotion
                                NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
                            }
                            Layout.fillWidth: true
                            implicitHeight: credentials.implicitHeight
                                            + (codeEntry.implicitHeight - credentials.implicitHeight) * codeProgress

                            // Credentials form.
                            ColumnLayout {
                                id: credentials
                                objectName: "credentials"
                                width: parent.width
                                opacity: 1 - screens.codeProgress
                                visible: !root.model.awaitingOTP || opacity > 0
                                enabled: !root.model.awaitingOTP
                                spacing: 0

                                AuthModePicker {
                                    Layout.fillWidth: true
                                    isCreatingAccount: root.model.isCreatingAccount
                                    onChoose: creatingAccount => root.model.chooseMode(creatingAccount)
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 16
                                    visible: root.model.googleEnabled
                                    spacing: 0
                                    AuthProviderButton {
                                        Layout.fillWidth: true
                                        providerName: "Google"
                                        waiting: root.model.oauthInProgress
                                        onClicked: root.model.startGoogleSignIn()
                                    }
                                    AuthReveal {
                                        objectName: "cancelGoogle"
                                        Layout.fillWidth: true
                                        shown: root.model.oauthInProgress
                                        topGap: 14
                                        AuthTextButton {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: qsTr("Cancel and use email instead")
                                            onClicked: root.model.cancelGoogleSignIn()
                                        }
                                    }
                                    AuthOrDivider {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 14
                                    }
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 16
                                    spacing: 0

                                    AuthReveal {
                                        objectName: "nameField"
                                        Layout.fillWidth: true
                                        shown: root.model.isCreatingAccount
                                        slides: true
                                        bottomGap: 13
                                        AuthField {
                                            width: parent.width
                                            label: qsTr("Name")
                                            isFocused: root.model.focusedField === "name"
                                            AuthTextInput {
                                                id: nameInput
                                                placeholderText: qsTr("How should Quorvel address you?")
                                                text: root.model.name
                                                onTextEdited: root.model.name = text
                                                onActiveFocusChanged: if (activeFocus) root.model.focusedField = "name"
                                                Keys.onReturnPressed: root.model.returnPressedIn("name")
                                                Keys.onEnterPressed: root.model.returnPressedIn("name")
                                            }
                                        }
                                    }
                                    AuthField {
                                        Layout.fillWidth: true
                                        label: qsTr("Email")
                                        isFocused: root.model.focusedField === "email"
                                        AuthTextInput {
                                            id: emailInput
                                            placeholderText: "you@example.com"
                                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                                            text: root.model.email
                                            onTextEdited: root.model.email = text
                                            onActiveFocusChanged: if (activeFocus) root.model.focusedField = "email"
                                            Keys.onReturnPressed: root.model.returnPressedIn("email")
                                            Keys.onEnterPressed: root.model.returnPressedIn("email")
                                        }
                                    }
                                    AuthField {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 13
                                        label: qsTr("Password")
                                        isFocused: root.model.focusedField === "password"
                                        Item {
                                            anchors.fill: parent
                                            AuthTextInput {
                                                id: passwordSecure
                                                width: parent.width - 28
                                                visible: !root.model.isPasswordVisible
                                                echoMode: TextInput.Password
                                                passwordCharacter: "•"
                                                placeholderText: qsTr("Password")
                                                text: root.model.password
                                                onTextEdited: root.model.password = text
                                                onActiveFocusChanged: if (activeFocus) root.model.focusedField = "password"
                                                Keys.onReturnPressed: root.model.returnPressedIn("password")
                                                Keys.onEnterPressed: root.model.returnPressedIn("password")
                                                Accessible.ignored: true
                                                MaskedFieldAccess {
                                                    field: passwordSecure
                                                    name: qsTr("Password")
                                                }
                                            }
                                            AuthTextInput {
                                                id: passwordPlain
                                                width: parent.width - 28
                                                visible: root.model.isPasswordVisible
                                                placeholderText: qsTr("Password")
                                                text: root.model.password
                                                onTextEdited: root.model.password = text
                                                onActiveFocusChanged: if (activeFocus) root.model.focusedField = "password"
                                                Keys.onReturnPressed: root.model.returnPressedIn("password")
                                                Keys.onEnterPressed: root.model.returnPressedIn("password")
                                            }
                                            PlainClickableButton {
                                                id: reveal
                                                anchors.right: parent.right
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: 20
                                                height: 20
                                                focusPolicy: Qt.NoFocus
                                                Accessible.name: root.model.isPasswordVisible ? qsTr("Hide password") : qsTr("Show password")
                                                contentItem: Symbol {
                                                    name: root.model.isPasswordVisible ? "eye.slash" : "eye"
                                                    size: 11
                                                    color: Theme.textTertiary
                                                }
                                                onClicked: {
                                                    root.model.isPasswordVisible = !root.model.isPasswordVisible;
                                                    if (root.model.focusedField === "password")
                                                        Qt.callLater(root.applyFocus);
                                                }
                                                HoverHandler { id: revealHover }
                                                GlassTooltip {
                                                    shown: revealHover.hovered
                                                    text: reveal.Accessible.name
                                                }
                                            }
                                        }
                                    }
                                }

                                AuthPrimaryButton {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 16
                                    text: root.model.primaryTitle
                                    loading: root.model.isLoading
                                    looksEnabled: root.model.canSubmit
                                    enabled: root.model.canSubmit
                                    onClicked: root.model.submit()
                                }

                                AuthReveal {
                                    objectName: "terms"
                                    Layout.fillWidth: true
                                    shown: root.model.isCreatingAccount
                                    topGap: 16
                                    Text {
                                        width: parent.width
                                        textFormat: Text.StyledText
                                        wrapMode: Text.Wrap
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(10.5)
                                        color: Theme.textTertiary
                                        linkColor: Theme.textSecondary
                                        text: qsTr("By continuing, you agree to the <a href=\"%1\">Terms</a> and <a href=\"%2\">Privacy Policy</a>.")
                                              .arg(root.model.termsUrl).arg(root.model.privacyUrl)
                                        onLinkActivated: link => Qt.openUrlExternally(link)
                                        HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
                                    }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 16
                                    visible: !root.model.backendConfigured
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(10.5)
                                    color: Qt.rgba(1, 159 / 255, 10 / 255, 0.84)
                                    text: qsTr("Authentication isn’t configured. Add the Supabase anonymous key in Config.")
                                }
                            }

                            // Code entry.
                            ColumnLayout {
                                id: codeEntry
                                objectName: "codeEntry"
                                width: parent.width
                                opacity: screens.codeProgress
                                visible: root.model.awaitingOTP || opacity > 0
                                enabled: root.model.awaitingOTP
                                spacing: 16

                                AuthField {
                                    Layout.fillWidth: true
                                    label: qsTr("Verification code")
                                    isFocused: root.model.focusedField === "otp"
                                    AuthTextInput {
                                        id: codeInput
                                        placeholderText: "000000"
                                        font.family: Theme.monoFontFamily
                                        font.pointSize: Theme.textSize(22)
                                        font.weight: Font.DemiBold
                                        font.letterSpacing: 8
                                        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                                        text: root.model.otpCode
                                        onTextEdited: {
                                            root.model.otpCode = text;
                                            if (text !== root.model.otpCode)
                                                text = root.model.otpCode;
                                        }
                                        onActiveFocusChanged: if (activeFocus) root.model.focusedField = "otp"
                                        Keys.onReturnPressed: root.model.returnPressedIn("otp")
                                        Keys.onEnterPressed: root.model.returnPressedIn("otp")
                                    }
                                }
                                AuthPrimaryButton {
                                    Layout.fillWidth: true
                                    text: qsTr("Verify and continue")
                                    loading: root.model.isLoading
                                    looksEnabled: root.model.codeReady
                                    enabled: root.model.codeReady
                                    onClicked: root.model.verify()
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    AuthTextButton {
                                        text: qsTr("Resend code")
                                        onClicked: root.model.resendCode()
                                    }
                                    Item { Layout.fillWidth: true }
                                    AuthTextButton {
                                        text: qsTr("Change email")
                                        onClicked: root.model.changeEmail()
                                    }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: qsTr("Delivery can take a minute. Check spam or junk before requesting another code.")
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(10.5)
                                    color: Theme.textTertiary
                                    wrapMode: Text.Wrap
                                    lineHeightMode: Text.FixedHeight
                                    lineHeight: Math.ceil(10.5 * 1.21) + 2
                                }
                            }
                        }
                    }
                }

                Item { Layout.fillHeight: true; Layout.minimumHeight: 18 }

                RowLayout {
                    spacing: 7
                    Symbol {
                        name: "lock.shield"
                        size: 10
                        color: Theme.textTertiary
                    }
                    Text {
                        text: qsTr("Your session is stored in the system keyring.")
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        color: Theme.textTertiary
                    }
                }
            }
        }
    }
}
