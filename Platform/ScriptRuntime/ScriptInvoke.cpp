// Invocation, exceptions, the shadow stack, internal calls and the domain.
#include <cstring>
#include <exception>
#include <mutex>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"

// ---- Domain, paths, command line

struct ScriptDomain
{
    RtString name;
};

namespace
{
ScriptDomain* g_Domain = nullptr;
RtString* g_ConfigFolder = nullptr;
RtString* g_DataFolder = nullptr;
RtVector<RtString>* g_CommandLine = nullptr;
} // namespace

ScriptDomain* ScriptDomainCreate(const char* name)
{
    if (g_Domain == nullptr)
    {
        g_Domain = ScriptRuntimeNew<ScriptDomain>();
        g_Domain->name = name ? name : "";
    }
    return g_Domain;
}
ScriptDomain* ScriptDomainGetCurrent() { return g_Domain; }
const char* ScriptDomainGetName(const ScriptDomain* domain) { return domain ? domain->name.c_str() : ""; }

bool ScriptRuntimeSetPaths(const char* configFolder, const char* dataFolder)
{
    if (g_ConfigFolder == nullptr)
    {
        g_ConfigFolder = ScriptRuntimeNew<RtString>();
        g_DataFolder = ScriptRuntimeNew<RtString>();
    }
    *g_ConfigFolder = configFolder ? configFolder : "";
    *g_DataFolder = dataFolder ? dataFolder : "";
    return true;
}
const char* ScriptRuntimeGetConfigFolder() { return g_ConfigFolder ? g_ConfigFolder->c_str() : ""; }
const char* ScriptRuntimeGetDataFolder() { return g_DataFolder ? g_DataFolder->c_str() : ""; }

void ScriptRuntimeSetCommandLine(int count, const char* const* arguments)
{
    if (g_CommandLine == nullptr)
        g_CommandLine = ScriptRuntimeNew<RtVector<RtString>>();
    g_CommandLine->clear();
    for (int i = 0; i < count && arguments; ++i)
        g_CommandLine->emplace_back(arguments[i] ? arguments[i] : "");
}
int ScriptRuntimeGetCommandLineCount() { return g_CommandLine ? int(g_CommandLine->size()) : 0; }
const char* ScriptRuntimeGetCommandLineArgument(int index)
{
    return index >= 0 && index < ScriptRuntimeGetCommandLineCount() ? (*g_CommandLine)[index].c_str() : nullptr;
}

// ---- Internal calls

namespace
{
std::mutex g_ICallMutex;
RtMap<RtString, ScriptNativeFunction>& ICalls()
{
    static RtMap<RtString, ScriptNativeFunction>* map = ScriptRuntimeNew<RtMap<RtString, ScriptNativeFunction>>();
    return *map;
}
} // namespace

void ScriptRegisterInternalCall(const char* name, ScriptNativeFunction function)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_ICallMutex);
    ICalls()[RtString(name)] = function;
}

ScriptNativeFunction ScriptLookupInternalCall(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_ICallMutex);
    auto it = ICalls().find(std::string_view(name));
    if (it != ICalls().end())
        return it->second;
    if (const char* paren = strchr(name, '('))
    {
        it = ICalls().find(std::string_view(name, size_t(paren - name)));
        if (it != ICalls().end())
            return it->second;
    }
    return nullptr;
}

ScriptNativeFunction ScriptResolveInternalCall(ScriptInternalCallSlot& slot)
{
    ScriptNativeFunction f = slot.function.load(std::memory_order_acquire);
    if (f)
        return f;
    f = ScriptLookupInternalCall(slot.name);
    if (f == nullptr)
    {
        RtString message = RtString("Internal call not found: ") + (slot.name ? slot.name : "");
        ScriptRaiseCorlib("System", "MissingMethodException", message.c_str());
    }
    // Concurrent first uses store the same address.
    slot.function.store(f, std::memory_order_release);
    return f;
}

// ---- Shadow stack

namespace
{
constexpr int kMaxRecordedFrames = 256;
struct ShadowStack
{
    const ScriptMethod* frames[kMaxRecordedFrames];
    int depth;
};
thread_local ShadowStack t_Stack;

void AppendFrame(RtString& out, const ScriptMethod* m)
{
    if (m == nullptr)
    {
        out += "<unknown method>\n";
        return;
    }
    out += m->klass ? m->klass->fullName : RtString("<unknown class>");
    out += ":";
    out += m->name;
    out += " (";
    for (size_t i = 0; i < m->parameters.size(); ++i)
    {
        if (i)
            out += ",";
        out += ScriptTypeGetName(m->parameters[i]);
    }
    out += ")\n";
}
} // namespace

ScriptStackFrame::ScriptStackFrame(const ScriptMethod* method)
{
    ShadowStack& s = t_Stack;
    if (s.depth < kMaxRecordedFrames)
        s.frames[s.depth] = method;
    ++s.depth;
}

ScriptStackFrame::~ScriptStackFrame() { --t_Stack.depth; }

int ScriptGetStackDepth() { return t_Stack.depth; }

int ScriptGetStackFrames(const ScriptMethod** out, int capacity, int skip)
{
    const ShadowStack& s = t_Stack;
    int written = 0;
    const int top = (s.depth < kMaxRecordedFrames ? s.depth : kMaxRecordedFrames) - 1;
    for (int i = top - (skip > 0 ? skip : 0); i >= 0 && written < capacity && out != nullptr; --i)
        out[written++] = s.frames[i];
    return written;
}

RtString ScriptGetCurrentStackTrace()
{
    RtString out;
    const ShadowStack& s = t_Stack;
    for (int i = s.depth - 1; i >= 0; --i)
        if (i < kMaxRecordedFrames)
            AppendFrame(out, s.frames[i]);
    return out;
}

// ---- Exceptions

ScriptException::ScriptException(ScriptObject* exception) : m_Handle(ScriptGCHandleNew(exception, false)) {}
ScriptException::ScriptException(const ScriptException& other) : m_Handle(ScriptGCHandleNew(other.Get(), false)) {}
ScriptException::~ScriptException() { ScriptGCHandleFree(m_Handle); }

namespace
{
ScriptExceptionObject* AsException(ScriptObject* o)
{
    return o && ScriptClassIsSubclassOf(o->klass, ScriptGetCorlib().exceptionClass) ? static_cast<ScriptExceptionObject*>(o)
                                                                                     : nullptr;
}
} // namespace

ScriptObject* ScriptExceptionNew(const ScriptImage* image, const char* nameSpace, const char* name, const char* message)
{
    ScriptClass* klass = ScriptClassFromName(image, nameSpace, name);
    if (!ScriptClassIsSubclassOf(klass, ScriptGetCorlib().exceptionClass))
        return nullptr;
    ScriptString* text = ScriptStringNew(message ? message : "");
    auto* e = static_cast<ScriptExceptionObject*>(ScriptObjectNew(klass));
    if (e)
    {
        e->_message = text;
        e->_HResult = int32_t(0x80131500);
    }
    return e;
}

void ScriptExceptionCaptureStackTrace(ScriptObject* exception)
{
    ScriptExceptionObject* e = AsException(exception);
    if (e && e->_stackTraceString == nullptr)
        e->_stackTraceString = ScriptStringNew(ScriptGetCurrentStackTrace().c_str());
}

namespace
{
// Made at start-up, for when no exception object can be allocated.
uint32_t g_OutOfMemoryException = 0;
} // namespace

void ScriptPreallocateExceptions()
{
    if (g_OutOfMemoryException == 0)
        g_OutOfMemoryException =
            ScriptGCHandleNew(ScriptExceptionNew(ScriptGetCorlibImage(), "System", "OutOfMemoryException", "Out of memory"), false);
}

void ScriptRaise(ScriptObject* exception)
{
    if (exception == nullptr)
        exception = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "NullReferenceException", "");
    if (exception == nullptr)
        exception = ScriptGCHandleGetTarget(g_OutOfMemoryException);
    ScriptExceptionCaptureStackTrace(exception);
    throw ScriptException(exception);
}

void ScriptRaiseCorlib(const char* nameSpace, const char* name, const char* message)
{
    ScriptObject* e = ScriptExceptionNew(ScriptGetCorlibImage(), nameSpace, name, message);
    if (e == nullptr)
        e = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "Exception", message);
    if (e == nullptr)
        e = ScriptGCHandleGetTarget(g_OutOfMemoryException);
    ScriptRaise(e);
}

void ScriptRaiseNullReference(const char* message) { ScriptRaiseCorlib("System", "NullReferenceException", message); }

RtString ScriptExceptionGetMessage(ScriptObject* exception)
{
    ScriptExceptionObject* e = AsException(exception);
    return e ? ScriptStringToUtf8(e->_message) : RtString();
}

RtString ScriptExceptionGetStackTrace(ScriptObject* exception)
{
    ScriptExceptionObject* e = AsException(exception);
    return e ? ScriptStringToUtf8(e->_stackTraceString) : RtString();
}

ScriptObject* ScriptCastChecked(ScriptObject* o, const ScriptClass* klass)
{
    if (o == nullptr || ScriptClassIsSubclassOf(o->klass, klass))
        return o;
    RtString message = "Unable to cast object of type '" + o->klass->fullName + "' to type '" +
        (klass ? klass->fullName : RtString("<null>")) + "'.";
    ScriptRaiseCorlib("System", "InvalidCastException", message.c_str());
}

// ---- Invocation

namespace
{
ScriptObject* WrapNativeException(const char* what)
{
    ScriptObject* e = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "Exception", what);
    ScriptExceptionCaptureStackTrace(e);
    return e;
}

ScriptObject* MakeException(const char* nameSpace, const char* name, const char* message)
{
    ScriptObject* e = ScriptExceptionNew(ScriptGetCorlibImage(), nameSpace, name, message);
    ScriptExceptionCaptureStackTrace(e);
    return e;
}
} // namespace

ScriptObject* ScriptRuntimeInvoke(const ScriptMethod* method, void* object, void** args, ScriptObject** exception)
{
    ScriptObject* local = nullptr;
    ScriptObject** out = exception ? exception : &local;
    *out = nullptr;
    if (method == nullptr || method->thunk == nullptr)
    {
        RtString name = method ? method->klass->fullName + "::" + method->name : RtString("<null method>");
        *out = MakeException("System", "MissingMethodException", name.c_str());
        return nullptr;
    }
    if (!(method->flags & kScriptMethodStatic) && object == nullptr)
    {
        *out = MakeException("System", "NullReferenceException", "");
        return nullptr;
    }
    void* none = nullptr;
    if (args == nullptr)
        args = method->parameters.empty() ? &none : nullptr;
    if (args == nullptr)
    {
        *out = MakeException("System", "ArgumentException", "missing arguments");
        return nullptr;
    }
    try
    {
        return method->thunk(method, object, args);
    }
    catch (const ScriptException& e)
    {
        *out = e.Get();
    }
    catch (const std::exception& e)
    {
        *out = WrapNativeException(e.what());
    }
    catch (...)
    {
        *out = WrapNativeException("unknown native exception");
    }
    return nullptr;
}

bool ScriptObjectRunDefaultConstructor(ScriptObject* object, ScriptObject** exception)
{
    if (exception)
        *exception = nullptr;
    if (object == nullptr)
        return false;
    // A class that declares no constructor has the implicit one, which only
    // runs its parent's; one that declares only others has none.
    for (const ScriptClass* c = object->klass; c; c = c->parent)
    {
        if (ScriptClassFindMethod(c, ".ctor", -1, kScriptFindThisClassOnly) == nullptr)
            continue;
        ScriptMethod* ctor = ScriptClassFindMethod(c, ".ctor", 0, kScriptFindInstance | kScriptFindThisClassOnly);
        if (ctor == nullptr)
            return false;
        ScriptRuntimeInvoke(ctor, object, nullptr, exception);
        return true;
    }
    return true;
}
