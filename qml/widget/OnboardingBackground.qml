import QtQuick

// The light violet wash behind the two onboarding pages.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#ECE8FF" }
        GradientStop { position: 0.4; color: "#F6F5FF" }
        GradientStop { position: 1.0; color: "#FFFFFF" }
    }
}
