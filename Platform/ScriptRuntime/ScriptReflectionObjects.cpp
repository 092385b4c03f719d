#include "Platform/ScriptRuntime/ScriptReflectionObjects.h"
#include <mutex>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
std::mutex& InfoMutex()
{
    static std::mutex m;
    return m;
}

const ScriptMethod* MethodOf(const ScriptMemberInfoObject* self) { return static_cast<const ScriptMethod*>(ScriptNullCheck(self)->_impl); }

// ---- System.Reflection

ScriptString* MemberGetName(ScriptMemberInfoObject* self)
{
    const ScriptMethod* m = MethodOf(self);
    return ScriptStringNew(m != nullptr ? m->name.c_str() : "");
}

ScriptTypeObject* MemberGetDeclaringType(ScriptMemberInfoObject* self)
{
    const ScriptMethod* m = MethodOf(self);
    return static_cast<ScriptTypeObject*>(m != nullptr ? ScriptClassGetTypeObject(m->klass) : nullptr);
}

bool MethodGetIsStatic(ScriptMethodBaseObject* self)
{
    const ScriptMethod* m = MethodOf(self);
    return m != nullptr && (m->flags & kScriptMethodStatic) != 0;
}

// A by-reference parameter is shown by its value type: this runtime has no
// type objects of references.
ScriptTypeObject* TypeObjectOf(const ScriptType& type)
{
    ScriptClass* k = type.klass;
    if (k == nullptr && type.code == kScriptTypeVoid)
        k = ScriptGetCorlib().voidClass;
    return static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(k));
}

ScriptArrayOf<ScriptParameterInfoObject*>* MethodGetParameters(ScriptMethodBaseObject* self)
{
    const ScriptMethod* m = MethodOf(self);
    const intptr_t count = m != nullptr ? intptr_t(m->parameters.size()) : 0;
    auto* out = static_cast<ScriptArrayOf<ScriptParameterInfoObject*>*>(ScriptArrayNew(ScriptGetCorlib().parameterInfoClass, count));
    ScriptNullCheck(out);
    for (intptr_t i = 0; i < count; ++i)
    {
        auto* p = static_cast<ScriptParameterInfoObject*>(ScriptObjectNew(ScriptGetCorlib().parameterInfoClass));
        ScriptNullCheck(p);
        p->ClassImpl = TypeObjectOf(m->parameters[size_t(i)]);
        p->MemberImpl = self;
        p->PositionImpl = int32_t(i);
        ScriptArraySetReference(out, uintptr_t(i), p);
    }
    return out;
}

ScriptTypeObject* MethodGetReturnType(ScriptMethodInfoObject* self)
{
    const ScriptMethod* m = MethodOf(self);
    return m != nullptr ? TypeObjectOf(m->returnType) : nullptr;
}

ScriptTypeObject* ParameterGetParameterType(ScriptParameterInfoObject* self) { return ScriptNullCheck(self)->ClassImpl; }
int32_t ParameterGetPosition(ScriptParameterInfoObject* self) { return ScriptNullCheck(self)->PositionImpl; }
ScriptMemberInfoObject* ParameterGetMember(ScriptParameterInfoObject* self) { return ScriptNullCheck(self)->MemberImpl; }

// ---- System.Diagnostics

ScriptMethodBaseObject* FrameGetMethod(ScriptStackFrameObject* self) { return ScriptNullCheck(self)->method; }
ScriptString* FrameGetFileName(ScriptStackFrameObject* self) { return ScriptNullCheck(self)->fileName; }
int32_t FrameGetFileLineNumber(ScriptStackFrameObject* self) { return ScriptNullCheck(self)->lineNumber; }

// The constructors run under their own frame, which the trace leaves out.
void Capture(ScriptStackTraceObject* self, int skipFrames)
{
    ScriptStackTraceObject* trace = ScriptStackTraceNew(1 + (skipFrames > 0 ? skipFrames : 0));
    ScriptNullCheck(self)->frames = ScriptNullCheck(trace)->frames;
}
void TraceCtor(ScriptStackTraceObject* self) { Capture(self, 0); }
void TraceCtorFileInfo(ScriptStackTraceObject* self, bool) { Capture(self, 0); }
void TraceCtorSkip(ScriptStackTraceObject* self, int32_t skipFrames)
{
    if (skipFrames < 0)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Argument is out of range.\nParameter name: skipFrames");
    Capture(self, skipFrames);
}
void TraceCtorSkipFileInfo(ScriptStackTraceObject* self, int32_t skipFrames, bool) { TraceCtorSkip(self, skipFrames); }
int32_t TraceGetFrameCount(ScriptStackTraceObject* self) { return ScriptStackTraceGetFrameCount(ScriptNullCheck(self)); }
ScriptStackFrameObject* TraceGetFrame(ScriptStackTraceObject* self, int32_t index) { return ScriptStackTraceGetFrame(ScriptNullCheck(self), index); }
} // namespace

ScriptMethodInfoObject* ScriptMethodGetInfoObject(const ScriptMethod* method)
{
    if (method == nullptr)
        return nullptr;
    auto* m = const_cast<ScriptMethod*>(method);
    uint32_t h = m->infoHandle.load(std::memory_order_acquire);
    if (h == 0)
    {
        std::lock_guard<std::mutex> lock(InfoMutex());
        h = m->infoHandle.load(std::memory_order_relaxed);
        if (h == 0)
        {
            auto* info = static_cast<ScriptMethodInfoObject*>(ScriptObjectNew(ScriptGetCorlib().methodInfoClass));
            if (info == nullptr)
                return nullptr;
            info->_impl = m;
            h = ScriptGCHandleNew(info, false);
            m->infoHandle.store(h, std::memory_order_release);
        }
    }
    return static_cast<ScriptMethodInfoObject*>(ScriptGCHandleGetTarget(h));
}

const ScriptMethod* ScriptMethodInfoGetMethod(const ScriptObject* info)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    if (info == nullptr || !ScriptClassIsSubclassOf(info->klass, corlib.methodBaseClass))
        return nullptr;
    return static_cast<const ScriptMethod*>(static_cast<const ScriptMemberInfoObject*>(info)->_impl);
}

ScriptStackTraceObject* ScriptStackTraceNew(int skipFrames)
{
    constexpr int kCapacity = 256;
    const ScriptMethod* methods[kCapacity];
    const int count = ScriptGetStackFrames(methods, kCapacity, skipFrames > 0 ? skipFrames : 0);
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    auto* trace = static_cast<ScriptStackTraceObject*>(ScriptObjectNew(corlib.stackTraceClass));
    ScriptArray* frames = ScriptArrayNew(corlib.stackFrameClass, count);
    if (trace == nullptr || frames == nullptr)
        return nullptr;
    trace->frames = frames;
    for (int i = 0; i < count; ++i)
    {
        auto* frame = static_cast<ScriptStackFrameObject*>(ScriptObjectNew(corlib.stackFrameClass));
        if (frame == nullptr)
            return nullptr;
        frame->method = ScriptMethodGetInfoObject(methods[i]);
        ScriptArraySetReference(frames, uintptr_t(i), frame);
    }
    return trace;
}

int32_t ScriptStackTraceGetFrameCount(const ScriptStackTraceObject* trace)
{
    return trace != nullptr ? int32_t(ScriptArrayLength(trace->frames)) : 0;
}

ScriptStackFrameObject* ScriptStackTraceGetFrame(ScriptStackTraceObject* trace, int32_t index)
{
    if (trace == nullptr || index < 0 || uintptr_t(index) >= ScriptArrayLength(trace->frames))
        return nullptr;
    return reinterpret_cast<ScriptStackFrameObject**>(ScriptArrayData(trace->frames))[index];
}

void ScriptRegisterReflectionClasses(ScriptImage* img)
{
    ScriptCorlibClasses& corlib = const_cast<ScriptCorlibClasses&>(ScriptGetCorlib());
    const uint32_t pub = kScriptClassPublic | kScriptClassSerializable;
    const uint32_t abstractClass = pub | kScriptClassAbstract;
    const uint32_t virt = kScriptMethodPublic | kScriptMethodVirtual;
    const char* const reflection = "System.Reflection";

    ScriptClass* member = ScriptClassBuilder<ScriptMemberInfoObject>(img, reflection, "MemberInfo", corlib.objectClass, abstractClass)
                              .Field("_impl", &ScriptMemberInfoObject::_impl, kScriptFieldPrivate)
                              .SelfMethod<&MemberGetName>("get_Name", virt)
                              .SelfMethod<&MemberGetDeclaringType>("get_DeclaringType", virt);
    corlib.methodBaseClass = ScriptClassBuilder<ScriptMethodBaseObject>(img, reflection, "MethodBase", member, abstractClass)
                                 .SelfMethod<&MethodGetParameters>("GetParameters", virt)
                                 .SelfMethod<&MethodGetIsStatic>("get_IsStatic");
    corlib.methodInfoClass = ScriptClassBuilder<ScriptMethodInfoObject>(img, reflection, "MethodInfo", corlib.methodBaseClass, pub)
                                 .SelfMethod<&MethodGetReturnType>("get_ReturnType", virt);
    corlib.parameterInfoClass = ScriptClassBuilder<ScriptParameterInfoObject>(img, reflection, "ParameterInfo", corlib.objectClass, pub)
                                    .Field("ClassImpl", &ScriptParameterInfoObject::ClassImpl, kScriptFieldFamily)
                                    .Field("MemberImpl", &ScriptParameterInfoObject::MemberImpl, kScriptFieldFamily)
                                    .Field("PositionImpl", &ScriptParameterInfoObject::PositionImpl, kScriptFieldFamily)
                                    .SelfMethod<&ParameterGetParameterType>("get_ParameterType", virt)
                                    .SelfMethod<&ParameterGetPosition>("get_Position", virt)
                                    .SelfMethod<&ParameterGetMember>("get_Member", virt);

    const char* const diagnostics = "System.Diagnostics";
    corlib.stackFrameClass = ScriptClassBuilder<ScriptStackFrameObject>(img, diagnostics, "StackFrame", corlib.objectClass, pub)
                                 .Field("method", &ScriptStackFrameObject::method, kScriptFieldPrivate)
                                 .Field("fileName", &ScriptStackFrameObject::fileName, kScriptFieldPrivate)
                                 .Field("lineNumber", &ScriptStackFrameObject::lineNumber, kScriptFieldPrivate)
                                 .SelfMethod<&FrameGetMethod>("GetMethod", virt)
                                 .SelfMethod<&FrameGetFileName>("GetFileName", virt)
                                 .SelfMethod<&FrameGetFileLineNumber>("GetFileLineNumber", virt);
    corlib.stackTraceClass = ScriptClassBuilder<ScriptStackTraceObject>(img, diagnostics, "StackTrace", corlib.objectClass, pub)
                                 .Field("frames", &ScriptStackTraceObject::frames, kScriptFieldPrivate)
                                 .SelfMethod<&TraceCtor>(".ctor")
                                 .SelfMethod<&TraceCtorFileInfo>(".ctor")
                                 .SelfMethod<&TraceCtorSkip>(".ctor")
                                 .SelfMethod<&TraceCtorSkipFileInfo>(".ctor")
                                 .SelfMethod<&TraceGetFrameCount>("get_FrameCount", virt)
                                 .SelfMethod<&TraceGetFrame>("GetFrame", virt);

    const char* const serialization = "System.Runtime.Serialization";
    corlib.serializationInfoClass =
        ScriptClassBuilder<ScriptSerializationInfoObject>(img, serialization, "SerializationInfo", corlib.objectClass,
            kScriptClassPublic | kScriptClassSealed)
            .Field("m_fullTypeName", &ScriptSerializationInfoObject::m_fullTypeName, kScriptFieldPrivate);
    corlib.streamingContextClass = ScriptClassBuilder<ScriptStreamingContext>(img, serialization, "StreamingContext", nullptr, pub)
                                       .Field("m_additionalContext", &ScriptStreamingContext::m_additionalContext, kScriptFieldPrivate)
                                       .Field("m_state", &ScriptStreamingContext::m_state, kScriptFieldPrivate);
}
