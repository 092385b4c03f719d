#include "Platform/GLES/GLESDispatch.h"
#include <EGL/egl.h>
#include <cstdio>
#include <cstring>
#include <sstream>
#include "Runtime/Core/LogAssert.h"

GLESFunctions gGL;

namespace
{
// The function list expands to one index per function, in list order. LoadGLESDispatch relies on
// that order: it treats each index from kCore_BeginQuery on as ES 3 only.
enum CoreIndex
{
#define GLES2_FUNCTION(type, name) kCore_##name,
#define GLES3_FUNCTION(type, name) kCore_##name,
#include "Platform/GLES/GLESFunctionList.h"
    kCoreCount
};

// Expanded from the same list as the enum, so kCoreNames[i] is the GL name of the function at
// g_Core[i].
const char* const kCoreNames[kCoreCount] = {
#define GLES2_FUNCTION(type, name) "gl" #name,
#define GLES3_FUNCTION(type, name) "gl" #name,
#include "Platform/GLES/GLESFunctionList.h"
};

enum ExtensionIndex
{
#define GLESX_FUNCTION(type, name, extensions, minVersion) kExt_##name,
#include "Platform/GLES/GLESExtensionList.h"
    kExtCount
};

struct ExtensionEntry
{
    const char* name;
    // Extension names separated by spaces; one of them being present is enough.
    const char* extensions;
    // The version that offers the function without an extension, as major * 10 + minor to compare
    // with g_Version; 0 when no version does.
    int minVersion;
};
const ExtensionEntry kExtensionEntries[kExtCount] = {
#define GLESX_FUNCTION(type, name, extensions, minVersion) {#name, extensions, minVersion},
#include "Platform/GLES/GLESExtensionList.h"
};

// What the dispatch calls underneath the recording layer: the driver's
// functions, or the fake GL's.
void* g_Core[kCoreCount] = {};
void* g_Ext[kExtCount] = {};
// Filled whether or not the driver has the function, so a non-null thunk says nothing about
// support; GetGLESProcAddress decides that.
void* g_ExtThunks[kExtCount] = {};

bool g_Loaded = false;
bool g_Fake = false;
int g_MajorVersion = 0;
int g_Version = 0; // major * 10 + minor
bool g_Tracing = false;
std::vector<std::string> g_Trace;
GLESOverrides g_Overrides;
bool g_HaveOverrides = false;
// Replaces framebuffer 0 in binds and is turned back into 0 in binding queries. While it is 0,
// both pass through unchanged.
GLuint g_DefaultFramebuffer = 0;

// The extension string is built on first use and kept until the dispatch or the overrides change.
bool g_ExtensionStringValid = false;
bool g_ExtensionStringNull = true;
std::string g_ExtensionString;

// Callers record before they forward, so a pointer argument is noted before GL has written its
// result. The text is only formatted while tracing.
template<class... A>
void Record(const char* name, A... args)
{
    if (g_Tracing)
        g_Trace.push_back(GLESCall(name, args...));
}

// A GL function pointer carries no user data, so the table index is a template argument: each
// index gets its own static function that knows its name and target. The specialization takes the
// pointer type apart to get the same signature.
template<size_t I, class F>
struct CoreThunk;
template<size_t I, class R, class... A>
struct CoreThunk<I, R(GL_APIENTRY*)(A...)>
{
    static R GL_APIENTRY Call(A... args)
    {
        Record(kCoreNames[I], args...);
        using Fn = R(GL_APIENTRY*)(A...);
        Fn real = reinterpret_cast<Fn>(g_Core[I]);
        if constexpr (std::is_void_v<R>)
        {
            if (real != nullptr)
                real(args...);
        }
        else
        {
            // Without a target the call is still recorded and yields a zero value, which is how
            // most entries of the fake work.
            return real != nullptr ? real(args...) : R{};
        }
    }
};

// The same for g_Ext. Under the fake those pointers are all null, so the call is only recorded.
template<size_t I, class F>
struct ExtThunk;
template<size_t I, class R, class... A>
struct ExtThunk<I, R(GL_APIENTRY*)(A...)>
{
    static R GL_APIENTRY Call(A... args)
    {
        Record(kExtensionEntries[I].name, args...);
        using Fn = R(GL_APIENTRY*)(A...);
        Fn real = reinterpret_cast<Fn>(g_Ext[I]);
        if constexpr (std::is_void_v<R>)
        {
            if (real != nullptr)
                real(args...);
        }
        else
        {
            return real != nullptr ? real(args...) : R{};
        }
    }
};

template<class R, class... A>
void* ThunkAddress(R (*fn)(A...))
{
    return reinterpret_cast<void*>(fn);
}

// ---- the fake GL underneath the recording layer
GLuint g_FakeNextName = 1;
// One counter serves all kinds of objects, so a name is unique across them and is not 0 at the
// start. After installing, generating two buffers gives 1 and 2, and the next program is 3.
void GL_APIENTRY FakeGenNames(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; names != nullptr && i < n; ++i)
        names[i] = g_FakeNextName++;
}
GLuint GL_APIENTRY FakeCreateName() { return g_FakeNextName++; }
GLuint GL_APIENTRY FakeCreateShader(GLenum) { return g_FakeNextName++; }
GLenum GL_APIENTRY FakeCheckFramebufferStatus(GLenum) { return GL_FRAMEBUFFER_COMPLETE; }
// Writes a single value even for a query that has several, leaving the rest of the caller's array
// as it was.
void GL_APIENTRY FakeGetIntegerv(GLenum, GLint* data)
{
    if (data != nullptr)
        *data = 0;
}
void GL_APIENTRY FakeGetFloatv(GLenum, GLfloat* data)
{
    if (data != nullptr)
        *data = 0.0f;
}

// ---- wrappers that apply the overrides and the default framebuffer
void InvalidateExtensionString() { g_ExtensionStringValid = false; }

// Skips both the trace and the overrides. LoadGLESDispatch reads the version this way, so an
// overridden GL_VERSION string does not change g_Version.
const GLubyte* CallRealGetString(GLenum name)
{
    auto real = reinterpret_cast<PFNGLGETSTRINGPROC>(g_Core[kCore_GetString]);
    return real != nullptr ? real(name) : nullptr;
}

// Starts from the overridden string or else the driver's, then adds and removes names. With a base
// of "A B", C added and B removed, the result is "A C " with a trailing space, which the word
// matching in HasGLESExtension accepts.
void BuildExtensionString()
{
    std::optional<std::string> base;
    if (auto it = g_Overrides.strings.find(GL_EXTENSIONS); g_HaveOverrides && it != g_Overrides.strings.end())
        base = it->second;
    else if (const GLubyte* real = CallRealGetString(GL_EXTENSIONS))
        base = std::string(reinterpret_cast<const char*>(real));
    std::vector<std::string> names;
    if (base)
    {
        std::istringstream in(*base);
        for (std::string word; in >> word;)
            names.push_back(word);
    }
    if (g_HaveOverrides)
    {
        for (const std::string& add : g_Overrides.addExtensions)
            names.push_back(add);
        // Removal comes after the additions, so a name in both sets ends up absent.
        std::erase_if(names, [](const std::string& n) { return g_Overrides.removeExtensions.count(n) != 0; });
    }
    // Null is reported only when there was no base string and no name is left.
    g_ExtensionStringNull = !base && names.empty();
    g_ExtensionString.clear();
    for (const std::string& n : names)
    {
        g_ExtensionString += n;
        g_ExtensionString += ' ';
    }
    g_ExtensionStringValid = true;
}

const GLubyte* GL_APIENTRY WrappedGetString(GLenum name)
{
    Record("glGetString", name);
    // The returned pointer refers to the cached string and holds only until that is rebuilt.
    if (name == GL_EXTENSIONS)
    {
        const char* s = GetGLESExtensionString();
        return reinterpret_cast<const GLubyte*>(s);
    }
    if (g_HaveOverrides)
    {
        if (auto it = g_Overrides.strings.find(name); it != g_Overrides.strings.end())
            return it->second ? reinterpret_cast<const GLubyte*>(it->second->c_str()) : nullptr;
    }
    return CallRealGetString(name);
}

void GL_APIENTRY WrappedGetIntegerv(GLenum pname, GLint* data)
{
    Record("glGetIntegerv", pname, data);
    if (g_HaveOverrides && data != nullptr)
    {
        if (auto it = g_Overrides.integers.find(pname); it != g_Overrides.integers.end())
        {
            // Every overridden value is written, so the caller's array must have room for as many
            // as the override lists.
            for (size_t i = 0; i < it->second.size(); ++i)
                data[i] = it->second[i];
            return;
        }
    }
    if (auto real = reinterpret_cast<PFNGLGETINTEGERVPROC>(g_Core[kCore_GetIntegerv]))
        real(pname, data);
    // Reverses the substitution in WrappedBindFramebuffer. With a default of 7, binding 0 binds 7
    // in the driver, and the query turns 7 back into 0, so code that saves and restores the
    // binding works as it would with a real framebuffer 0.
    if (pname == GL_FRAMEBUFFER_BINDING && data != nullptr && g_DefaultFramebuffer != 0 &&
        static_cast<GLuint>(*data) == g_DefaultFramebuffer)
        *data = 0;
}

void GL_APIENTRY WrappedGetFloatv(GLenum pname, GLfloat* data)
{
    Record("glGetFloatv", pname, data);
    if (g_HaveOverrides && data != nullptr)
    {
        if (auto it = g_Overrides.floats.find(pname); it != g_Overrides.floats.end())
        {
            for (size_t i = 0; i < it->second.size(); ++i)
                data[i] = it->second[i];
            return;
        }
    }
    if (auto real = reinterpret_cast<PFNGLGETFLOATVPROC>(g_Core[kCore_GetFloatv]))
        real(pname, data);
}

void GL_APIENTRY WrappedBindFramebuffer(GLenum target, GLuint framebuffer)
{
    // Recorded before the substitution, so the trace shows the 0 the caller passed.
    Record("glBindFramebuffer", target, framebuffer);
    if (framebuffer == 0)
        framebuffer = g_DefaultFramebuffer;
    if (auto real = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(g_Core[kCore_BindFramebuffer]))
        real(target, framebuffer);
}

// Returns 0 for null or for text without the expected prefix and a major.minor pair; the loader
// then falls back to the requested version.
int ParseVersion(const char* text)
{
    // "OpenGL ES 3.2 Mesa ..." → 32
    if (text == nullptr)
        return 0;
    const char* p = std::strstr(text, "OpenGL ES ");
    if (p == nullptr)
        return 0;
    p += std::strlen("OpenGL ES ");
    int major = 0, minor = 0;
    if (std::sscanf(p, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

// Only functions that were found get a thunk, so the others keep the value a fresh GLESFunctions
// gives them.
void BindTable(bool haveEs3)
{
    gGL = GLESFunctions();
#define GLES2_FUNCTION(type, name) \
    if (g_Core[kCore_##name] != nullptr) \
        gGL.name = &CoreThunk<kCore_##name, type>::Call;
#define GLES3_FUNCTION(type, name) \
    if (haveEs3 && g_Core[kCore_##name] != nullptr) \
        gGL.name = &CoreThunk<kCore_##name, type>::Call;
#include "Platform/GLES/GLESFunctionList.h"
    // These must follow the list expansion, which has just set the same four entries to plain
    // thunks. They are set even without a driver function, as they check for null themselves.
    gGL.GetString = &WrappedGetString;
    gGL.GetIntegerv = &WrappedGetIntegerv;
    gGL.GetFloatv = &WrappedGetFloatv;
    gGL.BindFramebuffer = &WrappedBindFramebuffer;
#define GLESX_FUNCTION(type, name, extensions, minVersion) \
    g_ExtThunks[kExt_##name] = ThunkAddress(&ExtThunk<kExt_##name, type>::Call);
#include "Platform/GLES/GLESExtensionList.h"
    InvalidateExtensionString();
}
} // namespace

// The context must be current, because the version string is read from it. A false result means a
// needed function was missing, yet whatever was found is bound all the same. Clearing also resets
// the default framebuffer, so that has to be set after loading.
bool LoadGLESDispatch(int majorVersion)
{
    ClearGLESDispatch();
    bool complete = true;
    for (int i = 0; i < kCoreCount; ++i)
    {
        g_Core[i] = reinterpret_cast<void*>(eglGetProcAddress(kCoreNames[i]));
        if (g_Core[i] == nullptr && (majorVersion >= 3 || i < kCore_BeginQuery))
        {
            ErrorString(std::string("GL entry point missing: ") + kCoreNames[i]);
            complete = false;
        }
    }
    // eglGetProcAddress may return a pointer for a function the context does not support, so on ES
    // 2 the ES 3 pointers are dropped rather than believed.
    if (majorVersion < 3)
    {
        for (int i = kCore_BeginQuery; i < kCoreCount; ++i)
            g_Core[i] = nullptr;
    }
    for (int i = 0; i < kExtCount; ++i)
        g_Ext[i] = reinterpret_cast<void*>(eglGetProcAddress(kExtensionEntries[i].name));
    g_MajorVersion = majorVersion;
    // Needs g_Core filled first, since the query goes through its GetString entry.
    g_Version = ParseVersion(reinterpret_cast<const char*>(CallRealGetString(GL_VERSION)));
    if (g_Version == 0)
        g_Version = majorVersion * 10;
    g_Fake = false;
    g_Loaded = true;
    BindTable(majorVersion >= 3);
    return complete;
}

void InstallFakeGLESDispatch(int majorVersion)
{
    ClearGLESDispatch();
    g_FakeNextName = 1;
    g_Core[kCore_GenBuffers] = reinterpret_cast<void*>(&FakeGenNames);
    g_Core[kCore_GenTextures] = reinterpret_cast<void*>(&FakeGenNames);
    g_Core[kCore_GenFramebuffers] = reinterpret_cast<void*>(&FakeGenNames);
    g_Core[kCore_GenRenderbuffers] = reinterpret_cast<void*>(&FakeGenNames);
    g_Core[kCore_CreateProgram] = reinterpret_cast<void*>(&FakeCreateName);
    g_Core[kCore_CreateShader] = reinterpret_cast<void*>(&FakeCreateShader);
    g_Core[kCore_CheckFramebufferStatus] = reinterpret_cast<void*>(&FakeCheckFramebufferStatus);
    g_Core[kCore_GetIntegerv] = reinterpret_cast<void*>(&FakeGetIntegerv);
    g_Core[kCore_GetFloatv] = reinterpret_cast<void*>(&FakeGetFloatv);
    if (majorVersion >= 3)
    {
        g_Core[kCore_GenQueries] = reinterpret_cast<void*>(&FakeGenNames);
        g_Core[kCore_GenVertexArrays] = reinterpret_cast<void*>(&FakeGenNames);
        g_Core[kCore_GenTransformFeedbacks] = reinterpret_cast<void*>(&FakeGenNames);
    }
    g_MajorVersion = majorVersion;
    // The minor version is 0: with major version 3 this is 30, so an extension entry with a
    // minVersion of 31 still needs its extension listed.
    g_Version = majorVersion * 10;
    g_Fake = true;
    g_Loaded = true;
    // Every entry of the fake exists, recorded and doing nothing.
    gGL = GLESFunctions();
// Unlike BindTable, this does not ask for a pointer in g_Core, as the thunks cope with null.
#define GLES2_FUNCTION(type, name) gGL.name = &CoreThunk<kCore_##name, type>::Call;
#define GLES3_FUNCTION(type, name) \
    if (majorVersion >= 3) \
        gGL.name = &CoreThunk<kCore_##name, type>::Call;
#include "Platform/GLES/GLESFunctionList.h"
    gGL.GetString = &WrappedGetString;
    gGL.GetIntegerv = &WrappedGetIntegerv;
    gGL.GetFloatv = &WrappedGetFloatv;
    gGL.BindFramebuffer = &WrappedBindFramebuffer;
#define GLESX_FUNCTION(type, name, extensions, minVersion) \
    g_ExtThunks[kExt_##name] = ThunkAddress(&ExtThunk<kExt_##name, type>::Call);
#include "Platform/GLES/GLESExtensionList.h"
    InvalidateExtensionString();
}

// Leaves the overrides, the trace and the tracing flag alone, so they can be set up before a load
// and stay in force through it.
void ClearGLESDispatch()
{
    gGL = GLESFunctions();
    for (void*& p : g_Core)
        p = nullptr;
    for (void*& p : g_Ext)
        p = nullptr;
    g_Loaded = false;
    g_Fake = false;
    g_MajorVersion = 0;
    g_Version = 0;
    g_DefaultFramebuffer = 0;
    InvalidateExtensionString();
}

bool IsFakeGLESDispatch() { return g_Fake; }
int GetGLESDispatchMajorVersion() { return g_MajorVersion; }

// Replaces the earlier overrides as a whole instead of merging with them.
void SetGLESOverrides(const GLESOverrides& overrides)
{
    g_Overrides = overrides;
    g_HaveOverrides = true;
    InvalidateExtensionString();
}

void ClearGLESOverrides()
{
    g_Overrides = GLESOverrides();
    g_HaveOverrides = false;
    InvalidateExtensionString();
}

// Makes no GL call: it takes effect at the next bind of framebuffer 0.
void SetGLESDefaultFramebuffer(GLuint framebuffer) { g_DefaultFramebuffer = framebuffer; }
GLuint GetGLESDefaultFramebuffer() { return g_DefaultFramebuffer; }

const char* GetGLESExtensionString()
{
    if (!g_ExtensionStringValid)
        BuildExtensionString();
    return g_ExtensionStringNull ? nullptr : g_ExtensionString.c_str();
}

bool HasGLESExtension(const char* name)
{
    // A name with a space could match across two neighbouring words, so it is refused.
    if (name == nullptr || *name == '\0' || std::strchr(name, ' ') != nullptr)
        return false;
    const char* list = GetGLESExtensionString();
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // Only whole words count: GL_EXT_texture is found inside GL_EXT_texture_storage, but the '_'
    // after it rejects the match and the search goes on. Skipping the full length misses nothing,
    // because the name has no space and so no word can start within the match.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
    {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

namespace
{
bool AnyListed(const char* extensions)
{
    std::istringstream in(extensions);
    for (std::string word; in >> word;)
    {
        if (HasGLESExtension(word.c_str()))
            return true;
    }
    return false;
}
} // namespace

// Checks support before giving out a thunk, and the result may be null even if the driver returned
// a pointer.
void* GetGLESProcAddress(const char* name)
{
    if (!g_Loaded || name == nullptr)
        return nullptr;
    if (g_HaveOverrides && g_Overrides.missingEntryPoints.count(name) != 0)
        return nullptr;
    for (int i = 0; i < kExtCount; ++i)
    {
        const ExtensionEntry& entry = kExtensionEntries[i];
        if (std::strcmp(entry.name, name) != 0)
            continue;
        // With g_Version 32, a minVersion of 30 is enough by itself; with 20, one of the entry's
        // extensions must be listed.
        const bool byVersion = entry.minVersion != 0 && g_Version >= entry.minVersion;
        if (!byVersion && !AnyListed(entry.extensions))
            return nullptr;
        // The fake has no pointers in g_Ext, so only a real driver is held to having one.
        if (!g_Fake && g_Ext[i] == nullptr)
            return nullptr;
        return g_ExtThunks[i];
    }
    // Core entries: the table's own (recorded) functions.
#define GLES2_FUNCTION(type, fn) \
    if (std::strcmp("gl" #fn, name) == 0) \
        return reinterpret_cast<void*>(gGL.fn);
#define GLES3_FUNCTION(type, fn) GLES2_FUNCTION(type, fn)
#include "Platform/GLES/GLESFunctionList.h"
    return nullptr;
}

void StartGLESTrace() { g_Tracing = true; }
void StopGLESTrace() { g_Tracing = false; }
// A reference to the live list: it grows with further recorded calls and is emptied by
// ClearGLESTrace. Stopping the trace keeps the lines.
const std::vector<std::string>& GetGLESTrace() { return g_Trace; }
void ClearGLESTrace() { g_Trace.clear(); }
bool IsGLESTracing() { return g_Tracing; }
// Lets a caller put its own line into the trace, in order with the calls the thunks record.
void RecordGLESCall(const std::string& line)
{
    if (g_Tracing)
        g_Trace.push_back(line);
}
