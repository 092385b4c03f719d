#pragma once
// Calls a member the way a script reaches it: found by name and parameter
// count on the runtime's class tables and run through its invoke thunk.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace GlyphwellTests
{
// `raised` receives "ExceptionName: message", or "" when nothing was raised.
inline ScriptObject* CallByName(const ScriptClass* klass, void* self, const char* name, int count, void** args,
    std::string* raised = nullptr)
{
    ScriptMethod* m = ScriptClassFindMethod(klass, name, count, 0);
    EXPECT_NE(m, nullptr) << name;
    ScriptObject* exception = nullptr;
    ScriptObject* result = m != nullptr ? ScriptRuntimeInvoke(m, self, args, &exception) : nullptr;
    if (raised != nullptr)
        *raised = exception != nullptr
            ? std::string(exception->klass->name.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str()
            : "";
    return result;
}

inline ScriptObject* CallByName(ScriptObject* self, const char* name, int count, void** args,
    std::string* raised = nullptr)
{
    return CallByName(self->klass, self, name, count, args, raised);
}
} // namespace GlyphwellTests
