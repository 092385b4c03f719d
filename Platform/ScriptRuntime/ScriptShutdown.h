#pragma once

// The end of the process: after this no managed code runs. Collects, runs the
// finalizers of what was collected, then runs those of every object still
// registered for finalization, reachable or not, so that the native values
// finalizers free are freed even where a conservative scan still finds a
// stale word that looks like a pointer to their owners. Main thread.
void ScriptRunAllFinalizersAtExit();
