import QtQuick 2.12
import QtQuick.Layouts 1.3
import QtQuick.Controls 2.12
import QtQuick.Controls.Material 2.3

// A switch of the left panel: a 30 by 16 track, blue when on and grey when off, with a
// round 16 by 16 knob at the end it is switched to.
Switch {
    id: control
    implicitWidth: 40
    implicitHeight: 20
    Layout.preferredWidth: 40
    Layout.preferredHeight: 20
    Material.accent: Material.Green

    indicator: Rectangle {
        implicitWidth: 30
        implicitHeight: 16
        x: control.leftPadding
        y: parent.height / 2 - height / 2
        radius: 8
        color: control.checked ? "#69c4fa" : "#a0a0a0"
        border.color: control.checked ? "#69c4fa" : "#cccccc"

        Rectangle {
            x: control.checked ? parent.width - width : 0
            width: 16
            height: 16
            radius: 8
            color: control.down ? "#cccccc" : "#ffffff"
            border.color: control.checked ? (control.down ? "#17a81a" : "#69c4fa") : "#999999"
        }
    }
}
