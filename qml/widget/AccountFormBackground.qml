import QtQuick

// The soft blue wash behind the sign-in, registration and recovery forms.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#E3EAFD" }
        GradientStop { position: 0.35; color: "#F5F7FE" }
        GradientStop { position: 1.0; color: "#FFFFFF" }
    }
}
