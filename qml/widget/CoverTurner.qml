import QtQuick
import Heyin

// The clock of a turning cover: `turns` goes from 0 to `cycleTurns` in
// `cycleMs` and starts from 0 again. It steps `stepsPerSecond` times a second
// instead of at the display's rate: a slow turn looks the same, and every
// step redraws the window. It stands still (and asks for no frame) while not
// playing, not on screen or its window is not shown (minimised, unmapped);
// playing again goes on from where it stood.
//
// With `followsBeat`, the clock has no timer of its own: it steps at each
// change of `beat` (the player's position, which the page redraws anyway),
// by the time gone since its last step, so the cover turns in the frames
// the time and the slider take and adds none. It then stands while the
// position does.
Timer {
    id: root
    property real cycleTurns: 1
    property int cycleMs: 30000
    property int stepsPerSecond: 12
    property bool playing: false
    // The cover's item is visible: its page is on top and its part shown.
    property bool onScreen: true
    property bool followsBeat: false
    property var beat
    property real turns: 0
    readonly property bool turning: playing && onScreen && WindowShown.shown
    // Once played, the clock counts as running; `paused` while it stands.
    readonly property bool started: m_started
    readonly property bool paused: m_started && !turning
    property bool m_started: false
    // When the last beat step was taken (ms since the epoch); 0 after a stand.
    property real m_steppedAt: 0

    // Names are reached through the id: an unqualified assignment took the
    // engine's slow by-name path on every step.
    function advance(ms) {
        root.turns = (root.turns + root.cycleTurns * ms / root.cycleMs) % root.cycleTurns
    }

    interval: Math.round(1000 / stepsPerSecond)
    repeat: true
    running: turning && !followsBeat
    onPlayingChanged: if (root.playing) root.m_started = true
    onTurningChanged: root.m_steppedAt = 0
    Component.onCompleted: if (root.playing) root.m_started = true
    onTriggered: root.advance(root.interval)
    onBeatChanged: {
        if (!root.followsBeat || !root.turning)
            return
        const now = Date.now()
        // The first beat after a stand steps as one timer step would; a
        // late beat steps at most two, so a stall never jumps the cover.
        const step = root.interval
        const gone = root.m_steppedAt > 0 ? Math.min(Math.max(now - root.m_steppedAt, 0), 2 * step) : step
        root.m_steppedAt = now
        root.advance(gone)
    }
}
