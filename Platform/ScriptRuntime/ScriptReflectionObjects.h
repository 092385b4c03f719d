#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptMetadata.h"

// The reflection objects of methods (System.Reflection), the stack traces of
// script code (System.Diagnostics) and the arguments of serialization
// constructors (System.Runtime.Serialization), as scripts see them in the
// core library. Main thread.

// System.Reflection.MemberInfo, MethodBase and MethodInfo: `_impl` is the
// method's record. There is one object per method for the runtime's life, so
// two lookups of one method give the same object.
struct ScriptMemberInfoObject : ScriptObject
{
    void* _impl;
};
struct ScriptMethodBaseObject : ScriptMemberInfoObject
{
};
struct ScriptMethodInfoObject : ScriptMethodBaseObject
{
};

// System.Reflection.ParameterInfo.
struct ScriptParameterInfoObject : ScriptObject
{
    ScriptTypeObject* ClassImpl;
    ScriptMemberInfoObject* MemberImpl;
    int32_t PositionImpl;
};

// System.Diagnostics.StackFrame. The runtime records no file positions, so
// every frame has a null file name and line 0.
struct ScriptStackFrameObject : ScriptObject
{
    ScriptMethodBaseObject* method;
    ScriptString* fileName;
    int32_t lineNumber;
};

// System.Diagnostics.StackTrace: its frames, innermost first.
struct ScriptStackTraceObject : ScriptObject
{
    ScriptArray* frames;
};

// System.Runtime.Serialization.SerializationInfo and StreamingContext.
struct ScriptSerializationInfoObject : ScriptObject
{
    ScriptString* m_fullTypeName;
};
struct ScriptStreamingContext
{
    ScriptObject* m_additionalContext;
    int32_t m_state;
};

// The method's MethodInfo; null for null, or when no object can be allocated.
ScriptMethodInfoObject* ScriptMethodGetInfoObject(const ScriptMethod* method);
// The method behind a MethodInfo (or MethodBase); null for anything else.
const ScriptMethod* ScriptMethodInfoGetMethod(const ScriptObject* info);

// A stack trace of the calling thread without its `skipFrames` innermost
// frames (a negative count skips none); null when it cannot be allocated.
ScriptStackTraceObject* ScriptStackTraceNew(int skipFrames);
int32_t ScriptStackTraceGetFrameCount(const ScriptStackTraceObject* trace);
// Frame `index` (0 is the innermost), null outside the trace.
ScriptStackFrameObject* ScriptStackTraceGetFrame(ScriptStackTraceObject* trace, int32_t index);

// Called once by the core library's registration.
void ScriptRegisterReflectionClasses(ScriptImage* corlib);
