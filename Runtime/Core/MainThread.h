#pragma once

// The one process-wide main-thread identity. The player's runtime start records
// it; the memory manager, the allocators and logging compare against it.
void SetCurrentThreadAsMainThread();
bool CurrentThreadIsMainThread();
// True once a main thread has been recorded.
bool HasMainThread();
