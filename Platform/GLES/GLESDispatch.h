#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>
#include "Platform/GLES/GLESHeaders.h"

// Every GL call of the engine goes through gGL. The table is filled from the
// current context (LoadGLESDispatch) or with a fake GL that answers only what
// the overrides say (InstallFakeGLESDispatch), and tests can record calls and
// override strings, integers, extensions and entry points.
struct GLESFunctions
{
#define GLES2_FUNCTION(type, name) type name = nullptr;
#define GLES3_FUNCTION(type, name) type name = nullptr;
#include "Platform/GLES/GLESFunctionList.h"
};
extern GLESFunctions gGL;

// What tests put in place of the GL implementation's answers. A string set
// to nullopt reads as null (glGetString failing).
struct GLESOverrides
{
    std::map<GLenum, std::optional<std::string>> strings;
    std::map<GLenum, std::vector<GLint>> integers;
    std::map<GLenum, std::vector<GLfloat>> floats;
    // Applied to the extension string (real or overridden), by whole name.
    std::vector<std::string> addExtensions;
    std::set<std::string> removeExtensions;
    // Entry points that look missing although their extension is listed.
    std::set<std::string> missingEntryPoints;
};

// Binds the table to the current context; majorVersion 2 leaves the ES 3.0
// entries null. False when a core entry point is missing.
bool LoadGLESDispatch(int majorVersion);
// A context-free GL for table tests: calls are recorded and do nothing,
// Gen* hand out increasing names, framebuffers are complete, and queries
// answer from the overrides (0 or null otherwise).
void InstallFakeGLESDispatch(int majorVersion);
void ClearGLESDispatch();
bool IsFakeGLESDispatch();
int GetGLESDispatchMajorVersion();

void SetGLESOverrides(const GLESOverrides& overrides);
void ClearGLESOverrides();

// The framebuffer that stands for framebuffer 0: binding 0 binds it, and the
// framebuffer-binding query answers 0 while it is bound. 0 turns this off.
void SetGLESDefaultFramebuffer(GLuint framebuffer);
GLuint GetGLESDefaultFramebuffer();

// Whole-name test against the (overridden) extension string.
bool HasGLESExtension(const char* name);
// The extension string as the engine sees it; null when GL answers none.
const char* GetGLESExtensionString();

// An optional entry point, answered only when the context can have it: an
// extension entry when one of its extensions is listed, an ES 3.0 core entry
// on an ES 3.0 context. Names this layer does not know answer null, because
// the driver answers non-null for any name at all.
void* GetGLESProcAddress(const char* name);

// Call recording. Each call is one line: name(arg, arg, ...), integers in
// decimal, floats as %g, pointers as "ptr" or 0.
void StartGLESTrace();
void StopGLESTrace();
const std::vector<std::string>& GetGLESTrace();
void ClearGLESTrace();
bool IsGLESTracing();
void RecordGLESCall(const std::string& line);

namespace gles_detail
{
inline void AppendArg(std::string& out, const void* p) { out += p != nullptr ? "ptr" : "0"; }
inline void AppendArg(std::string& out, double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", v);
    out += buffer;
}
template<class T>
void AppendArg(std::string& out, T v)
{
    if constexpr (std::is_null_pointer_v<T>)
        out += "0";
    else if constexpr (std::is_pointer_v<T>)
        out += v != nullptr ? "ptr" : "0";
    else if constexpr (std::is_floating_point_v<T>)
        AppendArg(out, static_cast<double>(v));
    else if constexpr (std::is_signed_v<T>)
        out += std::to_string(static_cast<long long>(v));
    else
        out += std::to_string(static_cast<unsigned long long>(v));
}
} // namespace gles_detail

// The trace line of a call, for building expectations.
template<class... A>
std::string GLESCall(const char* name, A... args)
{
    std::string line = name;
    line += '(';
    bool first = true;
    ((line += first ? "" : ", ", first = false, gles_detail::AppendArg(line, args)), ...);
    line += ')';
    return line;
}
