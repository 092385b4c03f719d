#pragma once

// Start and stop of the player runtime, on the main thread. The start records
// the main thread, sets up its memory and runs the start-up callbacks; the stop
// (run once) undoes it in reverse.
void InitializePlayerRuntime();
void ShutdownPlayerRuntime();
