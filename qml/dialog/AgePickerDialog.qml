import QtQuick
import Heyin

// The age-range sheet; "确认" closes with {"data": 1..6}.
Item {
    id: root
    objectName: "agePickerDialog"
    required property RouteEntry route
    implicitWidth: 390
    implicitHeight: 250

    AgePickerViewModel { id: vm }
    ProfileWheelSheet { anchors.fill: parent; viewModel: vm }
}
