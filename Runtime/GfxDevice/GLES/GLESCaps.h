#pragma once
#include <cstdint>
#include <string>
#include "Platform/GLES/GLESHeaders.h"

struct GraphicsCaps;

// The optional GL entry points of the devices, looked up once per device
// creation; null where the context lacks them.
struct GlesExtensionEntries
{
    PFNGLPUSHGROUPMARKEREXTPROC pushGroupMarker = nullptr;
    PFNGLPOPGROUPMARKEREXTPROC popGroupMarker = nullptr;
    PFNGLGENQUERIESPROC genQueries = nullptr;
    PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC beginQuery = nullptr;
    PFNGLENDQUERYPROC endQuery = nullptr;
    PFNGLGETQUERYOBJECTUIVPROC getQueryObjectuiv = nullptr;
    PFNGLGETPROGRAMBINARYPROC getProgramBinary = nullptr;
    PFNGLPROGRAMBINARYPROC programBinary = nullptr;
    PFNGLGETACTIVEUNIFORMBLOCKIVPROC getActiveUniformBlockiv = nullptr;
    PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC getActiveUniformBlockName = nullptr;
    PFNGLUNIFORMBLOCKBINDINGPROC uniformBlockBinding = nullptr;
    PFNGLGETACTIVEUNIFORMSIVPROC getActiveUniformsiv = nullptr;
    PFNGLBINDBUFFERBASEPROC bindBufferBase = nullptr;
    PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;
    PFNGLFLUSHMAPPEDBUFFERRANGEPROC flushMappedBufferRange = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLALPHAFUNCQCOMPROC alphaFuncQCOM = nullptr;
    PFNGLDEBUGMESSAGECONTROLKHRPROC debugMessageControl = nullptr;
    PFNGLDEBUGMESSAGECALLBACKKHRPROC debugMessageCallback = nullptr;
    PFNGLQUERYCOUNTEREXTPROC queryCounter = nullptr;
    PFNGLGETQUERYOBJECTUI64VEXTPROC getQueryObjectui64v = nullptr;

    // ES 2.0 only.
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC resolveMultisampleAPPLE = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC framebufferTexture2DMultisample = nullptr;
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebuffer = nullptr;
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLDRAWBUFFERSNVPROC drawBuffersNV = nullptr;
};
extern GlesExtensionEntries* gGlesExtensions;

// The words after the third of "OpenGL ES <version> <driver...>", or "n/a".
std::string ParseGLESDriverVersion(const std::string& version);
// The smallest power of two not below the memory, divided by four.
float VideoMemoryFromPhysicalMB(int physicalMB);

// Capability detection on the current context.
void InitGLES20Caps(GraphicsCaps& caps);
void InitGLES30Caps(GraphicsCaps& caps);
void InitGLESCommonCaps(GraphicsCaps& caps);
void LoadGLES20ExtensionEntries(GlesExtensionEntries& entries);
void InitGLES30EntryPoints(GlesExtensionEntries& entries);
void DetectGLESMultisample(GlesExtensionEntries& entries, bool& apple, bool& renderToTexture, uint32_t& sampleLimitQuery);

// Tests run the vendor paths that this driver would never take: the
// override runs after detection, on the filled record, before the device
// is constructed.
using GLESCapsOverride = void (*)(GraphicsCaps& caps);
void SetGLESCapsOverride(GLESCapsOverride override);

// An 8x8 texture of the format as the only colour attachment: complete or
// not. Opening records and closing restores the framebuffer and renderbuffer
// bindings.
class RenderFormatProbe
{
public:
    RenderFormatProbe();
    ~RenderFormatProbe();
    RenderFormatProbe(const RenderFormatProbe&) = delete;
    RenderFormatProbe& operator=(const RenderFormatProbe&) = delete;
    bool Probe(GLint internalFormat, GLenum format, GLenum type);

private:
    GLint m_PreviousFramebuffer = 0;
    GLint m_PreviousRenderbuffer = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Renderbuffer = 0;
    GLuint m_Texture = 0;
};
bool ProbeRenderTextureFormat(RenderFormatProbe& probe, GLint internalFormat, GLenum format, GLenum type);
