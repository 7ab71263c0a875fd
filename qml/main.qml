import QtQuick 2.12
import QtQuick.Layouts 1.3
import QtQuick.Window 2.12
import QtQuick.Dialogs 1.3
import QtQuick.Controls 2.12
import QtQuick.Controls.Material 2.3
import Tollivar 1.0

Window {
    id: window
    objectName: "window"
    visible: true
    width: 960
    height: 600
    title: "Tollivar"

    // What the panels show and change, one object each, given by the program.
    required property ServerFacts serverFacts
    required property StartSwitches startSwitches
    required property ShareChoice shareChoice
    required property PhoneAccess phoneAccess
    required property ClientModel phones
    required property DesktopSearch desktopSearch
    required property ProblemList problems

    // Takes the focus away from the search box when the background is clicked.
    MouseArea {
        id: backupMouse
        objectName: "backupMouse"
        anchors.fill: parent
        onPressed: {
            console.log("root press")
            root.forceActiveFocus()
        }
    }

    AccountsPanel {
        id: accountsPanel
        objectName: "accountsPanel"
        access: window.phoneAccess
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        title: "Choose Search Folder"
        selectFolder: true
        folder: shortcuts.home
        onAccepted: {
            console.log("You choose: " + fileDialog.folder)
            window.shareChoice.doBrowse(fileDialog.folder)
        }
        onRejected: console.log("Canceled")
    }

    Rectangle {
        id: root
        objectName: "root"
        width: 320
        height: parent.height
        color: "#EDEDED"

        Column {
            id: rootColumn
            objectName: "rootColumn"
            padding: 10
            spacing: 10

            RowLayout {
                width: root.width - 20
                Text {
                    text: "Server Name"
                    color: "black"
                }
                Text {
                    id: serverNameValue
                    objectName: "serverNameValue"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: window.serverFacts.serverName
                    color: "black"
                }
            }

            RowLayout {
                width: root.width - 20
                Text {
                    text: "Server ID"
                    color: "black"
                }
                Text {
                    id: serverIdValue
                    objectName: "serverIdValue"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: window.serverFacts.serverID
                    color: "black"
                }
            }

            RowLayout {
                width: root.width - 20
                Text {
                    id: discoveryLabel
                    objectName: "discoveryLabel"
                    Layout.fillWidth: true
                    text: disSwitch.checked ? "Discovery ON" : "Discovery OFF"
                    color: "black"
                }
                PanelSwitch {
                    id: disSwitch
                    objectName: "disSwitch"
                    // Off unless the program was started with discovery on.
                    checked: window.startSwitches.advertising
                    onToggled: checked ? window.startSwitches.startAdvertising()
                                       : window.startSwitches.stopAdvertising()
                }
            }

            RowLayout {
                width: root.width - 20
                Text {
                    id: loginStartLabel
                    objectName: "loginStartLabel"
                    Layout.fillWidth: true
                    text: "Start at login"
                    color: "black"
                }
                PanelSwitch {
                    id: loginStartSwitch
                    objectName: "loginStartSwitch"
                    checked: window.startSwitches.startAtLogin
                    onToggled: {
                        window.startSwitches.startAtLogin = checked
                        // Shows what was done: the entry may not have been writable.
                        checked = Qt.binding(function () { return window.startSwitches.startAtLogin })
                    }
                }
            }

            RowLayout {
                width: root.width - 20
                Text {
                    Layout.fillWidth: true
                    text: "Search Folder"
                    color: "black"
                }
                Button {
                    id: browseButton
                    objectName: "browseButton"
                    Layout.preferredWidth: 70
                    Layout.preferredHeight: 30
                    text: "Browse"
                    font.pixelSize: 10
                    onClicked: fileDialog.open()
                }
            }

            Text {
                id: searchFolderText
                objectName: "searchFolderText"
                width: 300
                elide: Text.ElideLeft
                text: window.shareChoice.searchFolder === "" ? "Please select search folder."
                                                         : window.shareChoice.searchFolder
                color: window.shareChoice.searchFolder === "" ? "red" : "black"
            }

            RowLayout {
                width: root.width - 20
                Text {
                    id: modernPicturesLabel
                    objectName: "modernPicturesLabel"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "Share HEIC, AVIF and WebP pictures"
                    color: "black"
                }
                PanelSwitch {
                    id: modernPicturesSwitch
                    objectName: "modernPicturesSwitch"
                    checked: window.shareChoice.modernPictures
                    onToggled: {
                        window.shareChoice.modernPictures = checked
                        checked = Qt.binding(function () { return window.shareChoice.modernPictures })
                    }
                }
            }

            // What a phone checks to be sure it talks to this server: the SHA-256
            // fingerprint of the certificate, 64 hex digits in two lines of eight groups.
            Text {
                text: "Certificate Fingerprint (SHA-256)"
                color: "black"
            }
            Text {
                id: fingerprintText
                objectName: "fingerprintText"
                width: 300
                topPadding: -6
                font.family: "monospace"
                font.pixelSize: 12
                textFormat: Text.PlainText
                readonly property string fingerprint: window.serverFacts.certificateFingerprint
                text: fingerprint === "" ? "No certificate: phones cannot connect."
                                         : fingerprint.substring(0, 39) + "\n" + fingerprint.substring(40)
                color: fingerprint === "" ? "red" : "black"
            }
            // The file to copy to a phone so that it trusts this server.
            Text {
                id: caCertificateText
                objectName: "caCertificateText"
                width: 300
                visible: window.serverFacts.caCertificate !== ""
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                font.pixelSize: 11
                text: "Phones trust: " + window.serverFacts.caCertificate
                color: "black"
            }

            // Where to point a phone when it does not find the server by itself.
            RowLayout {
                width: root.width - 20
                Text {
                    Layout.alignment: Qt.AlignTop
                    text: "Address"
                    color: "black"
                }
                Column {
                    Layout.fillWidth: true
                    Repeater {
                        model: window.serverFacts.lanAddresses
                        Text {
                            objectName: "addressLine"
                            width: parent.width
                            horizontalAlignment: Text.AlignRight
                            elide: Text.ElideLeft
                            textFormat: Text.PlainText
                            text: modelData
                            color: "black"
                        }
                    }
                    Text {
                        objectName: "noAddressLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        visible: window.serverFacts.lanAddresses.length === 0
                        text: "No network"
                        color: "red"
                    }
                }
            }

            RowLayout {
                width: root.width - 20
                Text {
                    id: accountCountText
                    objectName: "accountCountText"
                    Layout.fillWidth: true
                    readonly property int count: window.phoneAccess.accounts.count
                    text: count === 0 ? "No Accounts" : count === 1 ? "1 Account" : count + " Accounts"
                    color: "black"
                }
                Button {
                    id: accountsButton
                    objectName: "accountsButton"
                    Layout.preferredWidth: 90
                    Layout.preferredHeight: 30
                    text: "Accounts"
                    font.pixelSize: 10
                    onClicked: accountsPanel.open()
                }
            }

            Text {
                id: openAccessWarning
                objectName: "openAccessWarning"
                width: 300
                visible: window.phoneAccess.accounts.count === 0
                wrapMode: Text.WordWrap
                text: "Any phone on your network can connect. Add an account to choose who gets in."
                color: "red"
            }

            // Failures the user must act on, one line each.
            Repeater {
                model: window.problems.texts
                Text {
                    objectName: "problemLine"
                    width: 300
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: modelData
                    color: "red"
                }
            }
        }
    }

    Rectangle {
        id: listView_bg
        objectName: "listView_bg"
        x: 320
        width: parent.width - 320
        height: parent.height
        color: "#F7F7F7"
    }

    ListView {
        id: listView
        objectName: "listView"
        x: 0
        y: rootColumn.height - 10
        width: 320
        height: window.height - rootColumn.height - 30
        leftMargin: 10
        topMargin: 10
        clip: true
        model: window.phones
        delegate: contactsDelegate
    }

    Component {
        id: contactsDelegate

        Rectangle {
            id: phoneRow
            width: ListView.view.width - 20
            height: emailAddress.height + ipAddress.height + 18
            border.color: "#E8E8E8"
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#F5F5F5" }
                GradientStop { position: 0.5; color: "#F0F0F0" }
                GradientStop { position: 1.0; color: "#F5F5F5" }
            }

            Text {
                id: emailAddress
                objectName: "emailAddress"
                x: 8
                y: 8
                textFormat: Text.PlainText
                text: model.name
                color: model.name === "Unknown Device" ? "red" : "green"
            }
            Text {
                id: ipAddress
                objectName: "ipAddress"
                x: 8
                y: emailAddress.y + emailAddress.height + 2
                textFormat: Text.PlainText
                text: model.ip
                color: model.name === "Unknown Device" ? "red" : "green"
            }
        }
    }

    Rectangle {
        id: button
        objectName: "button"
        width: 320
        height: 30
        anchors.bottom: parent.bottom
        color: "#EDEDED"

        Text {
            anchors.fill: parent
            leftPadding: 10
            bottomPadding: 10
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            text: "Legal Information"
            color: "green"
        }

        MouseArea {
            id: mouseArea
            objectName: "mouseArea"
            anchors.fill: parent
            onPressed: function (mouse) {
                console.log("onPressed " + mouse.x + " " + mouse.y)
                button.forceActiveFocus()
            }
            onReleased: {
                console.log("onReleased")
                button.focus = false
                // A new window on every click; closed windows are not brought back.
                var legalWindow = Qt.createComponent(Qt.resolvedUrl("license.qml")).createObject(root)
                legalWindow.show()
            }
        }
    }

    TextField {
        id: searchInput
        objectName: "searchInput"
        x: 370
        y: 10
        width: window.width - 420
        leftPadding: 5
        rightPadding: 5
        placeholderText: "Your search here"

        // Only the bottom edge of the frame stays inside the clipped area: one grey
        // underline, 10 above the field's bottom.
        background: Item {
            clip: true
            Rectangle {
                x: -1
                y: -1
                width: parent.width + 2
                height: parent.height - 9
                color: "#F7F7F7"
                border.width: 1
                border.color: "#909090"
            }
        }

        onTextChanged: console.log("onTextChanged: " + text)
        onEditingFinished: {
            console.log("onEditingFinished: " + text)
            if (text === "")
                return
            searchListView.positionViewAtBeginning()
            root.forceActiveFocus()
            window.desktopSearch.doSearch(text)
        }
    }

    Item {
        id: closeContainer
        objectName: "closeContainer"
        x: searchInput.x + searchInput.width
        y: searchInput.y
        width: 20
        height: searchInput.height

        MouseArea {
            id: clearButton
            objectName: "clearButton"
            anchors.fill: parent
            onPressed: {
                searchInput.text = ""
                window.desktopSearch.clearSearch()
            }
        }
        Image {
            id: closeimage
            objectName: "closeimage"
            source: "close_icon.png"
            width: 10
            height: 10
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.verticalCenter
        }
    }

    Item {
        id: searchContainer
        objectName: "searchContainer"
        x: searchInput.x - 20
        y: searchInput.y
        width: 20
        height: searchInput.height

        Image {
            source: "search.png"
            width: 15
            height: 15
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
        }
    }

    // The search engine's state: indexing progress, ready, or why search is unavailable.
    Text {
        id: searchStatusText
        objectName: "searchStatusText"
        x: searchInput.x + searchInput.leftPadding
        y: searchInput.y + searchInput.height - 6
        width: searchInput.width - searchInput.leftPadding
        visible: text !== ""
        elide: Text.ElideRight
        font.pixelSize: 11
        textFormat: Text.PlainText // a reason may quote a file name or an engine's message
        text: window.desktopSearch.status
        color: window.desktopSearch.unavailable ? "red" : "#606060"
    }

    ListView {
        id: searchListView
        objectName: "searchListView"
        x: 320
        y: searchStatusText.visible ? searchStatusText.y + searchStatusText.height - 6 : 45
        width: window.width - 320
        height: window.height - y - 10
        leftMargin: 10
        topMargin: 10
        clip: true
        model: window.desktopSearch.results
        delegate: searchDelegate
    }

    Component {
        id: searchDelegate

        Rectangle {
            id: resultRow
            width: ListView.view.width - 20
            height: fmtname.height + ip.height + 18
            border.color: "#E8E8E8"
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#F5F5F5" }
                GradientStop { position: 0.5; color: "#F0F0F0" }
                GradientStop { position: 1.0; color: "#F5F5F5" }
            }

            Text {
                id: fmtname
                objectName: "fmtname"
                x: 8
                y: 8
                width: resultRow.ListView.view.width - 30
                wrapMode: Text.Wrap
                font.bold: true
                // Document text, never markup: a document must not style or load anything.
                textFormat: Text.PlainText
                text: model.fmtname
            }
            Text {
                id: ip
                objectName: "ip"
                x: 8
                y: fmtname.y + fmtname.height + 5
                width: resultRow.ListView.view.width - 30
                wrapMode: Text.Wrap
                maximumLineCount: 3
                textFormat: Text.PlainText
                text: model.ip
            }
            MouseArea {
                anchors.fill: parent
                onPressed: {
                    console.log("listview onPressed")
                    resultRow.border.color = "blue"
                }
                onReleased: {
                    console.log("listview onReleased")
                    resultRow.border.color = "#E8E8E8"
                }
                onClicked: {
                    resultRow.ListView.view.currentIndex = index
                    console.log("listview clicked: " + index + " " + model.fmtname)
                    window.desktopSearch.openFile(model.name)
                }
            }
        }
    }
}
