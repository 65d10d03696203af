#pragma once

// SIGTERM (what a desktop's logout, systemd or `kill` sends) ends the app as
// a closed window does: the event loop ends and what runs at quit runs,
// instead of the process dying where it stands.
namespace QuitSignals {

// Call once, after the application object exists.
void install();

} // namespace QuitSignals
