/*
 * Turns one GLSL text with a VERTEX and a FRAGMENT block into linked GL programs, a plain one and
 * up to three with fog code patched in, and feeds them at draw time. Construction splits the text,
 * loads a stored binary or compiles, reflects the active uniforms into parameter lists and sizes a
 * uniform cache from them; a fog variant repeats this from the texts kept then. A draw picks the
 * variant by fog mode and reads a packed value stream in exactly the order of the lists: global
 * values, block members, textures. Whoever changes the GL program elsewhere must call
 * ResetGLProgramCache, since the current program is remembered here.
 */
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <unistd.h>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLSLFogPatching.h"
#include "Runtime/GfxDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/FastPropertyName.h"

namespace
{
// Used for messages only; set it before creating a program, or errors are logged under the
// previous shader's name.
std::string g_ShaderName;
// The folder in use, ending in a slash once set. It stays empty until a setting or
// PrepareCacheFolder fills it, which is how CompileGlslProgram knows whether to prepare it.
std::string g_CacheFolder;
// The folder as it was requested. Empty selects the user's caches folder instead.
std::string g_CacheFolderSetting;
// Carries the device into the program constructor, whose factory signature has no place for it.
// Per thread, so that devices creating programs on different threads do not see each other's.
thread_local GfxDevice* t_CreatingDevice = nullptr;
GLuint g_CurrentProgram = 0;
// While false, g_CurrentProgram means nothing and the next UseGLProgram issues its call, even for
// program 0.
bool g_CurrentProgramKnown = false;

bool IsIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct AttributeRow
{
    const char* name;
    int location;
    const char* channel;
    int slot;
};
// The unused row shifts the numbering: up to the normal a slot is its location plus one, from the
// texture coordinates on it is the location plus two (_glesMultiTexCoord2: location 5, slot 7).
// The tangent code in BindVertexAttributes relies on that distance of two.
const AttributeRow kAttributes[] = {
    {"_glesVertex", 0, "Vertex", 1},
    {"_glesColor", 1, "Color", 2},
    {"_glesNormal", 2, "Normal", 3},
    {"_gles_unused__", -1, "", 4},
    {"_glesMultiTexCoord0", 3, "TexCoord", 5},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 6},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 7},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 8},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 9},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 10},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 11},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 12},
};

// Counts without overlaps, resuming after each match. The needle must not be empty, or the search
// position would never advance.
size_t CountOccurrences(const std::string& text, const char* needle)
{
    size_t count = 0;
    const size_t n = std::strlen(needle);
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + n))
        ++count;
    return count;
}

void LogGLSLError(const std::string& text) { LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0); }

} // namespace

// kind 0 vertex shader, 1 fragment shader, 2 program.
bool LogGlslInfoLog(GLuint object, int kind, const std::string* text)
{
    // The result says whether there was something to report, not whether the object is good. An
    // unknown kind counts as reported without GL being asked.
    if (kind < 0 || kind > 2)
        return true;
    char log[4096] = {0};
    GLsizei length = 0;
    if (kind == 2)
        gGL.GetProgramInfoLog(object, sizeof(log), &length, log);
    else
        gGL.GetShaderInfoLog(object, sizeof(log), &length, log);
    // The driver's length is not relied on: it is clamped so that the terminator lands inside the
    // buffer, at index 4095 at most.
    length = std::clamp<GLsizei>(length, 0, GLsizei(sizeof(log) - 1));
    log[length] = 0;
    // A failure without a log text prints nothing here, so callers must go by the compile or link
    // status.
    if (log[0] == 0)
        return false;
    // Only the compile step passes its source, which is then printed ahead of the error; link
    // errors come with a null text.
    if (text != nullptr)
    {
        LogGLSLError("-------- " + g_ShaderName + "\n");
        LogGLSLError(std::string("-------- failed compiling ") + (kind == 0 ? "vertex program" : "fragment shader") + ":\n");
        ConsolePrintLines(text->c_str());
    }
    LogGLSLError(std::string("-------- GLSL error: ") + log + "\n\n");
    return true;
}

bool CompileGlslShader(GLuint shader, int kind, const std::string& text)
{
    const char* source = text.c_str();
    // With no length array GL reads up to the terminator. It copies the text during the call, so
    // the string may go away afterwards.
    gGL.ShaderSource(shader, 1, &source, nullptr);
    gGL.CompileShader(shader);
    GLint status = 0;
    gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0)
        LogGlslInfoLog(shader, kind, &text);
    return status != 0;
}

namespace
{
// Gives a fog variant the attribute locations of the plain program, so that one vertex set-up
// serves both. The source must be linked already, and the target must be linked afterwards,
// because bindings take effect only at link time.
void CopyVertexAttributeBindings(GLuint from, GLuint to)
{
    GLint count = 0;
    gGL.GetProgramiv(from, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {0};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gGL.GetActiveAttrib(from, GLuint(i), sizeof(name), &length, &size, &type, name);
        const GLint location = gGL.GetAttribLocation(from, name);
        // Built-in inputs such as gl_VertexID are listed as active but have no location, and
        // binding them would be a GL error.
        if (location != -1)
            gGL.BindAttribLocation(to, GLuint(location), name);
    }
}

// Takes the running hash and returns the new one, so calls can be chained over several pieces of
// data.
uint64_t Fnv1a(uint64_t hash, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}
// A null string hashes like an empty one: just the length 0.
uint64_t HashString(uint64_t hash, const char* s)
{
    const size_t n = s != nullptr ? std::strlen(s) : 0;
    hash = Fnv1a(hash, &n, sizeof(n)); // lengths keep "ab"+"c" apart from "a"+"bc"
    return s != nullptr ? Fnv1a(hash, s, n) : hash;
}
// Yields an empty string instead of null when the entry point or the answer is missing, so the
// result can be hashed directly.
const char* GLString(GLenum name)
{
    const GLubyte* s = gGL.GetString != nullptr ? gGL.GetString(name) : nullptr;
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}
} // namespace

// ---- uniform cache

GLint SaturateToGLInt(float value)
{
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so those cases
    // are settled before the cast.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483520.0f) // the largest float below 2^31
        return std::numeric_limits<GLint>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<GLint>::min();
    // The cast cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return GLint(value);
}

// Allocates one slot of four floats for each location from 0 to the highest one in use. The extra
// locations are uniforms missing from the parameter lists, such as the fog ones; -1 stands for
// none. With a highest location of 6 there are 7 slots, 112 bytes.
void UniformCache::Create(const GpuProgramParameters& params, int32_t extra0, int32_t extra1)
{
    Free();
    int32_t highest = std::max(extra0, extra1);
    // Only vectors count. Matrices are sent straight to GL and need no slot.
    for (const auto& p : params.GetValueParams())
        if (p.rowCount == 1)
            highest = std::max(highest, p.index);
    // The per-object scale vector is bound as a built-in, not a value, yet the
    // draw sends it through this cache: without a slot it would never arrive.
    const BuiltinParamIndex& scale = params.GetBuiltinParams().entries[kShaderInstanceVecScale];
    // A cbID of zero or more places the vector in a uniform block, where the index is not a
    // uniform location.
    if (scale.cbID < 0)
        highest = std::max(highest, scale.gpuIndex);
    // At least one slot is made even if every location is -1, so a program without values still
    // has an allocated cache.
    m_Count = std::max(highest + 1, 1);
    const size_t bytes = size_t(m_Count) * 16;
    m_Slots = static_cast<float*>(TEVLO_MALLOC_ALIGNED(kMemShader, bytes, 16));
    // All bits set is a NaN pattern that no ordinary number matches, so the first value for each
    // location is sent, a plain 0 included.
    std::memset(m_Slots, 0xFF, bytes);
}

// Can be called again on an empty cache; Create relies on this to start over.
void UniformCache::Free()
{
    if (m_Slots != nullptr)
        TEVLO_FREE(kMemShader, m_Slots);
    m_Slots = nullptr;
    m_Count = 0;
}

// Returns true only when the value differs from the stored one and has to go to GL. A location
// outside the slots also returns false and its value is dropped, which is why Create must know
// every location sent this way.
bool UniformCache::Update(int32_t location, const float* values, int32_t components)
{
    if (m_Slots == nullptr || location < 0 || location >= m_Count || components < 1 || components > 4)
        return false;
    float* slot = m_Slots + size_t(location) * 4;
    // Compares bytes, not numbers: 0.0 and -0.0 count as different, while a repeated NaN with the
    // same bits counts as unchanged.
    if (std::memcmp(slot, values, size_t(components) * sizeof(float)) == 0)
        return false;
    std::memcpy(slot, values, size_t(components) * sizeof(float));
    return true;
}

// GL writes uniforms into the current program, so the program this cache belongs to must be
// current. Otherwise the cache would record a value its program never received.
void UniformCache::SetFloats(int32_t location, const float* values, int32_t components)
{
    if (!Update(location, values, components))
        return;
    switch (components)
    {
    case 1: gGL.Uniform1fv(location, 1, values); break;
    case 2: gGL.Uniform2fv(location, 1, values); break;
    case 3: gGL.Uniform3fv(location, 1, values); break;
    default: gGL.Uniform4fv(location, 1, values); break;
    }
}

void UniformCache::SetInts(int32_t location, const float* values, int32_t components)
{
    // The cache holds the floats as given, before conversion. SetFloats and SetInts share the
    // slots, and a location is used with one of them according to its parameter's type.
    if (!Update(location, values, components))
        return;
    GLint ints[4] = {0, 0, 0, 0};
    for (int i = 0; i < components; ++i)
        ints[i] = SaturateToGLInt(values[i]);
    switch (components)
    {
    case 1: gGL.Uniform1iv(location, 1, ints); break;
    case 2: gGL.Uniform2iv(location, 1, ints); break;
    case 3: gGL.Uniform3iv(location, 1, ints); break;
    default: gGL.Uniform4iv(location, 1, ints); break;
    }
}

// ---- text helpers

std::string ExtractDefineBlock(const std::string& name, std::string& text)
{
    const std::string needle = "#ifdef " + name;
    // A longer name that starts the same ("VERTEXLIGHT_ON" for "VERTEX") is
    // another block: cutting it out would leave the real one behind.
    size_t start = text.find(needle);
    // A hit counts only if the character after the name cannot continue an identifier; otherwise
    // the search resumes one character further on.
    while (start != std::string::npos && start + needle.size() < text.size() && IsIdentChar(text[start + needle.size()]))
        start = text.find(needle, start + 1);
    // Without such a block the text stays as it was and the result is empty.
    if (start == std::string::npos)
        return std::string();
    const size_t blockStart = start + needle.size();
    size_t scan = blockStart;
    // Counts open conditionals, the block's own included. In "#ifdef VERTEX A #if X B #endif C
    // #endif" the inner #if raises it to 2, the first #endif lowers it to 1, and the second brings
    // 0 and ends the block.
    int depth = 1;
    while (true)
    {
        const size_t endif = text.find("#endif", scan);
        // The block is never closed: nothing is cut out and the result is empty.
        if (endif == std::string::npos)
            return std::string();
        // "#if" also matches the start of #ifdef and #ifndef, so every kind of conditional is
        // counted.
        const size_t nestedIf = text.find("#if", scan);
        if (nestedIf != std::string::npos && nestedIf < endif)
        {
            ++depth;
            // One step past the '#' is enough to keep the same directive from being found again.
            scan = nestedIf + 1;
            continue;
        }
        if (--depth == 0)
        {
            std::string block = text.substr(blockStart, endif - blockStart);
            // The "#endif" and the one character after it (its line break).
            const size_t rest = std::min(text.size(), endif + 7);
            // Removing the block from the caller's text is what lets Create use the remainder as
            // the part shared by both stages.
            text = text.substr(0, start) + text.substr(rest);
            return block;
        }
        scan = endif + 1;
    }
}

// GLSL ES gives fragment floats no default precision, so one is declared. It goes behind the
// leading blank space and preprocessor lines, because #version must come first and #extension
// lines must precede ordinary code: with "#version 300 es", "#define A", "vec4 c;" it lands before
// "vec4 c;".
std::string InsertFragmentPrecision(const std::string& fragment, bool highp)
{
    size_t p = 0;
    while (p < fragment.size())
    {
        const char c = fragment[p];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            ++p;
        else if (c == '#')
        {
            // Stops at the line break, which the blank-space branch then consumes.
            const size_t end = fragment.find_first_of("\n\r", p);
            p = end == std::string::npos ? fragment.size() : end;
        }
        else
            break;
    }
    return fragment.substr(0, p) + (highp ? "precision highp float;\n" : "precision mediump float;\n") + fragment.substr(p);
}

const char* FindBuiltinUniformName(const char* glslName)
{
    // Built on the first call and never changed after that, so the returned pointers stay valid
    // for good.
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        // The first pair for a name wins, so insertion order is lookup order.
        auto add = [&](const std::string& a, const std::string& b) { t.emplace(a, b); };
        add("gl_ProjectionMatrix", "glstate_matrix_projection");
        add("gl_NormalMatrix", "_glesNormalMatrix");
        add("gl_ModelViewProjectionMatrix", "glstate_matrix_mvp");
        add("gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0");
        add("gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0");
        add("gl_ModelViewMatrix", "glstate_matrix_modelview0");
        for (int i = 0; i < 8; ++i)
            add("gl_TextureMatrix" + std::to_string(i), "glstate_matrix_texture" + std::to_string(i));
        const char* fields[4][2] = {{"diffuse", "tevlo_LightColor"}, {"position", "tevlo_LightPosition"},
            {"spotDirection", "tevlo_SpotDirection"}, {"atten", "tevlo_LightAtten"}};
        // Array members become flat names: "_glesLightSource[2].atten" maps to
        // "tevlo_LightAtten2".
        for (auto& f : fields)
            for (int i = 0; i < 4; ++i)
                add("_glesLightSource[" + std::to_string(i) + "]." + f[0], f[1] + std::to_string(i));
        add("_glesLightModel.ambient", "glstate_lightmodel_ambient");
        return t;
    }();
    auto it = table.find(glslName);
    // Null means that the name is no built-in and should be registered as it is.
    return it != table.end() ? it->second.c_str() : nullptr;
}

int32_t ResolveGlslPropertyName(const char* name) { return FastPropertyName(name).index; }

void UseGLProgram(GLuint program)
{
    // Skips the GL call when the program is known to be current already.
    if (g_CurrentProgramKnown && g_CurrentProgram == program)
        return;
    gGL.UseProgram(program);
    g_CurrentProgram = program;
    g_CurrentProgramKnown = true;
}

void ResetGLProgramCache()
{
    // Needed whenever the current program changed without UseGLProgram or its name was deleted.
    // The known flag does the work: clearing the number alone would look like program 0 being
    // bound.
    g_CurrentProgram = 0;
    g_CurrentProgramKnown = false;
}

// ---- program binary cache

void SetGlslProgramBinaryCacheFolder(const std::string& folder)
{
    g_CacheFolderSetting = folder;
    // "/data/c" and "/data/c/" both end up as "/data/c/", so a file name can be appended directly.
    // The folder itself is not created here.
    if (!folder.empty())
        g_CacheFolder = folder.back() == '/' ? folder : folder + "/";
    else
        g_CacheFolder.clear();
}

const std::string& GetGlslProgramBinaryCacheFolder() { return g_CacheFolder; }

namespace
{
// The folder from the setting, else the user's caches folder; made when
// missing.
bool PrepareCacheFolder()
{
    if (g_CacheFolderSetting.empty())
    {
        std::string base;
        if (!GetUserCachesFolder(base) || base.empty())
            return false;
        g_CacheFolder = base + "/TevloShaderCache/";
    }
    // A folder that cannot be made is not reported. File reads and writes then fail, and programs
    // are built from their texts.
    if (!DirectoryExists(g_CacheFolder))
        CreateDirectoryRecursive(g_CacheFolder);
    return true;
}
// The binary entry points: the core ones on ES 3.0, the extension's on ES
// 2.0; the device's entry table holds whichever its caps found.
PFNGLGETPROGRAMBINARYPROC GetProgramBinaryEntry()
{
    return gGlesExtensions != nullptr && gGlesExtensions->getProgramBinary != nullptr ? gGlesExtensions->getProgramBinary
                                                                                      : gGL.GetProgramBinary;
}
PFNGLPROGRAMBINARYPROC ProgramBinaryEntry()
{
    return gGlesExtensions != nullptr && gGlesExtensions->programBinary != nullptr ? gGlesExtensions->programBinary
                                                                                   : gGL.ProgramBinary;
}
} // namespace

bool InitGlslProgramBinaryCache()
{
    const GraphicsCaps& caps = gGraphicsCaps;
    // These renderers get no binary cache, whatever entry points and formats they report.
    if (caps.rendererName.find("Immersion") != std::string::npos || caps.rendererName.find("GC1000") != std::string::npos)
        return false;
    if (GetProgramBinaryEntry() == nullptr || ProgramBinaryEntry() == nullptr)
        return false;
    // A driver can have the entry points and still offer no format. Starting at 0 also makes a
    // failed query count as none.
    GLint formats = 0;
    gGL.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0)
        return false;
    return PrepareCacheFolder();
}

// Returns the bare name, without folder. Renderer and version are part of the key because a binary
// suits only the driver that made it; after a driver update the names differ and programs are
// compiled anew.
std::string GetGlslProgramCacheFileName(const std::string& vertex, const std::string& fragment)
{
    uint64_t a = 0xcbf29ce484222325ull;
    a = HashString(a, vertex.c_str());
    a = HashString(a, fragment.c_str());
    a = HashString(a, GLString(GL_RENDERER));
    a = HashString(a, GLString(GL_VERSION));
    // A second, differently seeded hash fills the 32 characters and makes a
    // collision of two programs practically impossible.
    uint64_t b = 0x84222325cbf29ce4ull;
    b = HashString(b, GLString(GL_VERSION));
    b = HashString(b, fragment.c_str());
    b = HashString(b, vertex.c_str());
    b = HashString(b, GLString(GL_RENDERER));
    // Two hashes of 16 hexadecimal digits each, plus the terminator.
    char name[33];
    std::snprintf(name, sizeof(name), "%016llx%016llx", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return name;
}

// The file holds the binary format as four bytes, lowest first, followed by the binary. On failure
// the output vector is empty and outFormat keeps its old value.
bool ReadGlslProgramBinary(const std::string& path, uint32_t& outFormat, std::vector<uint8_t>& outBinary)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        // More than 4 bytes means that at least one byte follows the format word. The test also
        // rejects the -1 of a failed ftell, and the limit bounds the allocation below.
        if (size > 4 && size_t(size) <= kGlslProgramBinaryCacheLimit && std::fseek(file, 0, SEEK_SET) == 0)
        {
            uint8_t word[4];
            outBinary.resize(size_t(size) - 4);
            if (std::fread(word, 1, 4, file) == 4 && std::fread(outBinary.data(), 1, outBinary.size(), file) == outBinary.size())
            {
                // Assembled byte by byte, independent of the machine's byte order: 1, 2, 0, 0
                // gives 1 + 2 * 256 = 513.
                outFormat = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
                ok = true;
            }
        }
    }
    std::fclose(file);
    if (!ok)
        outBinary.clear();
    return ok;
}

// Writes a temporary file and renames it into place, so a reader finds either a complete entry or
// none, even if two processes store the same program.
bool WriteGlslProgramBinary(const std::string& path, uint32_t format, const uint8_t* binary, size_t size)
{
    // Refuses the sizes that ReadGlslProgramBinary would reject; the 4 is the format word.
    if (size == 0 || size + 4 > kGlslProgramBinaryCacheLimit)
        return false;
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the X characters in the string itself, so temp then holds the real name.
    // The file lies beside its target because a rename cannot cross file systems.
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    const uint8_t word[4] = {uint8_t(format), uint8_t(format >> 8), uint8_t(format >> 16), uint8_t(format >> 24)};
    bool ok = write(fd, word, 4) == 4;
    size_t done = 0;
    while (ok && done < size)
    {
        // write may take only part of the data, so the loop continues from where it stopped; zero
        // or an error ends it as a failure.
        const ssize_t n = write(fd, binary + done, size - done);
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // close comes first in the expression so that the descriptor is released after a failed write
    // too.
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    // Covers a failed rename as well, so no temporary file stays behind.
    if (!ok)
        std::remove(temp.c_str());
    return ok;
}

// ---- attributes and parameters

bool BindVertexAttributes(const std::string& vertexText, ChannelBindings& bindings, GLuint program)
{
    // Has to run before the program is linked or its binary is loaded. An input counts as used
    // when its name occurs anywhere in the text; binding a name that turns out inactive does no
    // harm in GL.
    for (const AttributeRow& row : kAttributes)
    {
        if (vertexText.find(row.name) == std::string::npos)
            continue;
        // The placeholder input has no GL location: GL would refuse to bind
        // it and nothing feeds it, so it is passed over and the inputs after
        // it are still bound.
        if (row.location < 0)
            continue;
        // With a limit of 8, _glesMultiTexCoord4 at location 7 still fits and _glesMultiTexCoord5
        // at location 8 fails the shader. Inputs handled before it stay bound.
        if (row.location >= gGraphicsCaps.vertexAttribLimit)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gGL.BindAttribLocation(program, GLuint(row.location), row.name);
        const int channel = GetShaderChannelFromName(row.channel);
        if (channel != -1)
            bindings.Bind(channel, row.slot);
    }
    // A single mention, such as a declaration that nothing reads, does not use up an attribute; a
    // declaration and one use make two.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        for (int slot = kVertexCompTexCoord2; slot <= kVertexCompTexCoord2 + 4; ++slot)
        {
            // The tangent takes the first texture-coordinate slot from TexCoord2 on that no
            // channel feeds. That is known only after the table loop has bound the shader's own
            // inputs.
            if (bindings.GetSource(slot) != kShaderChannelNone)
                continue;
            // The same slot-to-location distance as in kAttributes: slot 7 is location 5. If the
            // location exceeds the limit, the tangent stays unbound and the shader is not
            // rejected.
            if (slot - 2 < gGraphicsCaps.vertexAttribLimit)
            {
                bindings.Bind(kShaderChannelTangent, slot);
                gGL.BindAttribLocation(program, GLuint(slot - 2), "_glesTANGENT");
            }
            // Stops at the first free slot even when it did not fit, since later slots only have
            // higher locations.
            break;
        }
    }
    return true;
}

namespace
{
// Registers one uniform, or one parameter per element for an array. The name buffer is scratch
// space: element suffixes are written at suffixAt, so it needs 8 writable bytes from there. For
// block members (cb of zero or more) location is a byte offset.
void AddValueUniform(GpuProgramParameters& params, bool matrix, char* name, size_t suffixAt, int arraySize, GLint location,
    GLint blockArrayStride, int32_t type, int rows, int cols, int32_t cb, const char* registered, GLuint program, PropertyNamesSet* outNames)
{
    auto add = [&](GLint loc, const char* text) {
        const int32_t id = ResolveGlslPropertyName(text);
        if (matrix)
            params.AddMatrixParam(loc, type, text, id, rows, cols, cb, outNames);
        else
            params.AddVectorParam(loc, type, cols, text, id, cb, outNames);
    };
    if (arraySize <= 1)
    {
        add(location, registered);
        return;
    }
    for (int i = 0; i < arraySize; ++i)
    {
        // The caller caps arrays at 99 elements, so an index has two digits at most.
        char digits[4];
        std::snprintf(digits, sizeof(digits), "%d", i);
        // GL is asked for "_Arr[3]", but the parameter is registered as "_Arr3", so the suffix is
        // written twice. Each element is looked up because GL does not promise consecutive
        // locations in ES 2.0.
        std::snprintf(name + suffixAt, 8, "[%s]", digits);
        GLint elementLocation = gGL.GetUniformLocation(program, name);
        // Block members have no location: each element sits one array
        // stride after the previous one.
        if (cb >= 0)
            elementLocation = location + i * blockArrayStride;
        std::snprintf(name + suffixAt, 8, "%s", digits);
        add(elementLocation, name);
    }
}
} // namespace

void FillParamsFromGlslProgram(GLuint program, GpuProgramParameters& params, PropertyNamesSet* outNames, bool assignSamplers)
{
    if (gGraphicsCaps.usesGLSL300 && gGL.GetActiveUniformBlockiv != nullptr)
    {
        GLint blocks = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint b = 0; b < blocks; ++b)
        {
            char name[1024] = {0};
            GLsizei length = 0;
            gGL.GetActiveUniformBlockName(program, GLuint(b), sizeof(name), &length, name);
            GLint size = 0;
            gGL.GetActiveUniformBlockiv(program, GLuint(b), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            // The block index doubles as the binding point. ApplyUniformValues later hands the
            // registered number to FindAndBind, so it must agree with the UniformBlockBinding
            // call. Blocks are added before the uniforms, whose cb refers to them by this index.
            params.AddConstantBuffer(ResolveGlslPropertyName(name), size, b);
            gGL.UniformBlockBinding(program, GLuint(b), GLuint(b));
        }
    }
    GLint count = 0;
    gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint u = 0; u < count; ++u)
    {
        // Room behind the name for an element suffix.
        char name[1024 + 8] = {0};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gGL.GetActiveUniform(program, GLuint(u), 1024, &length, &size, &type, name);
        length = std::clamp<GLsizei>(length, 0, 1023);
        name[length] = 0;
        // ApplyGpuProgramES sends the fog uniforms itself from the fog settings. As parameters
        // they would also claim space in the packed value stream.
        if (std::strcmp(name, "_tevlo_FogParams") == 0 || std::strcmp(name, "_tevlo_FogColor") == 0)
            continue;
        // Looked up before the array handling below changes the name buffer.
        const char* builtin = FindBuiltinUniformName(name);
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        GLint location = gGL.GetUniformLocation(program, name);
        int32_t cb = -1;
        GLint stride = 0;
        // Members of uniform blocks have no location. Their byte offset takes its place, and cb
        // names the block that holds them.
        if (location == -1 && gGL.GetActiveUniformsiv != nullptr)
        {
            const GLuint index = GLuint(u);
            GLint offset = -1, block = -1;
            gGL.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            gGL.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            gGL.GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &stride);
            location = offset;
            cb = block;
        }
        bool endsWithZero = false;
        const bool isArray = IsArrayUniformName(name, size_t(length), size, endsWithZero);
        int arraySize = isArray ? std::max(size, 1) : 1;
        // Elements from index 99 on get no parameter.
        if (arraySize > 99)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            arraySize = 99;
        }
        size_t suffixAt = size_t(length);
        // Cuts the "[0]" off the name. "_Arr[0]" has length 7, so suffixAt is 4: with several
        // elements the buffer becomes "_Arr", with a single one "_Arr0".
        if (endsWithZero)
        {
            suffixAt = size_t(length) - 3;
            if (arraySize <= 1)
            {
                name[suffixAt] = '0';
                name[suffixAt + 1] = 0;
            }
            else
                name[suffixAt] = 0;
        }
        // Only a single uniform can take a built-in name; array elements are registered under
        // their own names.
        const char* registered = arraySize <= 1 && builtin != nullptr ? builtin : name;
        int32_t kind = kGlslParamFloat;
        int dims = 0;
        // dims stays 0 for matrices and samplers, which are handled further down.
        switch (type)
        {
        case GL_FLOAT: dims = 1; break;
        case GL_FLOAT_VEC2: dims = 2; break;
        case GL_FLOAT_VEC3: dims = 3; break;
        case GL_FLOAT_VEC4: dims = 4; break;
        case GL_INT: kind = kGlslParamInt; dims = 1; break;
        case GL_INT_VEC2: kind = kGlslParamInt; dims = 2; break;
        case GL_INT_VEC3: kind = kGlslParamInt; dims = 3; break;
        case GL_INT_VEC4: kind = kGlslParamInt; dims = 4; break;
        case GL_BOOL: kind = kGlslParamBool; dims = 1; break;
        case GL_BOOL_VEC2: kind = kGlslParamBool; dims = 2; break;
        case GL_BOOL_VEC3: kind = kGlslParamBool; dims = 3; break;
        case GL_BOOL_VEC4: kind = kGlslParamBool; dims = 4; break;
        default: break;
        }
        if (dims > 0)
        {
            AddValueUniform(params, false, name, suffixAt, arraySize, location, stride, kind, 1, dims, cb, registered, program, outNames);
            continue;
        }
        // Other matrix shapes are not registered: they match no sampler type either and are
        // skipped below.
        if (type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4)
        {
            const int n = type == GL_FLOAT_MAT3 ? 3 : 4;
            AddValueUniform(params, true, name, suffixAt, arraySize, location, stride, kGlslParamFloat, n, n, cb, registered, program, outNames);
            continue;
        }
        TextureDimension dim = kTexDimNone;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW)
            dim = kTexDim2D;
        else if (type == GL_SAMPLER_3D)
            dim = kTexDim3D;
        else if (type == GL_SAMPLER_CUBE || type == GL_SAMPLER_CUBE_SHADOW)
            dim = kTexDimCUBE;
        if (dim == kTexDimNone || !assignSamplers)
            continue;
        // Units are given out in the order the samplers are found: 0, 1, 2 and so on. The sampler
        // uniform is set just once here, which needs the program to be current; FillParams sees to
        // that.
        const int32_t unit = int32_t(params.GetTextureParams().size());
        gGL.Uniform1i(location, unit);
        params.AddTextureParam(unit, -1, ResolveGlslPropertyName(registered), dim, outNames);
    }
}

void WriteUniformBlockMember(ConstantBuffersGLES& buffers, int32_t buffer, const GpuProgramParameters::ValueParameter& p, const float* values)
{
    // A negative offset means the member has no place in the buffer.
    if (p.index < 0)
        return;
    if (p.rowCount == 1)
    {
        const int n = std::clamp<int>(p.colCount, 1, 4);
        if (p.type == kGlslParamFloat)
        {
            buffers.Write(buffer, size_t(p.index), values, sizeof(float) * size_t(n));
            return;
        }
        // Integer and boolean members are 32-bit integers in a block.
        GLint ints[4];
        // Any nonzero value counts as true, so 0.5 gives 1, where a plain cast to integer would
        // give 0.
        for (int i = 0; i < n; ++i)
            ints[i] = p.type == kGlslParamBool ? GLint(values[i] != 0.0f) : SaturateToGLInt(values[i]);
        buffers.Write(buffer, size_t(p.index), ints, sizeof(GLint) * size_t(n));
        return;
    }
    if (p.rowCount == 3 && p.colCount == 3)
    {
        // The values form a 4x4 matrix. In a block each column of a 3x3 matrix fills four floats,
        // so columns 0-2, 4-6 and 8-10 are written with a zero after each, 48 bytes in all.
        const float m3[12] = {values[0], values[1], values[2], 0, values[4], values[5], values[6], 0, values[8], values[9], values[10], 0};
        buffers.Write(buffer, size_t(p.index), m3, sizeof(m3));
        return;
    }
    buffers.Write(buffer, size_t(p.index), values, sizeof(float) * 16);
}

// Values come from the packed stream if there is a cursor, else from the built-in table by the tag
// in the name, else they are zero. The cursor is moved past what was read, so the caller can go on
// with the textures. The program must be current.
void ApplyUniformValues(UniformCache& cache, GpuProgramParameters& params, const BuiltinShaderParamValues* builtins, const UInt8** cursor,
    ConstantBuffersGLES* buffers)
{
    params.MakeReady();
    // block: the buffer a list's members go to (-1: none, skip them); the
    // global list (inBlock false) goes through uniform locations.
    auto applyList = [&](const GpuProgramParameters::ValueParameterArray& list, bool inBlock, int32_t block) {
        for (const auto& p : list)
        {
            if (p.rowCount == 1 && p.arraySize <= 1)
            {
                float value[4] = {0, 0, 0, 0};
                if (cursor != nullptr)
                {
                    // Every vector takes 16 bytes of the stream, whatever its component count, and
                    // is consumed even if it cannot be sent.
                    std::memcpy(value, *cursor, sizeof(value));
                    *cursor += sizeof(value);
                }
                else if (builtins != nullptr && (p.name & kBuiltinTexEnvNameTag) == kBuiltinVectorNameTag)
                {
                    // Without the tag bits the name is an index into the built-in table. An index
                    // outside the table leaves the value at zero.
                    const int index = p.name & ~kBuiltinTexEnvNameTag;
                    if (index >= 0 && index < kShaderVecCount)
                        std::memcpy(value, builtins->GetVectorParam(index), sizeof(value));
                }
                if (inBlock)
                {
                    if (block >= 0)
                        WriteUniformBlockMember(*buffers, block, p, value);
                }
                else if (p.type == kGlslParamFloat)
                    cache.SetFloats(p.index, value, p.colCount);
                else
                    cache.SetInts(p.index, value, p.colCount);
                continue;
            }
            float matrix[16];
            std::memset(matrix, 0, sizeof(matrix));
            if (cursor != nullptr)
            {
                // A matrix entry is one 32-bit integer followed by at least 16 floats. A 3x3
                // matrix has 9 values but still takes 4 + 64 = 68 bytes. Only the first 16 floats
                // are used, but the cursor must pass all of them.
                const int32_t capacity = std::max(int32_t(p.rowCount) * p.arraySize * int32_t(p.colCount), 16);
                std::memcpy(matrix, *cursor + sizeof(int32_t), sizeof(matrix));
                *cursor += sizeof(int32_t) + size_t(capacity) * sizeof(float);
            }
            else if (builtins != nullptr && (p.name & kBuiltinTexEnvNameTag) == kBuiltinMatrixNameTag)
            {
                const int index = p.name & ~kBuiltinTexEnvNameTag;
                if (index >= 0 && index < kShaderMatCount)
                    std::memcpy(matrix, builtins->matrices[index], sizeof(matrix));
            }
            // Tested only after the cursor has moved; leaving earlier would shift every later
            // value in the stream.
            if (p.index < 0)
                continue;
            if (inBlock)
            {
                if (block >= 0)
                    WriteUniformBlockMember(*buffers, block, p, matrix);
                continue;
            }
            if (p.rowCount == 3 && p.colCount == 3)
            {
                // Unlike the block layout, GL's uniform call takes nine floats without padding.
                // Matrices bypass the cache and are sent on every call.
                const float m3[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5], matrix[6], matrix[8], matrix[9], matrix[10]};
                gGL.UniformMatrix3fv(p.index, 1, GL_FALSE, m3);
            }
            else
                gGL.UniformMatrix4fv(p.index, 1, GL_FALSE, matrix);
        }
    };
    // Global values first, then each block's members: the stream must have been packed in this
    // order.
    applyList(params.GetValueParams(), false, -1);
    for (const auto& cb : params.GetConstantBuffers())
    {
        // Without buffers the members are still walked with block -1, which keeps the cursor right
        // for what follows.
        const int32_t block = buffers != nullptr ? buffers->FindAndBind(cb.name, cb.bindIndex, cb.size) : -1;
        applyList(cb.valueParams, true, block);
    }
}

// Remembers the previous device, so that scopes can nest; the destructor puts it back.
GlslProgramCreationScope::GlslProgramCreationScope(GfxDevice* device) : m_Previous(t_CreatingDevice) { t_CreatingDevice = device; }
GlslProgramCreationScope::~GlslProgramCreationScope() { t_CreatingDevice = m_Previous; }
GfxDevice* GlslProgramCreationScope::GetDevice() { return t_CreatingDevice; }

void GLSLUniformApplier::SetMatrix(int32_t location, const float matrix[16])
{
    if (location >= 0)
        gGL.UniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

void GLSLUniformApplier::SetTexture(ShaderType stage, int32_t unit, int32_t sampler, TextureDimension dim, TextureID texture)
{
    if (device != nullptr)
        device->SetTexture(stage, unit, sampler, texture, dim, std::numeric_limits<float>::infinity());
}

// ---- the program

void GlslGpuProgramGLES::SetCurrentShaderName(const std::string& name) { g_ShaderName = name; }

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& text, CreateGpuProgramOutput& output)
{
    SetProgramType(6);
    output.perFogModeParamsEnabled = 1;
    // An empty text makes no GL objects, and ApplyGpuProgramES then returns at once.
    if (text.empty())
        return;
    // Unsupported until proven otherwise: each early return below leaves the mark in place, and
    // only the last line clears it.
    SetNotSupported(true);
    ChannelBindings& bindings = output.CreateChannelBindings();
    if (!Create(text, bindings))
    {
        ConsolePrintf("Warning: Creation of shader '%s' failed.\n", g_ShaderName.c_str());
        return;
    }
    GpuProgramParameters& params = output.CreateParams();
    // The device comes from the enclosing creation scope. It may be null, in which case no block
    // sizes are announced to a device.
    FillParams(GlslProgramCreationScope::GetDevice(), m_Programs[0], params, nullptr);
    m_UniformCaches[0].Create(params, -1, -1);
    // Can be tested only now, because the reflection is what counts the samplers.
    if (int32_t(params.GetTextureParams().size()) > gGraphicsCaps.textureUnitLimit)
    {
        ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n", g_ShaderName.c_str());
        return;
    }
    SetNotSupported(false);
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int f = 0; f < 4; ++f)
    {
        if (m_VertexShaders[f] != 0)
            gGL.DeleteShader(m_VertexShaders[f]);
        if (m_FragmentShaders[f] != 0)
            gGL.DeleteShader(m_FragmentShaders[f]);
        if (m_Programs[f] != 0)
        {
            // GL may give a deleted name to a new program. If the cache still held it,
            // UseGLProgram would take the new program for current and skip the call.
            if (g_CurrentProgramKnown && g_CurrentProgram == m_Programs[f])
                ResetGLProgramCache();
            gGL.DeleteProgram(m_Programs[f]);
        }
        m_UniformCaches[f].Free();
    }
}

bool GlslGpuProgramGLES::Create(const std::string& text, ChannelBindings& bindings)
{
    // Slot 0 is filled before compiling. After a failure the object stays there until the
    // destructor deletes it.
    m_Programs[0] = gGL.CreateProgram();
    std::string shared = text;
    const std::string vertexBlock = ExtractDefineBlock("VERTEX", shared);
    const std::string fragmentBlock = ExtractDefineBlock("FRAGMENT", shared);
    // Joined only after both blocks are cut out; otherwise the vertex text would still contain the
    // fragment block.
    const std::string vertex = shared + vertexBlock;
    const std::string fragment = shared + fragmentBlock;
    if (!CompileGlslProgram(0, vertex, fragment, bindings))
    {
        LogGlslInfoLog(m_Programs[0], 2, nullptr);
        return false;
    }
    // Kept only on success, as the source for the fog variants. The fragment text is stored
    // without its precision line, which is added at each compile.
    m_VertexText = vertex;
    m_Source = fragment;
    return true;
}

bool GlslGpuProgramGLES::CompileGlslProgram(int32_t f, const std::string& vertex, const std::string& fragment, ChannelBindings& bindings)
{
    const GLuint program = m_Programs[f];
    std::string cachePath;
    if (gGraphicsCaps.hasProgramBinary && (!g_CacheFolder.empty() || PrepareCacheFolder()))
    {
        // The key is made from the texts as passed in, so each fog variant, having patched texts,
        // gets its own entry.
        cachePath = g_CacheFolder + GetGlslProgramCacheFileName(vertex, fragment);
        uint32_t format = 0;
        std::vector<uint8_t> binary;
        if (ReadGlslProgramBinary(cachePath, format, binary))
        {
            // A binary already contains its attribute locations, but the channel bindings are an
            // output for the vertex set-up and must be filled on this path too.
            bool bound = true;
            if (f == 0)
                bound = BindVertexAttributes(vertex, bindings, program);
            else
                CopyVertexAttributeBindings(m_Programs[0], program);
            if (bound && ProgramBinaryEntry() != nullptr)
            {
                ProgramBinaryEntry()(program, format, binary.data(), GLsizei(binary.size()));
                // The driver may refuse a binary it once produced; the link status is what tells.
                GLint linked = 0;
                gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
                if (linked != 0)
                    return true;
                // A stale or corrupt entry: build from the texts and store anew.
            }
        }
    }
    if (gGraphicsCaps.vertexTextureUnitLimit == 0 &&
        (vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos))
    {
        LogGLSLError("GLES20: " + g_ShaderName + ":\n");
        LogGLSLError("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    m_VertexShaders[f] = gGL.CreateShader(GL_VERTEX_SHADER);
    // Must come before LinkProgram. The variants take over the locations of the plain program
    // instead of working them out again.
    if (m_Programs[0] == program)
        BindVertexAttributes(vertex, bindings, program);
    else
        CopyVertexAttributeBindings(m_Programs[0], program);
    // On failure the shader object stays in its slot, to be deleted by CreateFogVariant or the
    // destructor.
    if (!CompileGlslShader(m_VertexShaders[f], 0, vertex))
        return false;
    m_FragmentShaders[f] = gGL.CreateShader(GL_FRAGMENT_SHADER);
    if (!CompileGlslShader(m_FragmentShaders[f], 1, InsertFragmentPrecision(fragment, gGraphicsCaps.useHighpInFragment)))
        return false;
    gGL.AttachShader(program, m_VertexShaders[f]);
    gGL.AttachShader(program, m_FragmentShaders[f]);
    gGL.LinkProgram(program);
    GLint linked = 0;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        LogGlslInfoLog(program, 2, nullptr);
        return false;
    }
    if (!cachePath.empty() && GetProgramBinaryEntry() != nullptr)
    {
        GLint length = 0;
        gGL.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
        // Leaves room for the 4-byte format word within the size limit.
        if (length > 0 && size_t(length) + 4 <= kGlslProgramBinaryCacheLimit)
        {
            std::vector<uint8_t> binary(static_cast<size_t>(length));
            GLenum format = 0;
            GLsizei written = 0;
            GetProgramBinaryEntry()(program, length, &written, &format, binary.data());
            // A failed store is ignored: the linked program is usable, and the next run compiles
            // again.
            if (written > 0 && written <= length)
                WriteGlslProgramBinary(cachePath, uint32_t(format), binary.data(), size_t(written));
        }
    }
    return true;
}

void GlslGpuProgramGLES::FillParams(GfxDevice* device, GLuint program, GpuProgramParameters& params, PropertyNamesSet* outNames)
{
    if (program == 0)
        return;
    // Setting the sampler units writes to the current program, so this must precede the
    // reflection.
    UseGLProgram(program);
    FillParamsFromGlslProgram(program, params, outNames, true);
    if (device != nullptr)
        for (const auto& cb : params.GetConstantBuffers())
            device->SetConstantBufferInfo(cb.name, cb.size);
}

// Returns the variant made current: 0 for the plain program or when there is none. Without values
// only the program, the textures' absence aside, and the fog uniforms are dealt with.
int32_t GlslGpuProgramGLES::ApplyGpuProgramES(GfxDevice* device, const GfxFogParams& fog, GpuProgramParameters& params, const UInt8* values)
{
    if (m_Programs[0] == 0)
        return 0;
    int32_t f = ClampFogMode(fog.fogMode);
    // A variant that was never built, or failed, draws without fog rather
    // than through an unallocated cache.
    if (m_Programs[f] == 0 || !m_UniformCaches[f].IsCreated())
        f = 0;
    UseGLProgram(m_Programs[f]);
    UniformCache& cache = m_UniformCaches[f];
    // Uniform blocks are fed from the ES 3.0 device's buffers; bindings
    // left from another program's draw must not reach this one.
    ConstantBuffersGLES* buffers = nullptr;
    // The renderer check is also what makes the cast below valid.
    if (device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES30 && !params.GetConstantBuffers().empty())
    {
        buffers = &static_cast<GfxDeviceGLES*>(device)->GetConstantBuffers();
        buffers->ResetBindings();
    }
    const UInt8* cursor = values;
    if (values != nullptr)
        ApplyUniformValues(cache, params, nullptr, &cursor, buffers);
    else
        params.MakeReady();
    // The texture bindings follow the values in the stream, in the order of the parameter list.
    for (const auto& tex : params.GetTextureParams())
    {
        if (cursor == nullptr)
            break;
        Prismcode::TextureBinding binding;
        // Copied out because the stream gives no alignment for the structure.
        std::memcpy(&binding, cursor, sizeof(binding));
        cursor += sizeof(binding);
        // Placed after the cursor has moved, so that the stream is read the same way with or
        // without a device.
        if (device == nullptr)
            continue;
        device->SetTexture(kShaderFragment, tex.index, tex.samplerIndex, binding.textureID, binding.GetDimension(), binding.mipBias);
        // Only the first eight units have a texture transform.
        if (tex.index >= 0 && tex.index < 8)
            device->SetTextureTransform(tex.index, binding.GetDimension(), binding.GetTexGen(), binding.IsIdentityMatrix(), binding.matrix);
    }
    if (f > 0)
    {
        if (m_FogColorLocation[f] != -1)
            cache.SetFloats(m_FogColorLocation[f], fog.color, 4);
        float p[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
        if (f == kFogLinear)
        {
            const float d = fog.end - fog.start;
            // With start 10 and end 60, c is 0.02, giving p[2] = -0.02 and p[3] = 1.2, so z * p[2]
            // + p[3] runs from 1 at the start to 0 at the end. Equal start and end give 0 for both
            // instead of a division by zero.
            const float c = std::fabs(d) > 0.0001f ? 1.0f / d : 0.0f;
            p[2] = -c;
            p[3] = fog.end * c;
        }
        // The location is -1 if the linker dropped the uniform. These values pass through the
        // cache, so Create was given both locations.
        if (m_FogParamsLocation[f] != -1)
            cache.SetFloats(m_FogParamsLocation[f], p, 4);
    }
    return f;
}

void GlslGpuProgramGLES::FillFallbackParams(GfxDevice* device, GpuProgramParameters& params)
{
    if (m_Programs[0] == 0)
        return;
    // Refills a list for the plain program. Its uniform cache was sized at construction and is
    // left alone.
    FillParams(device, m_Programs[0], params, nullptr);
    params.MakeReady();
}

int32_t GlslGpuProgramGLES::CreateFogVariant(int32_t fogMode, GpuProgramParameters& params, ChannelBindings& bindings, GfxDevice* device)
{
    const int32_t f = ClampFogMode(fogMode);
    // A variant that failed once is not tried again, so the error is not repeated at each request.
    if (f == 0 || m_FogFailed[f] || m_Source.empty() || m_Programs[0] == 0)
        return 0;
    // An existing variant is returned as it is, and params is not filled again.
    if (m_Programs[f] != 0)
        return f;
    // Copies, because the patch rewrites both texts and the other fog modes need the unpatched
    // ones.
    std::string vertex = m_VertexText;
    std::string fragment = m_Source;
    const bool perVertex = HasRoomForFogVaryings(vertex, gGraphicsCaps.varyingVectorLimit);
    if (!PatchShaderFogGLES(vertex, fragment, GfxFogMode(f), perVertex))
    {
        ConsolePrintf("failed to patch fog code into shader\n");
        m_FogFailed[f] = true;
        return 0;
    }
    m_Programs[f] = gGL.CreateProgram();
    if (!CompileGlslProgram(f, vertex, fragment, bindings))
    {
        // The slots go back to 0 so that the destructor does not delete the names twice and draws
        // fall back to the plain program.
        for (GLuint* s : {&m_VertexShaders[f], &m_FragmentShaders[f]})
            if (*s != 0)
            {
                gGL.DeleteShader(*s);
                *s = 0;
            }
        gGL.DeleteProgram(m_Programs[f]);
        m_Programs[f] = 0;
        m_FogFailed[f] = true;
        return 0;
    }
    FillParams(device, m_Programs[f], params, nullptr);
    // The reflection skips these two names, so their locations are fetched here and passed to the
    // cache as extras. The cache comes last because it is sized from the filled parameters.
    m_FogParamsLocation[f] = gGL.GetUniformLocation(m_Programs[f], "_tevlo_FogParams");
    m_FogColorLocation[f] = gGL.GetUniformLocation(m_Programs[f], "_tevlo_FogColor");
    params.MakeReady();
    m_UniformCaches[f].Create(params, m_FogParamsLocation[f], m_FogColorLocation[f]);
    return f;
}

namespace
{
GpuProgram* CreateGlslProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // The object is returned even when compiling failed; its not-supported mark tells the caller.
    return TEVLO_NEW(GlslGpuProgramGLES, kMemShader)(source, output);
}
} // namespace

void RegisterGlslGpuProgramGLES() { SetGlslGpuProgramFactory(&CreateGlslProgram); }
