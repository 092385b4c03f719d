#pragma once
#include <cstddef>

// Two-level segregated fit allocation inside one caller-provided pool:
// constant-time allocation and release with immediate coalescing. Sizes are
// kept in multiples of the pointer size, 32 second-level lists per power of
// two; every block carries one size word (bit 0 free, bit 1 previous block
// free) and a free block also links into its list and records its start in
// its last word for the following block.
using TlsfHandle = void*;
using TlsfWalker = void (*)(void* ptr, size_t size, int used, void* user);

// The control structure and pool bookkeeping, for sizing pools.
size_t TlsfControlSize();
size_t TlsfPoolOverhead();
size_t TlsfMinPoolSize();
size_t TlsfMaxPoolSize();
size_t TlsfMinBlockSize();

// Sets up the control structure at the start of `memory` and one free block
// over the rest. Sizes outside TlsfMinPoolSize..TlsfMaxPoolSize are refused
// with a message on stdout and yield null. `memory` is pointer-size aligned.
TlsfHandle TlsfCreateWithPool(void* memory, size_t bytes);

void* TlsfMalloc(TlsfHandle tlsf, size_t size);
void TlsfFree(TlsfHandle tlsf, void* ptr);
// In place when the following block is free and large enough, else a new block
// with the data copied; null (old block kept) when the pool cannot serve it.
void* TlsfRealloc(TlsfHandle tlsf, void* ptr, size_t size);
size_t TlsfBlockSize(const void* ptr);

// Visits every block of the pool; a null walker prints each block.
void TlsfWalkPool(TlsfHandle tlsf, TlsfWalker walker, void* user);
// Number of inconsistencies found in the lists, bitmaps and blocks (0: sound).
int TlsfCheck(TlsfHandle tlsf);
