#pragma once
#include "Platform/ScriptRuntime/ScriptRegistration.h"

// System.Func`2 of an argument and a result class: a delegate whose Invoke
// takes one value and answers one.
ScriptClass* ScriptGetFuncClass(ScriptClass* argumentClass, ScriptClass* resultClass);

// System.Func`2 over the script types of A and R.
template<class A, class R>
struct ScriptFuncOf : ScriptMulticastDelegate
{
};
template<class A, class R>
struct ScriptTypeOf<ScriptFuncOf<A, R>*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve()
    {
        ScriptClass* argument = ScriptTypeOf<A>::Resolve();
        ScriptClass* result = ScriptTypeOf<R>::Resolve();
        return argument && result ? ScriptGetFuncClass(argument, result) : nullptr;
    }
};
