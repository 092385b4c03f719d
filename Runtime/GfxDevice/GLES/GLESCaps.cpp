/*
 * Fills a GraphicsCaps for an ES 2.0 or ES 3.0 context by combining driver queries, extension
 * names, resolved entry points and, on ES 2.0, trial framebuffers. Both set-up paths run in the
 * same order: install the extension string query, fill the shared g_Entries table, run the common
 * part, write the version's own table, then call the override. That order matters because the
 * extension checks read the installed query, and many flags are set only if both the extension is
 * listed and its entry in g_Entries is non-null. A GL context must be current throughout, since
 * nearly every value comes from a GL call.
 */
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The single table behind gGlesExtensions. The loaders rewrite it in place, so the pointer stays
// valid when another device is initialised while the entries behind it change.
GlesExtensionEntries g_Entries;
// Null means no override. ApplyCapsOverride checks this before calling.
GLESCapsOverride g_CapsOverride = nullptr;

// Texture format codes the detection sets.
enum
{
    // These codes index caps.textureFormatSupported through SetTextureFormat, so a value here must
    // match the numbering used by the readers of that array.
    kTexARGB4444 = 2,
    kTexARGB32 = 5,
    kTexUncompressed8 = 8,
    kTexUncompressed9 = 9,
    kTexDXT1 = 10,
    kTexDXT3 = 11,
    kTexDXT5 = 12,
    kTexBGRA32 = 14,
    // First and Last pairs are inclusive at both ends; the loops over them use <=.
    kTexPVRTCFirst = 30,
    kTexPVRTCLast = 33,
    kTexETC = 34,
    kTexATCRGB = 35,
    kTexATCRGBA = 36,
    kTexEACFirst = 41,
    kTexETC2Last = 47,
    kTexASTCFirst = 48,
    kTexASTCLast = 59,
};

// Gives meaningful answers only after SetGLExtensionStringQuery has run, which is why both Init
// functions call that first.
bool Ext(const char* name) { return QueryGLExtension(name); }

void* Lookup(const char* name) { return GetGLESProcAddress(name); }

// N, then N with the suffixes KHR, OES, EXT and NV: the first that exists.
void* LookupWithSuffixes(const char* name)
{
    // The plain name wins over any suffixed one. For "glGenQueries" the tries are glGenQueries,
    // glGenQueriesKHR, glGenQueriesOES, glGenQueriesEXT and glGenQueriesNV, and null comes back if
    // none resolves.
    if (void* p = Lookup(name))
        return p;
    for (const char* suffix : {"KHR", "OES", "EXT", "NV"})
    {
        const std::string suffixed = std::string(name) + suffix;
        if (void* p = Lookup(suffixed.c_str()))
            return p;
    }
    return nullptr;
}

// Deduces the function pointer type from the slot, so call sites need no cast. Nothing checks that
// the looked-up function has that signature; the name passed to the lookup must fit the slot.
template<class T>
void Assign(T& slot, void* p)
{
    slot = reinterpret_cast<T>(p);
}

std::string ReadGLString(GLenum name)
{
    // glGetString returns null on failure, and building a std::string from null is undefined, so a
    // placeholder is returned instead. The placeholder matches none of the renderer names searched
    // for later.
    const GLubyte* s = gGL.GetString(name);
    return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : std::string("<unknown>");
}

GLint ReadInteger(GLenum name, GLint fallback = 0)
{
    // The value is preloaded because a glGetIntegerv call that fails with a GL error leaves its
    // output untouched; the caller then gets the fallback rather than an indeterminate number.
    GLint value = fallback;
    gGL.GetIntegerv(name, &value);
    return value;
}

// Expects low <= high; both ends are allowed results.
int32_t Clamp(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }

// The extension list, whole: lines break between names so that no line
// exceeds the console's 1,023 characters and no name is cut.
void PrintExtensions()
{
    const char* list = GetGLESExtensionString();
    if (list == nullptr)
    {
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
        return;
    }
    constexpr size_t kMaxLine = 1023;
    std::istringstream in(list);
    std::string line;
    for (std::string name; in >> name;)
    {
        // The 1 is the joining space. With 1,000 characters in the line, a 22-character name still
        // fits (1,023), while a 23-character one starts a new line. The empty check keeps a blank
        // line from being printed before the first name.
        if (!line.empty() && line.size() + 1 + name.size() > kMaxLine)
        {
            ConsolePrintf("%s\n", line.c_str());
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += name;
    }
    // The loop prints a line only when the next name does not fit, so the last one is still
    // pending here.
    if (!line.empty())
        ConsolePrintf("%s\n", line.c_str());
}

// The program-binary check: binaries only help when the driver offers at
// least one format.
bool HasProgramBinaryFormats()
{
    return ReadInteger(GL_NUM_PROGRAM_BINARY_FORMATS, 0) > 0;
}

// Entry points that both ES versions look up by name. It writes only its own slots, so each loader
// must reset the table before calling it, not after.
void LoadCommonGLExtensionEntryPoints(GlesExtensionEntries& e)
{
    Assign(e.pushGroupMarker, Lookup("glPushGroupMarkerEXT"));
    Assign(e.popGroupMarker, Lookup("glPopGroupMarkerEXT"));
    Assign(e.alphaFuncQCOM, Lookup("glAlphaFuncQCOM"));
    // The EXT name is preferred and the NV name used only when EXT is absent; the same holds for
    // the 64-bit query result below.
    void* counter = Lookup("glQueryCounterEXT");
    Assign(e.queryCounter, counter != nullptr ? counter : Lookup("glQueryCounterNV"));
    void* result64 = Lookup("glGetQueryObjectui64vEXT");
    Assign(e.getQueryObjectui64v, result64 != nullptr ? result64 : Lookup("glGetQueryObjectui64vNV"));
    void* control = Lookup("glDebugMessageControlKHR");
    void* callback = Lookup("glDebugMessageCallbackKHR");
    // The unsuffixed names are tried only when both KHR names are missing, so the two pointers
    // come from the same naming family. If just one KHR name resolves, the other stays null and
    // hasKhrDebug ends up false.
    if (control == nullptr && callback == nullptr)
    {
        control = Lookup("glDebugMessageControl");
        callback = Lookup("glDebugMessageCallback");
    }
    Assign(e.debugMessageControl, control);
    Assign(e.debugMessageCallback, callback);
}

void SetTextureFormat(GraphicsCaps& caps, int code, bool supported)
{
    // Codes outside the array are ignored, so a format code beyond the table cannot write past it.
    if (code >= 0 && code < kTexFormatSupportCount)
        caps.textureFormatSupported[code] = supported;
}

void SetCompressedFormats(GraphicsCaps& caps)
{
    // The s3tc extension covers all three DXT formats, while the others each add a single one. A
    // driver with only the dxt1 extension therefore reports DXT1 but neither DXT3 nor DXT5.
    SetTextureFormat(caps, kTexDXT1, Ext("GL_EXT_texture_compression_s3tc") || Ext("GL_EXT_texture_compression_dxt1"));
    SetTextureFormat(caps, kTexDXT3,
        Ext("GL_EXT_texture_compression_s3tc") || Ext("GL_CHROMIUM_texture_compression_dxt3") ||
            Ext("GL_ANGLE_texture_compression_dxt3"));
    SetTextureFormat(caps, kTexDXT5,
        Ext("GL_EXT_texture_compression_s3tc") || Ext("GL_CHROMIUM_texture_compression_dxt5") ||
            Ext("GL_ANGLE_texture_compression_dxt5"));
    SetTextureFormat(caps, kTexBGRA32,
        Ext("GL_APPLE_texture_format_BGRA8888") || Ext("GL_EXT_texture_format_BGRA8888") ||
            Ext("GL_IMG_texture_format_BGRA8888"));
    const bool pvrtc = Ext("GL_IMG_texture_compression_pvrtc");
    for (int code = kTexPVRTCFirst; code <= kTexPVRTCLast; ++code)
        SetTextureFormat(caps, code, pvrtc);
    const bool atc = Ext("GL_AMD_compressed_ATC_texture") || Ext("GL_ATI_texture_compression_atitc");
    SetTextureFormat(caps, kTexATCRGB, atc);
    SetTextureFormat(caps, kTexATCRGBA, atc);
}

// Called as the last step of both Init functions so that the override has the final word. Values
// derived earlier are not recomputed: an override that clears hasDepthTexture must also clear
// hasNativeDepthTexture if both should change.
void ApplyCapsOverride(GraphicsCaps& caps)
{
    if (g_CapsOverride != nullptr)
        g_CapsOverride(caps);
}
} // namespace

GlesExtensionEntries* gGlesExtensions = &g_Entries;

// Takes effect at the next InitGLES20Caps or InitGLES30Caps; caps that are already filled do not
// change. Passing null removes the override.
void SetGLESCapsOverride(GLESCapsOverride override) { g_CapsOverride = override; }

// Returns what follows the third space when the string starts like "OpenGL ES <digit>". For
// example, "OpenGL ES 3.0 build 7" gives "build 7", while "OpenGL ES 3.0" has only two spaces and
// gives "n/a".
std::string ParseGLESDriverVersion(const std::string& version)
{
    // Words are split at single spaces and compared by their beginnings.
    std::vector<std::string> words;
    size_t start = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Each of the three words must be closed by a space. Two spaces in a row produce an empty
        // word, which then fails the checks below.
        const size_t space = version.find(' ', start);
        if (space == std::string::npos)
            return "n/a";
        words.push_back(version.substr(start, space - start));
        start = space + 1;
    }
    // A string ending right after the third space has no driver part left to return.
    if (start >= version.size())
        return "n/a";
    // rfind with position 0 can match only at the start, which makes it a prefix test. The empty
    // check must come before words[2][0] is read, and the cast keeps isdigit defined for
    // characters with a negative char value.
    if (words[0].rfind("OpenGL", 0) != 0 || words[1].rfind("ES", 0) != 0 || words[2].empty() ||
        !std::isdigit(static_cast<unsigned char>(words[2][0])))
        return "n/a";
    return version.substr(start);
}

// Rounds the physical size up to a power of two and takes a quarter of it. 1,000 MB rounds to
// 1,024 and gives 256; 1,024 stays and also gives 256; 1,025 rounds to 2,048 and gives 512. Zero
// or negative input gives 0.
float VideoMemoryFromPhysicalMB(int physicalMB)
{
    if (physicalMB <= 0)
        return 0.0f;
    // 64 bits wide so that the doubling cannot overflow for any positive int; in 32 signed bits
    // the step past 2^30 would.
    uint64_t power = 1;
    while (power < static_cast<uint64_t>(physicalMB))
        power <<= 1;
    return static_cast<float>(power) / 4.0f;
}

// The part shared by both versions. Callers must have installed the extension query, loaded
// g_Entries and set hasMultisample beforehand, because all three are read here. Flags it sets,
// such as the renderer family, are in turn read by the rest of the caller.
void InitGLESCommonCaps(GraphicsCaps& caps)
{
    caps.driverVersionNumber = 0;
    caps.rendererName = ReadGLString(GL_RENDERER);
    caps.vendorName = ReadGLString(GL_VENDOR);
    caps.versionName = ReadGLString(GL_VERSION);
    caps.driverVersion = ParseGLESDriverVersion(caps.versionName);
    caps.fullVersion = caps.versionName;
    caps.videoMemoryMB = VideoMemoryFromPhysicalMB(GetHostPhysicalMemoryMB());

    caps.vertexAttribLimit = ReadInteger(GL_MAX_VERTEX_ATTRIBS);
    caps.varyingVectorLimit = ReadInteger(GL_MAX_VARYING_VECTORS);
    caps.vertexTextureUnitLimit = ReadInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
    // Zero means that no multisample extension chose its own limit enum, so the core one is used.
    // A value set by DetectGLESMultisample is kept.
    if (caps.sampleLimitQuery == 0)
        caps.sampleLimitQuery = GL_MAX_SAMPLES;
    // Without multisampling the query is skipped and sampleLimit keeps the value it came in with.
    if (caps.hasMultisample)
        caps.sampleLimit = ReadInteger(caps.sampleLimitQuery);

    const char* renderer = caps.rendererName.c_str();
    // Case-sensitive substring tests on the renderer string.
    caps.isPowerVR = std::strstr(renderer, "PowerVR") != nullptr;
    caps.isMali = std::strstr(renderer, "Mali") != nullptr;
    caps.isAdreno = std::strstr(renderer, "Adreno") != nullptr;
    caps.isTegra = std::strstr(renderer, "Tegra") != nullptr;
    caps.isIntel = std::strstr(renderer, "Intel") != nullptr;
    // Every renderer takes the tile-renderer paths.
    caps.isPowerVR = true;
    caps.clearOnDiscard = true;

    // Both the extension name and the pointers are required, since a lookup may return a non-null
    // address for a function that the current context does not support.
    caps.hasDebugMarker = Ext("GL_EXT_debug_marker") && g_Entries.pushGroupMarker != nullptr && g_Entries.popGroupMarker != nullptr;
    caps.hasAlphaTestQCOM = Ext("GL_QCOM_alpha_test") && g_Entries.alphaFuncQCOM != nullptr;
    caps.hasKhrDebug = Ext("GL_KHR_debug") && g_Entries.debugMessageControl != nullptr && g_Entries.debugMessageCallback != nullptr;
    // Cleared here, before InitGLES30Caps derives useMappedDynamicBuffers from it.
    caps.useMapBufferRangeUpdates = false;
    caps.smallDynamicInBuffers = false;

    ConsolePrintf("Renderer: %s\n", caps.rendererName.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorName.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionName.c_str());
    PrintExtensions();
}

// Fills the table by name lookup, as these functions are not part of core ES 2.0. A name that does
// not resolve leaves its slot null, and the caps code tests those slots before it reports a
// feature.
void LoadGLES20ExtensionEntries(GlesExtensionEntries& e)
{
    // Clears everything first, so no pointer from an earlier device survives in a slot that this
    // loader does not assign.
    e = GlesExtensionEntries();
    Assign(e.genQueries, LookupWithSuffixes("glGenQueries"));
    Assign(e.deleteQueries, LookupWithSuffixes("glDeleteQueries"));
    Assign(e.beginQuery, LookupWithSuffixes("glBeginQuery"));
    Assign(e.endQuery, LookupWithSuffixes("glEndQuery"));
    Assign(e.getQueryObjectuiv, LookupWithSuffixes("glGetQueryObjectuiv"));
    Assign(e.mapBufferRange, LookupWithSuffixes("glMapBufferRange"));
    Assign(e.flushMappedBufferRange, LookupWithSuffixes("glFlushMappedBufferRange"));
    Assign(e.unmapBuffer, LookupWithSuffixes("glUnmapBuffer"));
    // This name and the other two that already carry a suffix are expected to match on the plain
    // first try.
    Assign(e.discardFramebuffer, LookupWithSuffixes("glDiscardFramebufferEXT"));
    Assign(e.mapBufferOES, LookupWithSuffixes("glMapBufferOES"));
    Assign(e.drawBuffersNV, LookupWithSuffixes("glDrawBuffersNV"));
    Assign(e.getProgramBinary, Lookup("glGetProgramBinaryOES"));
    Assign(e.programBinary, Lookup("glProgramBinaryOES"));
    LoadCommonGLExtensionEntryPoints(e);
    // No uniform blocks and no multisample entries on ES 2.0 until the
    // multisample detection finds them.
    e.getActiveUniformBlockiv = nullptr;
    e.getActiveUniformBlockName = nullptr;
    e.uniformBlockBinding = nullptr;
    e.getActiveUniformsiv = nullptr;
    e.bindBufferBase = nullptr;
    e.renderbufferStorageMultisample = nullptr;
    e.resolveMultisampleAPPLE = nullptr;
    e.framebufferTexture2DMultisample = nullptr;
}

// Most of these functions are core in ES 3.0, so they are copied from gGL, which must already be
// loaded. Slots not assigned here, such as discardFramebuffer and mapBufferOES, keep their
// value-initialised state.
void InitGLES30EntryPoints(GlesExtensionEntries& e)
{
    e = GlesExtensionEntries();
    LoadCommonGLExtensionEntryPoints(e);
    e.genQueries = gGL.GenQueries;
    e.deleteQueries = gGL.DeleteQueries;
    e.beginQuery = gGL.BeginQuery;
    e.endQuery = gGL.EndQuery;
    e.getQueryObjectuiv = gGL.GetQueryObjectuiv;
    e.getProgramBinary = gGL.GetProgramBinary;
    e.programBinary = gGL.ProgramBinary;
    e.getActiveUniformBlockiv = gGL.GetActiveUniformBlockiv;
    e.getActiveUniformBlockName = gGL.GetActiveUniformBlockName;
    e.uniformBlockBinding = gGL.UniformBlockBinding;
    e.getActiveUniformsiv = gGL.GetActiveUniformsiv;
    e.bindBufferBase = gGL.BindBufferBase;
    e.mapBufferRange = gGL.MapBufferRange;
    e.unmapBuffer = gGL.UnmapBuffer;
    e.flushMappedBufferRange = gGL.FlushMappedBufferRange;
    e.renderbufferStorageMultisample = gGL.RenderbufferStorageMultisample;
}

// Must run after the table has been loaded, because loading resets the slots written here.
// sampleLimitQuery is left as it was when no usable extension is found, which lets the common caps
// fall back to GL_MAX_SAMPLES.
void DetectGLESMultisample(GlesExtensionEntries& e, bool& apple, bool& renderToTexture, uint32_t& sampleLimitQuery)
{
    apple = false;
    renderToTexture = false;
    if (Ext("GL_APPLE_framebuffer_multisample"))
    {
        void* storage = Lookup("glRenderbufferStorageMultisampleAPPLE");
        void* resolve = Lookup("glResolveMultisampleFramebufferAPPLE");
        // Storage and resolve are useful only together, so having just one of them counts as
        // having no support.
        if (storage != nullptr && resolve != nullptr)
        {
            apple = true;
            sampleLimitQuery = GL_MAX_SAMPLES_APPLE;
            Assign(e.renderbufferStorageMultisample, storage);
            Assign(e.resolveMultisampleAPPLE, resolve);
        }
        else
        {
            e.renderbufferStorageMultisample = nullptr;
            e.resolveMultisampleAPPLE = nullptr;
        }
    }
    // IMG is preferred when both names are listed. The same flag picks the two function names and
    // the limit enum, so all three belong to one extension.
    const bool img = Ext("GL_IMG_multisampled_render_to_texture");
    if (img || Ext("GL_EXT_multisampled_render_to_texture"))
    {
        void* storage = Lookup(img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        void* texture = Lookup(img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        // Nothing is written unless both functions resolve, so a failed lookup leaves the earlier
        // result intact.
        if (storage != nullptr && texture != nullptr)
        {
            renderToTexture = true;
            sampleLimitQuery = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
            Assign(e.renderbufferStorageMultisample, storage);
            Assign(e.framebufferTexture2DMultisample, texture);
        }
    }
}

// Saves the current framebuffer and renderbuffer, then leaves its own framebuffer bound for the
// object's lifetime. Probe attaches to whatever framebuffer is bound, so callers must not bind
// another one between probes.
RenderFormatProbe::RenderFormatProbe()
{
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_PreviousFramebuffer);
    gGL.GetIntegerv(GL_RENDERBUFFER_BINDING, &m_PreviousRenderbuffer);
    gGL.GenFramebuffers(1, &m_Framebuffer);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gGL.GenRenderbuffers(1, &m_Renderbuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    // The depth buffer is 8 by 8 like the probed texture, because ES 2.0 requires all attachments
    // of a complete framebuffer to have the same size.
    gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    gGL.GenTextures(1, &m_Texture);
}

RenderFormatProbe::~RenderFormatProbe()
{
    // Detaches while the probe's framebuffer is still bound, since these calls act on the current
    // binding. The saved bindings are restored before the deletes, because deleting a bound object
    // would reset its binding to 0.
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_PreviousFramebuffer));
    gGL.DeleteFramebuffers(1, &m_Framebuffer);
    gGL.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_PreviousRenderbuffer));
    gGL.DeleteRenderbuffers(1, &m_Renderbuffer);
    gGL.DeleteTextures(1, &m_Texture);
}

// Respecifies level 0 of the one shared texture with the given format, attaches it together with
// the depth buffer and asks the driver whether the combination is complete. Afterwards the 2D
// texture binding of the active unit is 0.
bool RenderFormatProbe::Probe(GLint internalFormat, GLenum format, GLenum type)
{
    gGL.BindTexture(GL_TEXTURE_2D, m_Texture);
    // The default minification filter expects mipmaps, and only level 0 is allocated here.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A null pointer allocates the 8 by 8 image without uploading pixels.
    gGL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, format, type, nullptr);
    gGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
    gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffer);
    const GLenum status = gGL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gGL.BindTexture(GL_TEXTURE_2D, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

bool ProbeRenderTextureFormat(RenderFormatProbe& probe, GLint internalFormat, GLenum format, GLenum type)
{
    return probe.Probe(internalFormat, format, type);
}

// Builds the caps of an ES 2.0 device, where most features are optional and so depend on
// extensions. Later lines read flags set by earlier ones, so moving a line can change results
// without any error.
void InitGLES20Caps(GraphicsCaps& caps)
{
    SetGLExtensionStringQuery(&GetGLESExtensionString);
    LoadGLES20ExtensionEntries(g_Entries);
    // Starts from the incoming value, which survives if detection finds nothing.
    uint32_t sampleQuery = caps.sampleLimitQuery;
    DetectGLESMultisample(g_Entries, caps.hasAppleMultisample, caps.hasRenderToTextureMultisample, sampleQuery);
    caps.sampleLimitQuery = sampleQuery;
    caps.hasMultisampleTexture = caps.hasRenderToTextureMultisample;
    // Has to be settled before the common part, which reads the sample limit only when this is
    // true.
    caps.hasMultisample = caps.hasAppleMultisample || caps.hasRenderToTextureMultisample;

    InitGLESCommonCaps(caps);

    // The OES half-float enum has a different value from the core GL_HALF_FLOAT of ES 3.0. The
    // render texture probes below take it from this field.
    caps.halfFloatType = GL_HALF_FLOAT_OES;
    // The format count is queried last, so the enum is not passed to a driver that lacks the
    // extension.
    caps.hasProgramBinary = Ext("GL_OES_get_program_binary") && g_Entries.getProgramBinary != nullptr &&
        g_Entries.programBinary != nullptr && HasProgramBinaryFormats();
    caps.usesGLSL300 = false;
    // High precision in fragment shaders is optional in ES 2.0, so it is turned on only for these
    // two renderer families.
    caps.useHighpInFragment = caps.isTegra || caps.isAdreno;

    caps.hasDrawBuffers = Ext("GL_NV_draw_buffers") && Ext("GL_NV_fbo_color_attachments") && g_Entries.drawBuffersNV != nullptr;

    // The table, in its order.
    caps.shaderLevel = 30;
    caps.lightLimit = 4;
    caps.hasAnisotropy = Ext("GL_EXT_texture_filter_anisotropic");
    // 1 stands for no anisotropic filtering and is also the fallback if the query fails.
    caps.anisotropyLimit = caps.hasAnisotropy ? ReadInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    // Keeps the count within 1 to 32, the upper end matching kGLESTextureUnitCount: a driver
    // reporting 96 gives 32, and one reporting 0 gives 1.
    const int32_t units = Clamp(ReadInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32), 1, 32);
    caps.textureUnitLimit = caps.textureCoordLimit = caps.textureImageUnitLimit = units;
    caps.textureSizeLimit = ReadInteger(GL_MAX_TEXTURE_SIZE);
    caps.cubeMapSizeLimit = ReadInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.renderbufferSizeLimit = ReadInteger(GL_MAX_RENDERBUFFER_SIZE);
    // Without draw buffers the limit is not written and keeps its incoming value. With them, a
    // driver reporting 8 gives 4.
    if (caps.hasDrawBuffers)
        caps.colorAttachmentLimit = Clamp(ReadInteger(GL_MAX_DRAW_BUFFERS_NV, 1), 1, 4);
    caps.hasMipLodBias = Ext("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = Ext("GL_APPLE_texture_max_level");
    caps.hasSelfColorBlendFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = Ext("GL_EXT_blend_minmax");
    caps.hasRenderTextureMipMaps = true;

    SetTextureFormat(caps, kTexARGB4444, false);
    SetTextureFormat(caps, kTexARGB32, false);
    SetTextureFormat(caps, kTexUncompressed8, false);
    SetTextureFormat(caps, kTexUncompressed9, false);
    SetCompressedFormats(caps);
    SetTextureFormat(caps, kTexETC, Ext("GL_OES_compressed_ETC1_RGB8_texture"));

    caps.has3DTexture = false;
    const bool npot = Ext("GL_OES_texture_npot") || Ext("GL_ARB_texture_non_power_of_two");
    // 2 when an extension lifts the limits, otherwise 1: core ES 2.0 accepts non-power-of-two
    // textures only with clamped wrapping and without mipmaps.
    caps.npotTextureSupport = caps.npotRenderTextureSupport = npot ? 2 : 1;
    caps.hasSRGB = Ext("GL_EXT_sRGB") && Ext("GL_NV_sRGB_formats");
    caps.hasRenderTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasPackedDepthStencil = Ext("GL_OES_packed_depth_stencil");
    // On Adreno the packed format counts as a texture format only if the cube map depth extension
    // is also listed; other renderers need just the packed extension.
    caps.hasPackedDepthStencilTexture = caps.hasPackedDepthStencil && !(caps.isAdreno && !Ext("GL_OES_depth_texture_cube_map"));
    caps.hasDepthTexture = Ext("GL_OES_depth_texture") || Ext("GL_GOOGLE_depth_texture");
    caps.hasDepthStencilTexture = caps.hasPackedDepthStencilTexture && caps.hasDepthTexture;
    caps.hasShadowSamplers = Ext("GL_EXT_shadow_samplers");
    caps.shadowCollectorFlag = false;
    caps.clearOnDiscard = true;
    caps.hasTwoSidedStencil = caps.hasPackedDepthStencil;
    caps.renderLoopFlagA = false;
    caps.hasHalfFloatVertex = Ext("GL_OES_vertex_half_float");
    caps.meshFlagA = false;
    caps.renderLoopFlagB = true;

    bool* rt = caps.renderTextureFormatSupported;
    rt[kRTFormatARGB32] = true;
    rt[kRTFormatDepth] = caps.hasDepthTexture;
    rt[kRTFormatShadowMap] = caps.hasShadowSamplers;
    rt[8] = false;
    rt[10] = false;
    rt[kRTFormatR8] = Ext("GL_EXT_texture_rg");
    {
        // The block ends the probe's lifetime as soon as the table is filled, which restores the
        // previous framebuffer and renderbuffer.
        RenderFormatProbe probe;
        const bool half = Ext("GL_OES_texture_half_float") && Ext("GL_EXT_color_buffer_half_float");
        const bool full = Ext("GL_OES_texture_float") && Ext("GL_EXT_color_buffer_float");
        const bool rg = Ext("GL_EXT_texture_rg");
        const GLenum halfType = caps.halfFloatType;
        // The extension test comes first in each of these conditions, so a format the driver does
        // not list is never probed. Being listed is not enough either: the framebuffer must also
        // turn out complete.
        rt[kRTFormatARGBHalf] = half && ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, halfType);
        // The three packed 16-bit formats belong to core ES 2.0, so they are probed without an
        // extension test.
        rt[kRTFormatRGB565] = ProbeRenderTextureFormat(probe, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rt[kRTFormatARGB4444] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        rt[kRTFormatARGB1555] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        rt[kRTFormatARGBFloat] = full && ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_FLOAT);
        // One- and two-channel float formats need the rg extension on top of the float pair.
        rt[kRTFormatRGFloat] = full && rg && ProbeRenderTextureFormat(probe, GL_RG_EXT, GL_RG_EXT, GL_FLOAT);
        rt[kRTFormatRGHalf] = half && rg && ProbeRenderTextureFormat(probe, GL_RG_EXT, GL_RG_EXT, halfType);
        rt[kRTFormatRFloat] = full && rg && ProbeRenderTextureFormat(probe, GL_RED_EXT, GL_RED_EXT, GL_FLOAT);
        rt[kRTFormatRHalf] = half && rg && ProbeRenderTextureFormat(probe, GL_RED_EXT, GL_RED_EXT, halfType);
    }

    caps.singleDynamicBuffer = false;
    caps.dropTinyAlphaTest = caps.isPowerVR || caps.isAdreno;
    caps.hasDepth24 = Ext("GL_OES_depth24");
    // Both mapping paths share the unmapBuffer slot, so each one checks it along with its own map
    // function.
    caps.hasMapBuffer = Ext("GL_OES_mapbuffer") && g_Entries.mapBufferOES != nullptr && g_Entries.unmapBuffer != nullptr;
    caps.hasMapBufferRange =
        Ext("GL_EXT_map_buffer_range") && g_Entries.mapBufferRange != nullptr && g_Entries.unmapBuffer != nullptr;
    caps.hasDiscardFramebuffer = Ext("GL_EXT_discard_framebuffer") && g_Entries.discardFramebuffer != nullptr;
    caps.hasHalfFloatLinear = Ext("GL_OES_texture_half_float_linear");
    caps.hasDepthNonlinear = Ext("GL_NV_depth_nonlinear");
    caps.maskedMultisampleWorkaround = GetDeviceGeneration() == 10 && IsSystemVersionInRange("4.3", "5.0");

    // Looks at the version the driver reports, which may be higher than 2 even when the context
    // was requested as ES 2.0.
    const bool es2Version = caps.versionName.find("OpenGL ES 2") != std::string::npos;
    if (caps.isPowerVR || caps.isAdreno)
    {
        caps.useClientArraysForDynamic = true;
        caps.useClientIndexArrays = true;
        caps.finishBeforeTextureReupload = caps.isAdreno && es2Version;
    }
    else
    {
        caps.useClientArraysForDynamic = caps.isMali;
        caps.useClientIndexArrays = true;
        caps.finishBeforeTextureReupload = false;
    }
    // The values from here on are derived from flags settled above, so they must stay below them.
    caps.hasNativeDepthTexture = caps.hasDepthTexture;
    caps.hasNativeShadowMap = caps.hasDepthTexture && caps.hasShadowSamplers;
    caps.hasRenderToCubemapMipMaps = caps.hasRenderTextureMipMaps;
    caps.hasRenderTo3DTexture = false;
    caps.hasRenderTo3DMipMaps = false;
    caps.hasDepthBufferAsTexture = false;
    caps.usesNoRenderTextureFlip = true;
    caps.hasFilterableHalfRenderTexture = caps.hasHalfFloatLinear;
    caps.hasFilterableDepthRenderTexture = false;
    ApplyCapsOverride(caps);
}

// Builds the caps of an ES 3.0 device. Much of what ES 2.0 has to detect is core here and is set
// directly; extensions are still consulted for anisotropy, ASTC, the DXT, PVRTC and ATC families,
// and float render targets.
void InitGLES30Caps(GraphicsCaps& caps)
{
    SetGLExtensionStringQuery(&GetGLESExtensionString);
    InitGLES30EntryPoints(g_Entries);
    // Set before the common part so that it reads the sample limit.
    caps.hasMultisample = true;
    InitGLESCommonCaps(caps);
    // Never more than 11 attributes, whatever the driver offers: 16 becomes 11, while 8 would stay
    // 8.
    caps.vertexAttribLimit = std::min(caps.vertexAttribLimit, 11);
    caps.halfFloatType = GL_HALF_FLOAT;
    // The entry points are core in ES 3.0, so only the number of formats is checked.
    caps.hasProgramBinary = HasProgramBinaryFormats();
    caps.usesGLSL300 = true;
    caps.useHighpInFragment = true;

    caps.shaderLevel = 30;
    caps.lightLimit = 4;
    caps.hasAnisotropy = Ext("GL_EXT_texture_filter_anisotropic");
    caps.anisotropyLimit = caps.hasAnisotropy ? ReadInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    const int32_t units = Clamp(ReadInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32), 1, 32);
    caps.textureUnitLimit = caps.textureCoordLimit = caps.textureImageUnitLimit = units;
    caps.textureSizeLimit = ReadInteger(GL_MAX_TEXTURE_SIZE);
    caps.cubeMapSizeLimit = ReadInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.renderbufferSizeLimit = ReadInteger(GL_MAX_RENDERBUFFER_SIZE);
    // A driver reporting 8 attachments gives 4, and a failed query gives 1.
    caps.colorAttachmentLimit = Clamp(ReadInteger(GL_MAX_COLOR_ATTACHMENTS, 1), 1, 4);
    caps.hasMipLodBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasSelfColorBlendFactors = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = true;
    caps.hasRenderTextureMipMaps = false;

    SetTextureFormat(caps, kTexARGB4444, false);
    SetCompressedFormats(caps);
    // ETC2 and EAC are mandatory in ES 3.0, and ETC2 decoders also read ETC1 data, so these codes
    // need no extension test.
    SetTextureFormat(caps, kTexETC, true);
    for (int code = kTexEACFirst; code <= kTexETC2Last; ++code)
        SetTextureFormat(caps, code, true);
    const bool astc = Ext("GL_KHR_texture_compression_astc_ldr");
    for (int code = kTexASTCFirst; code <= kTexASTCLast; ++code)
        SetTextureFormat(caps, code, astc);

    bool* rt = caps.renderTextureFormatSupported;
    // Together these lists give each code from 0 to 19 a definite value, so nothing is left over
    // from the incoming caps. The codes set to false just below can be turned on again by the
    // extension checks that follow them.
    for (int code : {0, 1, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19})
        rt[code] = true;
    rt[10] = false;
    for (int code : {2, 11, 12, 13, 14, 15})
        rt[code] = false;
    // The full float extension is tested first because its list contains all the codes of the
    // half-float one. With only half-float support, 2, 13 and 15 become true while 11, 12 and 14
    // stay false.
    if (Ext("GL_EXT_color_buffer_float"))
    {
        for (int code : {2, 9, 11, 12, 13, 14, 15})
            rt[code] = true;
    }
    else if (Ext("GL_EXT_color_buffer_half_float"))
    {
        for (int code : {2, 13, 15})
            rt[code] = true;
    }

    caps.has3DTexture = true;
    caps.npotTextureSupport = caps.npotRenderTextureSupport = 2;
    caps.hasSRGB = false;
    caps.hasRenderTexture = true;
    caps.hasRenderToCubemap = true;
    caps.hasPackedDepthStencil = true;
    caps.hasPackedDepthStencilTexture = true;
    caps.hasDepthTexture = true;
    caps.hasDepthStencilTexture = true;
    caps.hasShadowSamplers = true;
    caps.shadowCollectorFlag = false;
    caps.clearOnDiscard = true;
    caps.hasTwoSidedStencil = true;
    caps.renderLoopFlagA = false;
    caps.hasHalfFloatVertex = true;
    caps.meshFlagA = false;
    caps.renderLoopFlagB = false;
    caps.sampleLimitQuery = GL_MAX_SAMPLES;

    caps.isMaliEmulator = caps.rendererName.find("Mali OpenGL ES Emulator") != std::string::npos;
    // useMapBufferRangeUpdates was cleared by the common part, so this is false on Adreno and true
    // elsewhere. An override that changes that flag later does not change this one.
    caps.useMappedDynamicBuffers = caps.isAdreno ? caps.useMapBufferRangeUpdates : true;
    caps.gpuSkinningSupported = true;
    caps.uniformBufferSkinning = !caps.isAdreno;
    caps.dynamicBufferOrphaning = false;
    caps.uniformBlockSizeLimit = ReadInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    caps.vertexUniformComponentLimit = ReadInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    caps.hasNativeDepthTexture = true;
    caps.hasNativeShadowMap = true;
    // Follows hasRenderTextureMipMaps, which was set to false above, so it is false here too.
    caps.hasRenderToCubemapMipMaps = caps.hasRenderTextureMipMaps;
    caps.hasRenderTo3DTexture = false;
    caps.hasRenderTo3DMipMaps = false;
    caps.hasDepthBufferAsTexture = false;
    caps.usesNoRenderTextureFlip = true;
    caps.hasFilterableHalfRenderTexture = true;
    caps.hasFilterableDepthRenderTexture = false;
    ApplyCapsOverride(caps);
}
