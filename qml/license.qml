import QtQuick 2.12
import QtQuick.Layouts 1.3
import QtQuick.Window 2.12
import QtQuick.Controls 2.5
import "notices.js" as Notices

Window {
    id: rootWindow
    objectName: "rootWindow"
    visible: true
    width: 640
    height: 320
    title: "Legal Information"

    ScrollView {
        width: rootWindow.width
        height: parent.height
        contentWidth: availableWidth

        Column {
            id: noticeColumn
            width: rootWindow.width
            padding: 10
            spacing: 10

            Text {
                id: tollivar_notice_title
                objectName: "tollivar_notice_title"
                width: noticeColumn.width
                rightPadding: 25
                wrapMode: Text.WordWrap
                font.bold: true
                text: "Tollivar Software Notice"
            }
            Text {
                id: tollivar_notice_content
                objectName: "tollivar_notice_content"
                width: noticeColumn.width
                rightPadding: 25
                wrapMode: Text.WordWrap
                text: "Tollivar shares the pictures and documents of the folder you choose on "
                      + "this computer with the Tollivar mobile app for Android and iOS on your "
                      + "home network. Use it only with phones and files that you own or may "
                      + "access, and keep the user names and passwords of its white list "
                      + "private: an empty white list admits every phone on the network.\n\n"
                      + "Tollivar is provided \"as is\", without warranty of any kind. Send "
                      + "questions about Tollivar or these terms to support@tollivar.app."
            }
            Text {
                id: licenseTitle
                objectName: "licenseTitle"
                width: noticeColumn.width
                rightPadding: 25
                wrapMode: Text.WordWrap
                font.bold: true
                text: "Open Source Software Notices"
            }
            Text {
                id: lcontent
                objectName: "lcontent"
                width: noticeColumn.width
                rightPadding: 25
                wrapMode: Text.WordWrap
                text: "This product contains the open-source software libraries listed below, "
                      + "each used under the licence reproduced with it."
            }
            Text {
                id: ldetail
                objectName: "ldetail"
                width: noticeColumn.width
                leftPadding: 0
                rightPadding: 25
                bottomPadding: 10
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: Notices.text
            }
        }
    }
}
