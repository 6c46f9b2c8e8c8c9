import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The team card: create or join a team; members and invites; for owners and admins the invite
// form and the team's provider keys.
GlassCard {
    id: root

    required property SettingsView model
    readonly property var team: model.teamCard

    component Caption: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
    component Heading: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10)
        font.weight: Font.DemiBold
        color: Theme.textTertiary
    }
    component CopyButton: GlassSecondaryButton {
        property string code
        objectName: "teamCopy-" + code
        text: root.team.copiedToken === code ? qsTr("Copied") : qsTr("Copy code")
        onClicked: root.team.copyCode(code)
    }

    icon: "person.2.fill"
    title: qsTr("Team")
    subtitle: team.subtitle
    Component.onCompleted: team.appeared()

    // Signed out: a team needs an account first.
    Caption {
        objectName: "teamSignedOut"
        visible: !root.model.isAuthenticated
        text: qsTr("Sign in to create or join a team.")
    }

    // No team yet: create one or join one.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.model.isAuthenticated && !root.team.hasMembership
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            GlassField {
                objectName: "teamName"
                Layout.fillWidth: true
                placeholderText: qsTr("Company name")
                text: root.team.newOrgName
                onTextEdited: root.team.newOrgName = text
            }
            RowLayout {
                Layout.fillWidth: true
                Caption { text: qsTr("Creates the team.") }
                GlassSecondaryButton {
                    objectName: "teamCreate"
                    text: qsTr("Create team")
                    enabled: root.team.canCreate
                    onClicked: root.team.createTeam()
                }
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: qsTr("Been invited?")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.Medium
                color: Theme.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                GlassField {
                    objectName: "teamJoinCode"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Paste your invite code")
                    text: root.team.joinToken
                    onTextEdited: root.team.joinToken = text
                }
                GlassSecondaryButton {
                    text: qsTr("Join")
                    enabled: root.team.canJoin
                    onClicked: root.team.join()
                }
            }
            Caption { text: qsTr("The invite has to be sent to the email address on this account.") }
        }
    }

    // Members and invites.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.team.hasMembership
        spacing: 8
        Heading { text: qsTr("MEMBERS") }
        Repeater {
            model: root.team.members
            delegate: RowLayout {
                id: memberRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        Layout.fillWidth: true
                        text: memberRow.modelData.label
                        elide: Text.ElideMiddle
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        color: Theme.textPrimary
                    }
                    Text {
                        text: memberRow.modelData.roleLabel
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10)
                        color: Theme.textTertiary
                    }
                }
                Caption {
                    Layout.fillWidth: false
                    visible: memberRow.modelData.removable && memberRow.modelData.pending
                    text: qsTr("Remove?")
                }
                GlassSecondaryButton {
                    visible: memberRow.modelData.removable && memberRow.modelData.pending
                    text: qsTr("Cancel")
                    onClicked: root.team.cancelRemoval()
                }
                GlassSecondaryButton {
                    visible: memberRow.modelData.removable
                    text: qsTr("Remove")
                    enabled: !root.team.busy
                    onClicked: memberRow.modelData.pending ? root.team.confirmRemoval(memberRow.modelData.userId)
                                                           : root.team.askRemoval(memberRow.modelData.userId)
                }
            }
        }
        Heading {
            Layout.topMargin: 4
            visible: root.team.invites.length > 0
            text: qsTr("INVITED")
        }
        Repeater {
            model: root.team.invites
            delegate: RowLayout {
                id: inviteRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                Text {
                    Layout.fillWidth: true
                    text: inviteRow.modelData.email
                    elide: Text.ElideMiddle
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    color: Theme.textSecondary
                }
                CopyButton { code: inviteRow.modelData.token }
                GlassSecondaryButton {
                    text: qsTr("Revoke")
                    enabled: !root.team.busy
                    onClicked: root.team.revoke(inviteRow.modelData.token)
                }
            }
        }
    }

    // Inviting and the team's provider keys, for owners and admins.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.team.hasMembership && root.team.canManage
        spacing: 8
        GlassInnerDivider { Layout.fillWidth: true }
        Heading { text: qsTr("INVITE SOMEONE") }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            GlassField {
                objectName: "teamInviteEmail"
                Layout.fillWidth: true
                placeholderText: qsTr("name@company.com")
                text: root.team.inviteEmail
                onTextEdited: root.team.inviteEmail = text
            }
            GlassComboBox {
                Layout.preferredWidth: 92
                model: [qsTr("Member"), qsTr("Admin")]
                currentIndex: root.team.inviteRole === "admin" ? 1 : 0
                onActivated: index => root.team.inviteRole = index === 1 ? "admin" : "member"
            }
            GlassSecondaryButton {
                text: qsTr("Invite")
                enabled: root.team.canInvite
                onClicked: root.team.sendInvite()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: root.team.lastInviteToken.length > 0
            spacing: 8
            Caption { text: qsTr("Send them this code — Quorvel doesn't email it.") }
            CopyButton { code: root.team.lastInviteToken }
        }
        Caption { text: root.team.roleCaption }

        GlassInnerDivider { Layout.fillWidth: true }
        Heading { text: qsTr("TEAM PROVIDER KEY") }
        RowLayout {
            spacing: 5
            Repeater {
                model: root.team.providers
                delegate: PlainClickableButton {
                    id: chip
                    required property var modelData
                    PanelToolTip.text: modelData.tooltip
                    PanelToolTip.visible: hovered
                    onClicked: root.team.selectProvider(modelData.name)
                    contentItem: RowLayout {
                        spacing: 4
                        Rectangle {
                            implicitWidth: 5
                            implicitHeight: 5
                            radius: 2.5
                            color: chip.modelData.configured ? Qt.rgba(0.3, 0.85, 0.45, 0.65) : Qt.rgba(1, 1, 1, 0.16)
                        }
                        Text {
                            text: chip.modelData.label
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(10.5)
                            font.weight: Font.Medium
                            color: chip.modelData.selected ? Theme.textPrimary : Theme.textTertiary
                        }
                    }
                    leftPadding: 7
                    rightPadding: 7
                    topPadding: 4
                    bottomPadding: 4
                    background: Rectangle {
                        radius: 6
                        color: chip.modelData.selected ? Qt.rgba(1, 1, 1, 0.09) : "transparent"
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            GlassField {
                id: teamKey
                objectName: "teamProviderKey"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                placeholderText: root.team.keyPlaceholder
                text: root.team.providerKeyDraft
                onTextEdited: root.team.providerKeyDraft = text
                Accessible.ignored: true
                MaskedFieldAccess {
                    field: teamKey
                    name: root.team.keyPlaceholder
                }
            }
            GlassSecondaryButton {
                text: qsTr("Save")
                enabled: root.team.canSaveKey
                onClicked: root.team.saveKey()
            }
        }
        Caption {
            text: qsTr("Every member's computer uses this key ahead of any key the member entered. Every member can read it from their own computer, so rotate it here when someone leaves: their copy then stops working.")
        }
        GlassSecondaryButton {
            visible: root.team.selectedProviderConfigured
            text: root.team.removeKeyTitle
            enabled: !root.team.busy
            onClicked: root.team.removeKey()
        }
    }

    Text {
        objectName: "teamError"
        Layout.fillWidth: true
        visible: text.length > 0
        text: root.team.errorText
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Qt.rgba(1, 0.27, 0.23, 0.9)
        wrapMode: Text.Wrap
    }
}
