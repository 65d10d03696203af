import QtQuick
import Heyin

// The gender sheet; "确认" closes with {"data": 1} for "男", 2 for "女".
Item {
    id: root
    objectName: "genderPickerDialog"
    required property RouteEntry route
    implicitWidth: 390
    implicitHeight: 250

    GenderPickerViewModel { id: vm }
    ProfileWheelSheet { anchors.fill: parent; viewModel: vm }
}
