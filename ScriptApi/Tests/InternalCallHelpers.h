#pragma once
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// An internal call as scripts reach it: looked up by its registered name in
// the runtime's table and called through the given function type.
template<class F>
F InternalCall(const char* name)
{
    const void* function = ScriptLookupInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    // The table keeps entries as const data pointers; the entry is code.
    return reinterpret_cast<F>(const_cast<void*>(function));
}
