/*
 * Chooses a back end for shader program text by the tag the text starts with. A back end installs
 * its factory first; creation then matches the tag, checks that it fits the renderer and passes
 * the text on to that factory. The usability check walks the same tags in the same order but
 * builds nothing, so a tag added to one belongs in the other too. The output object travels along,
 * collecting parameters, channel bindings and errors, and keeps ownership of the first two until
 * they are detached.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace
{
// Null until a back end installs its factory; until then creation returns null for matching tags
// and reports no error.
GpuProgramFactory g_GlslFactory = nullptr;
GpuProgramFactory g_MetalFactory = nullptr;

const char* const kOtherPlatformTags[] = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9",
    "vs_dx11", "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360",
    "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vs", "sce_ps", "sce_hs", "sce_ds",
    "sce_gs"};
const char* const kDesktopTags[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL"};

bool StartsWith(const char* text, const char* tag) { return std::strncmp(text, tag, std::strlen(tag)) == 0; }

template<size_t N>
bool StartsWithAny(const char* text, const char* const (&tags)[N])
{
    for (const char* tag : tags)
        if (StartsWith(text, tag))
            return true;
    return false;
}

bool IsGLES20Renderer(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop;
}
}

// Frees only what was not detached, since detaching leaves a null pointer behind.
CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    if (m_Params != nullptr)
        TEVLO_DELETE(m_Params, kMemShader);
    if (m_ChannelBindings != nullptr)
        TEVLO_DELETE(m_ChannelBindings, kMemShader);
}

// Repeated calls return the same object, so parameters added in several steps collect in one list.
GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    if (m_Params == nullptr)
        m_Params = TEVLO_NEW(GpuProgramParameters, kMemShader)();
    return *m_Params;
}

ChannelBindings& CreateGpuProgramOutput::CreateChannelBindings()
{
    if (m_ChannelBindings == nullptr)
        m_ChannelBindings = TEVLO_NEW(ChannelBindings, kMemShader)();
    return *m_ChannelBindings;
}

GpuProgramParameters* CreateGpuProgramOutput::DetachParams()
{
    GpuProgramParameters* params = m_Params;
    m_Params = nullptr;
    return params;
}

ChannelBindings* CreateGpuProgramOutput::DetachChannelBindings()
{
    ChannelBindings* bindings = m_ChannelBindings;
    m_ChannelBindings = nullptr;
    return bindings;
}

void CreateGpuProgramOutput::AddError(const std::string& message, int line, bool warning) const
{
    // Without a sink only the message survives: the line and the warning flag are dropped.
    if (m_Errors != nullptr)
        m_Errors->AddProgramError(message, line, warning);
    else
        ErrorString(message);
}

void SetGlslGpuProgramFactory(GpuProgramFactory factory) { g_GlslFactory = factory; }
void SetMetalGpuProgramFactory(GpuProgramFactory factory) { g_MetalFactory = factory; }

bool CheckGpuProgramUsable(GfxDeviceRenderer renderer, const char* text)
{
    // Comes before the null check, so with no renderer even null text counts as usable.
    if (renderer == kGfxRendererNone)
        return true;
    if (text == nullptr)
        return false;
    if (StartsWithAny(text, kDesktopTags))
        return false;
    // Must be tested before "!!GLES", which is a prefix of it; otherwise ES 3 text would be taken
    // for ES 2.
    if (StartsWith(text, "!!GLES3"))
        return renderer == kGfxRendererOpenGLES30;
    if (StartsWith(text, "!!GLES"))
        return IsGLES20Renderer(renderer);
    if (StartsWith(text, "!!ATIfs1.0"))
    {
        ConsolePrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return false;
    }
    if (StartsWithAny(text, kOtherPlatformTags))
        return false;
    if (StartsWith(text, "metal_vs") || StartsWith(text, "metal_fs"))
        return renderer == kGfxRendererMetal;
    // Unknown or empty text passes here; CreateGpuProgramForRenderer is what reports it as an
    // error.
    return true;
}

bool CheckGpuProgramUsable(const char* text)
{
    // Before a device exists there is no renderer to compare with, so the answer is true for any
    // text.
    return CheckGpuProgramUsable(IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone, text);
}

// A null result does not imply a reported error: text for another platform or renderer is turned
// down silently.
GpuProgram* CreateGpuProgramForRenderer(GfxDeviceRenderer renderer, const std::string& source, CreateGpuProgramOutput& output)
{
    const char* text = source.c_str();
    if (StartsWithAny(text, kDesktopTags))
        return nullptr;
    if (StartsWith(text, "!!GLES3"))
    {
        if (renderer != kGfxRendererOpenGLES30 || g_GlslFactory == nullptr)
            return nullptr;
        // Drops the 7 characters of "!!GLES3"; the shorter tag below drops 6.
        return g_GlslFactory(source.substr(7), output);
    }
    if (StartsWith(text, "!!GLES"))
    {
        if (!IsGLES20Renderer(renderer) || g_GlslFactory == nullptr)
            return nullptr;
        return g_GlslFactory(source.substr(6), output);
    }
    if (StartsWith(text, "!!ATIfs1.0"))
    {
        ConsolePrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return nullptr;
    }
    if (StartsWithAny(text, kOtherPlatformTags))
        return nullptr;
    if (StartsWith(text, "metal_vs") || StartsWith(text, "metal_fs"))
    {
        if (renderer != kGfxRendererMetal || g_MetalFactory == nullptr)
            return nullptr;
        return g_MetalFactory(source, output);
    }
    // Needs the whole text to match, and goes to the console rather than to the error sink.
    if (source == "!!error")
        ConsolePrintf("Shader had programs with errors, disabling subshader\n");
    else if (!source.empty())
        output.AddError("Unrecognized program string: " + source.substr(0, 10) + " ...", -1, false);
    else
        output.AddError("Empty program string", -1, false);
    return nullptr;
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    return CreateGpuProgramForRenderer(m_Renderer, source, output);
}
