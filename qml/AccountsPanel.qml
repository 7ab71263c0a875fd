import QtQuick 2.12
import QtQuick.Layouts 1.3
import QtQuick.Controls 2.12
import QtQuick.Controls.Material 2.3
import Tollivar 1.0

// The phone accounts: who may log in, a form to add one with a fresh password, and the
// logins that were refused lately. Passwords are never listed; a new one shows only
// while its account is being added.
Dialog {
    id: panel
    title: "Accounts"
    modal: true
    anchors.centerIn: parent
    width: Math.min(800, parent.width - 40)
    height: Math.min(540, parent.height - 40)
    standardButtons: Dialog.Close
    Material.accent: Material.Green

    // The accounts and the refused logins.
    required property PhoneAccess access

    // What the last change ran into; empty when it went well.
    property string problem: ""
    // The account just added, whose password stays on show until the next one.
    property string addedName: ""

    function startNewAccount() {
        addedName = ""
        nameField.text = ""
        passwordField.text = panel.access.accounts.newPassword()
    }

    function addAccount() {
        problem = panel.access.accounts.add(nameField.text, passwordField.text)
        if (problem === "")
            addedName = nameField.text
    }

    function removeAccount(row) {
        problem = panel.access.accounts.remove(row)
    }

    onAboutToShow: {
        problem = ""
        startNewAccount()
    }
    // A password is shown once only: nothing of it is kept once the panel is closed.
    onClosed: {
        addedName = ""
        passwordField.text = ""
    }

    RowLayout {
        anchors.fill: parent
        spacing: 24

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            spacing: 6

            Label {
                text: "Phones log in with one of these accounts."
                font.bold: true
            }

            ListView {
                id: accountList
                objectName: "accountList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                Label {
                    objectName: "noAccountsText"
                    width: accountList.width
                    visible: accountList.count === 0
                    wrapMode: Text.WordWrap
                    text: "No accounts: any phone on your network can connect."
                    color: "red"
                }

                model: panel.access.accounts
                ScrollBar.vertical: ScrollBar {}
                delegate: RowLayout {
                    width: ListView.view.width
                    Label {
                        objectName: "accountName"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.name
                    }
                    Button {
                        objectName: "removeButton"
                        flat: true
                        text: "Remove"
                        onClicked: panel.removeAccount(index)
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                text: panel.addedName === "" ? "New account" : "Account added"
                font.bold: true
            }
            TextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                enabled: panel.addedName === ""
                placeholderText: "User name"
                selectByMouse: true
                onAccepted: panel.addAccount()
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    readOnly: panel.addedName !== ""
                    placeholderText: "Password"
                    font.family: "monospace"
                    selectByMouse: true
                }
                Button {
                    objectName: "newPasswordButton"
                    visible: panel.addedName === ""
                    flat: true
                    text: "New"
                    onClicked: passwordField.text = panel.access.accounts.newPassword()
                }
                Button {
                    objectName: "copyButton"
                    flat: true
                    text: "Copy"
                    onClicked: {
                        passwordField.selectAll()
                        passwordField.copy()
                        passwordField.deselect()
                    }
                }
            }
            Label {
                objectName: "passwordNote"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: panel.addedName === ""
                      ? "Type this password on the phone, or one of your own. It is shown only now."
                      : "Type this password on the phone: it is not shown again."
            }
            Button {
                objectName: "addButton"
                text: panel.addedName === "" ? "Add Account" : "Add Another"
                highlighted: true
                onClicked: panel.addedName === "" ? panel.addAccount() : panel.startNewAccount()
            }
            Label {
                objectName: "accountProblem"
                Layout.fillWidth: true
                visible: panel.problem !== ""
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: panel.problem
                color: "red"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            spacing: 6

            Label {
                text: "Refused logins"
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "The last 20 logins turned away: a mistyped password, or a phone you do not know."
                color: "#606060"
            }
            ListView {
                id: refusedList
                objectName: "refusedList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 4
                model: panel.access.refusedLogins
                ScrollBar.vertical: ScrollBar {}

                Label {
                    objectName: "noRefusalsText"
                    visible: refusedList.count === 0
                    text: "None so far."
                    color: "#606060"
                }
                delegate: Column {
                    width: ListView.view.width
                    Label {
                        objectName: "refusedName"
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.name
                    }
                    Label {
                        objectName: "refusedDetail"
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: model.address + "   " + model.time
                        color: "#606060"
                    }
                }
            }
        }
    }
}
