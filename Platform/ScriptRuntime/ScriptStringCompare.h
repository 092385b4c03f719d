#pragma once
#include <cstddef>
#include <cstdint>

struct ScriptString;

// System.String.Compare(a, b): the invariant text order, the same on every
// machine. Letters compare without case first (a prefix first), then, for
// texts equal but for case, the small letter before the capital at the
// first place they differ, then the code units. -1, 0 or 1.
int32_t ScriptStringCompareInvariant(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB);
int32_t ScriptStringCompare(ScriptString* a, ScriptString* b);
