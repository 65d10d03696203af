import QtQuick

// The clock of a turning cover: `turns` goes from 0 to `cycleTurns` in
// `cycleMs` and starts from 0 again. It steps `stepsPerSecond` times a second
// instead of at the display's rate: a slow turn looks the same, and every
// step redraws the window. It stands still (and asks for no frame) while not
// playing or not on screen; playing again goes on from where it stood.
Timer {
    id: root
    property real cycleTurns: 1
    property int cycleMs: 30000
    property int stepsPerSecond: 12
    property bool playing: false
    // The cover's item is visible: its page is on top and its part shown.
    property bool onScreen: true
    property real turns: 0
    // Once played, the clock counts as running; `paused` while it stands.
    readonly property bool started: m_started
    readonly property bool paused: m_started && !running
    property bool m_started: false

    interval: Math.round(1000 / stepsPerSecond)
    repeat: true
    running: playing && onScreen
    onPlayingChanged: if (playing) m_started = true
    Component.onCompleted: if (playing) m_started = true
    onTriggered: turns = (turns + cycleTurns * interval / cycleMs) % cycleTurns
}
