#pragma once

#include <string>

namespace tarvek {

// From here on SIGINT, SIGTERM, SIGHUP and SIGPIPE (on Windows Ctrl+C, Ctrl+Break and a
// closed console) no longer end the program at once: they ask the run to stop, so that it
// can abandon its conversions cleanly.
void CatchInterruptions();

// The signal that asked the run to stop, or 0. Safe from any thread.
int GetInterruption();

// A name for the person who sent it: "SIGINT", "Ctrl+C", ...
std::string GetInterruptionName(int nSignal);

// The run has stopped and cleaned up. On Windows a closing console waits for this before
// it ends the process.
void EndInterruption();

} // namespace tarvek
