#pragma once
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// An internal call as scripts reach it: the name must be registered for
// exactly the declared function `F`, which is then called through its own
// type (never through a type written again in the test).
template<auto F>
auto InternalCall(const char* name) -> decltype(F)
{
    static_assert(std::is_pointer_v<decltype(F)> && std::is_function_v<std::remove_pointer_t<decltype(F)>>);
    EXPECT_EQ(ScriptLookupInternalCall(name), ScriptEraseFunction(F)) << name;
    return F;
}
