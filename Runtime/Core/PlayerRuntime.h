#pragma once

// Start and stop of the player runtime, on the main thread. The start records
// the main thread, sets up its memory, runs the start-up callbacks and
// registers the stop as an exit handler; the stop undoes it in reverse. Each
// does nothing while the runtime is already in the state it leads to, so a
// stop followed by a start begins a new cycle.
void InitializePlayerRuntime();
void ShutdownPlayerRuntime();
bool IsPlayerRuntimeInitialized();
