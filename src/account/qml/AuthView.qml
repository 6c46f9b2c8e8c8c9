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
    // Shown: load the browser sign-in providers again; gone (window closed): cancel a Google sign-in.
    Component.onCompleted: if (visible) root.model.contentShown()
    Component.onDestruction: root.model.contentHidden()
    onVisibleChanged: visible ? root.model.contentShown() : root.model.contentHidden()

    Item { id: focusSink; focus: false }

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
                        Text {
                            id: headline
                            Layout.fillWidth: true
                            text: root.model.headline
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(28)
                            font.weight: Font.DemiBold
                            font.letterSpacing: -0.6
                            color: Theme.textPrimary
                            Behavior on text {
                                enabled: !AccessibilitySettings.reduceMotion
                                SequentialAnimation {
                                    NumberAnimation { target: headline; property: "opacity"; to: 0; duration: 90; easing.type: Easing.OutQuad }
                                    PropertyAction {}
                                    NumberAnimation { target: headline; property: "opacity"; to: 1; duration: 90; easing.type: Easing.OutQuad }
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

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 16

                        AuthNotice {
                            Layout.fillWidth: true
                            visible: root.model.errorMessage.length > 0
                            icon: "exclamationmark"
                            kind: AuthNotice.Error
                            text: root.model.errorMessage
                        }
                        AuthNotice {
                            Layout.fillWidth: true
                            visible: root.model.infoMessage.length > 0
                            icon: "checkmark"
                            kind: AuthNotice.Success
                            text: root.model.infoMessage
                        }

                        // Credentials form.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: !root.model.awaitingOTP
                            spacing: 16

                            AuthModePicker {
                                Layout.fillWidth: true
                                isCreatingAccount: root.model.isCreatingAccount
                                onChoose: creatingAccount => root.model.chooseMode(creatingAccount)
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                visible: root.model.googleEnabled
                                spacing: 14
                                AuthProviderButton {
                                    Layout.fillWidth: true
                                    providerName: "Google"
                                    waiting: root.model.oauthInProgress
                                    onClicked: root.model.startGoogleSignIn()
                                }
                                AuthTextButton {
                                    Layout.alignment: Qt.AlignHCenter
                                    visible: root.model.oauthInProgress
                                    text: qsTr("Cancel and use email instead")
                                    onClicked: root.model.cancelGoogleSignIn()
                                }
                                AuthOrDivider { Layout.fillWidth: true }
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 13

                                AuthField {
                                    Layout.fillWidth: true
                                    visible: root.model.isCreatingAccount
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
                                text: root.model.primaryTitle
                                loading: root.model.isLoading
                                looksEnabled: root.model.canSubmit
                                enabled: root.model.canSubmit
                                onClicked: root.model.submit()
                            }

                            Text {
                                Layout.fillWidth: true
                                visible: root.model.isCreatingAccount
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
                            Text {
                                Layout.fillWidth: true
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
                            Layout.fillWidth: true
                            visible: root.model.awaitingOTP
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

                Item { Layout.fillHeight: true; Layout.minimumHeight: 18 }

                RowLayout {
                    spacing: 7
                    Symbol {
                        name: "lock.shield"
                        size: 10
                        color: Theme.textTertiary
                    }
                    Text {
                        text: qsTr("Your session is stored in the system Keychain.")
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        color: Theme.textTertiary
                    }
                }
            }
        }
    }
}
