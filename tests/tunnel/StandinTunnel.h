#pragma once

#include <QString>

// The stand-in tunnel library's test hooks, read from the same loaded copy
// the binding uses.
namespace StandinTunnel {
QString libraryPath();
long unfreedResults();
long postedResults();
bool loggingStarted();
int proxyPid(); // -1 when none runs
// Command line of a process, arguments joined by blanks; empty when gone.
QString commandLine(int pid);
}
