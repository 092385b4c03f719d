#pragma once
#include <cstdint>
#include <type_traits>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

// Calls of the UI library's script code that another script class may
// override: the call goes to the implementation the object's class uses
// (a class of this library, of the game, or of a test), and straight to the
// C++ body when nothing overrides it.
namespace TevloEngine::UI::Support
{
template<class T>
void* ArgumentSlot(T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return const_cast<void*>(static_cast<const void*>(value)); // a reference, or a value passed by reference
    else
        return &value;
}

template<class R>
R ResultOf(ScriptObject* result)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return static_cast<R>(result);
    else if constexpr (std::is_same_v<R, bool>)
        return result != nullptr && *static_cast<unsigned char*>(ScriptObjectUnbox(result)) != 0;
    else
        return result != nullptr ? *static_cast<R*>(ScriptObjectUnbox(result)) : R{};
}

// The implementation a class uses for a virtual or interface method, looked
// up once per pair: class metadata live as long as the runtime, so the
// answer never changes. Main thread.
ScriptMethod* ResolveOverride(const ScriptObject* self, const ScriptMethod* method);

// Invokes `m`, the implementation ResolveOverride gave for `method`, on
// `self`; MissingMethodException when it has no body.
template<class R, class... A>
R InvokeResolved(ScriptMethod* m, const ScriptMethod* method, ScriptObject* self, A... args)
{
    if (m == nullptr || m->thunk == nullptr)
        ScriptRaiseCorlib("System", "MissingMethodException", method != nullptr ? method->name.c_str() : "?");
    void* argv[sizeof...(A) + 1] = {ArgumentSlot(args)...};
    return ResultOf<R>(m->thunk(m, self, argv));
}

// Invokes `method` (virtual or an interface method) on `self` through the
// implementation its class uses; MissingMethodException when none has a body.
template<class R, class... A>
R CallOverride(ScriptObject* self, const ScriptMethod* method, A... args)
{
    return InvokeResolved<R>(ResolveOverride(ScriptNullCheck(self), method), method, self, args...);
}

// The member function F of this library on `self` through `m`, the
// implementation ResolveOverride gave for F: F's own C++ body when nothing
// overrides it.
template<auto F, class C, class... A>
decltype(auto) CallResolved(ScriptMethod* m, C* self, A... args)
{
    if (m == ScriptMethodSlot<F>::method || m == nullptr)
        return ScriptCall<F>(self, args...);
    return InvokeResolved<typename ScriptMethodTraits<F>::Return>(m, m, self, args...);
}

// A virtual member function F of this library on `self`.
template<auto F, class C, class... A>
decltype(auto) Virtual(C* self, A... args)
{
    ScriptMethod* m = ResolveOverride(ScriptNullCheck(static_cast<ScriptObject*>(self)), ScriptMethodSlot<F>::method);
    return CallResolved<F>(m, self, args...);
}

template<class T>
T* NewObject()
{
    auto* o = static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
    if (o == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the object could not be made");
    return o;
}

[[noreturn]] inline void RaiseIndexOutOfRange()
{
    ScriptRaiseCorlib("System", "ArgumentOutOfRangeException",
        "Index was out of range. Must be non-negative and less than the size of the collection.");
}
} // namespace TevloEngine::UI::Support
