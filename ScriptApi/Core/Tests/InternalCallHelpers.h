#pragma once
#include <gtest/gtest.h>
#include <bit>
#include <type_traits>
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

// A declared internal call takes the script-side types, which share their
// layout with the bridge's handles and the engine's values; a test passes
// what it holds and the call sees it as the script would.
template<class To, class From>
To AsScriptSide(From from)
{
    if constexpr (std::is_pointer_v<To> && std::is_pointer_v<From>)
        return reinterpret_cast<To>(const_cast<std::remove_const_t<std::remove_pointer_t<From>>*>(from));
    else if constexpr (std::is_convertible_v<From, To>)
        return To(from);
    else
        return std::bit_cast<To>(from);
}

template<class R, class... A>
auto ForwardAsScriptSide(R (*f)(A...))
{
    return [f](auto... args) -> R { return f(AsScriptSide<A>(args)...); };
}

// InternalCall for a declared call, taking the bridge's handles.
template<auto F>
auto DeclaredCall(const char* name)
{
    return ForwardAsScriptSide(InternalCall<F>(name));
}
