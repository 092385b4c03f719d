/*
 * Implements state setting, clearing, presenting and creation for the ES 2.0 and ES 3.0 devices.
 * Descriptions become cached objects with their GL enums worked out in advance, and the setters
 * compare them with m_State to skip GL calls that would change nothing. That record must therefore
 * match the context: after GL state is changed elsewhere, InvalidateState has to run, which resets
 * the record so that the next setters send their values again. Capabilities are detected before a
 * device is constructed, because construction already reads them. After a context reset,
 * ReloadResources drops the old object names, rebuilds the resources and invalidates the record.
 */
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GLES/GLESEnumTables.h"
#include "Runtime/GfxDevice/GLES/DrawSetupGLES.h"

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Computes out = a * b for column-major matrices: element (row r, column c) sits at c * 4 + r. The
// result is written while the inputs are still being read, so out must not overlap a or b.
void Multiply(const float* a, const float* b, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

constexpr GLenum kAlphaTestQCOM = 0x0BC0;

// Mirrors the fallback of TranslateCompareGLES, which turns an out-of-range value into GL_ALWAYS,
// so that the engine value and the GL enum kept in a depth state describe the same comparison.
int32_t InRangeCompare(int32_t func)
{
    return func >= 0 && func < kFuncCount ? func : kFuncAlways;
}
} // namespace

// ---- state objects

CachedBlendStateGLES::CachedBlendStateGLES(const BlendStateDesc& d)
    : DeviceBlendState(d)
{
    srcColor = TranslateBlendFactorGLES(d.srcBlend, GL_ONE);
    dstColor = TranslateBlendFactorGLES(d.dstBlend, GL_ZERO);
    srcAlpha = TranslateBlendFactorGLES(d.srcBlendAlpha, GL_ONE);
    dstAlpha = TranslateBlendFactorGLES(d.dstBlendAlpha, GL_ZERO);
    colorOp = TranslateBlendOpGLES(d.blendOp);
    alphaOp = TranslateBlendOpGLES(d.blendOpAlpha);
    // Remembered here so that SetBlendState can tell cheaply whether the equation needs the
    // min/max extension on ES 2.0.
    minMax = colorOp == GL_MIN_EXT || colorOp == GL_MAX_EXT || alphaOp == GL_MIN_EXT || alphaOp == GL_MAX_EXT;
    noBlending = srcColor == GL_ONE && dstColor == GL_ZERO && srcAlpha == GL_ONE && dstAlpha == GL_ZERO;
    alphaTest = d.alphaTest;
    // A bad alpha test is switched off instead of becoming "always". The translation below is
    // called for its log message alone and its result is dropped.
    if (alphaTest < 0 || alphaTest >= kFuncCount)
    {
        TranslateCompareGLES(alphaTest, false); // reports it
        alphaTest = kFuncDisabled;
    }
}

CachedDepthStateGLES::CachedDepthStateGLES(const DepthStateDesc& d, bool es3)
    : DeviceDepthState(d)
{
    glFunc = TranslateCompareGLES(d.depthFunc, es3);
    // SetDepthState compares this engine value, not glFunc, because only the engine value tells a
    // disabled test from a real comparison.
    func = InRangeCompare(d.depthFunc);
}

CachedStencilStateGLES::CachedStencilStateGLES(const StencilStateDesc& d, bool es3)
    : DeviceStencilState(d)
{
    frontFunc = TranslateCompareGLES(d.stencilFuncFront, es3);
    frontFail = TranslateStencilOpGLES(d.stencilFailOpFront);
    frontZFail = TranslateStencilOpGLES(d.stencilZFailOpFront);
    frontPass = TranslateStencilOpGLES(d.stencilPassOpFront);
    backFunc = TranslateCompareGLES(d.stencilFuncBack, es3);
    backFail = TranslateStencilOpGLES(d.stencilFailOpBack);
    backZFail = TranslateStencilOpGLES(d.stencilZFailOpBack);
    backPass = TranslateStencilOpGLES(d.stencilPassOpBack);
}

// The maps own the state objects. Handles returned by the Create functions stay valid until the
// device is destroyed, and callers must not delete them.
template<class Desc, class State>
GfxDeviceGLES::StateMap<Desc, State>::~StateMap()
{
    for (auto& entry : states)
        TEVLO_DELETE(entry.second, kMemGfxDevice);
}

// ---- construction

GfxDeviceGLES::GfxDeviceGLES(bool es3)
    : m_IsES3(es3)
{
    std::memcpy(m_World, kIdentity, sizeof(m_World));
    std::memcpy(m_DeviceProjection, kIdentity, sizeof(m_DeviceProjection));
    m_Draw = TEVLO_NEW(GLESDrawState, kMemGfxDevice)();
}

// Shared second stage of construction, called from the derived constructors' bodies. It needs
// gGraphicsCaps filled and a current context, since it issues GL calls through InvalidateState.
void GfxDeviceGLES::ConstructCommon(const char* message, GfxDeviceRenderer renderer)
{
    ConsolePrintf("%s", message);
    // Binaries are used only where the cache folder can be prepared.
    if (gGraphicsCaps.hasProgramBinary && !InitGlslProgramBinaryCache())
        gGraphicsCaps.hasProgramBinary = false;
    ResetBaseState();
    InvalidateState();
    m_Renderer = renderer;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    // InvalidateState keeps these three pointers, so a new device has to clear them itself. The
    // depth state is left alone because InvalidateState has just installed one that matches GL.
    m_State.blendState = nullptr;
    m_State.stencilState = nullptr;
    m_State.rasterState = nullptr;

    // The back buffer is the display's framebuffer.
    int32_t width = 0, height = 0;
    // Without a display surface the size stays 0 by 0, and the viewport is then not set at all.
    if (GLESDisplaySurface* display = GetGLESMainDisplaySurface())
    {
        width = display->GetWidth();
        height = display->GetHeight();
    }
    m_DisplayColor.width = m_DisplayDepth.width = width;
    m_DisplayColor.height = m_DisplayDepth.height = height;
    m_DisplayColor.backBuffer = m_DisplayDepth.backBuffer = true;
    m_DisplayColor.colorSurface = true;
    m_DisplayDepth.colorSurface = false;
    m_BackBufferColor = &m_DisplayColor;
    m_BackBufferDepth = &m_DisplayDepth;
    if (width > 0 && height > 0)
        SetViewport(0, 0, width, height);
}

GfxDeviceGLES::~GfxDeviceGLES() { DestroyDrawState(); }

// ---- state objects

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const BlendStateDesc& state)
{
    // Equal descriptions give the same object, so the setters can recognise an unchanged state by
    // comparing pointers. The other three Create functions work the same way.
    auto it = m_BlendStates.states.find(state);
    if (it != m_BlendStates.states.end())
        return it->second;
    auto* object = TEVLO_NEW(CachedBlendStateGLES, kMemGfxDevice)(state);
    m_BlendStates.states.emplace(state, object);
    return object;
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const DepthStateDesc& state)
{
    auto it = m_DepthStates.states.find(state);
    if (it != m_DepthStates.states.end())
        return it->second;
    // The ES version is passed on because a disabled compare translates differently: GL_NEVER on
    // ES 3.0, GL_ALWAYS on ES 2.0.
    auto* object = TEVLO_NEW(CachedDepthStateGLES, kMemGfxDevice)(state, m_IsES3);
    m_DepthStates.states.emplace(state, object);
    return object;
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const StencilStateDesc& state)
{
    auto it = m_StencilStates.states.find(state);
    if (it != m_StencilStates.states.end())
        return it->second;
    auto* object = TEVLO_NEW(CachedStencilStateGLES, kMemGfxDevice)(state, m_IsES3);
    m_StencilStates.states.emplace(state, object);
    return object;
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const RasterStateDesc& state)
{
    auto it = m_RasterStates.states.find(state);
    if (it != m_RasterStates.states.end())
        return it->second;
    auto* object = TEVLO_NEW(CachedRasterStateGLES, kMemGfxDevice)(state);
    m_RasterStates.states.emplace(state, object);
    return object;
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* handle, float alphaRef)
{
    const auto* state = static_cast<const CachedBlendStateGLES*>(handle);
    // This shortcut trusts the pointer. Code that changes a value belonging to the blend state, as
    // Clear does with the colour mask, must therefore null m_State.blendState, or setting the same
    // state again would not restore the value.
    if (state == m_State.blendState && alphaRef == m_State.alphaRef)
        return;
    m_State.blendState = state;
    // A null handle is recorded but leaves GL as it is. The next real state is still compared
    // value by value with what GL was last given.
    if (state == nullptr)
        return;

    int32_t mask = 0;
    if (m_ActiveTargetHasColor)
    {
        // Bits 8, 4, 2 and 1 stand for red, green, blue and alpha, so 14 writes colour but not
        // alpha. A target without colour gets mask 0.
        mask = state->sourceState.renderTargetWriteMask & 15;
        // With the workaround on, a partial mask on a blended multisampled ES 2.0 target is
        // widened to all channels: mask 14 with 4 samples becomes 15. Masks 0 and 15 and unblended
        // states pass unchanged.
        if (!m_IsES3 && gGraphicsCaps.maskedMultisampleWorkaround && !state->noBlending && mask != 0 && mask != 15 &&
            m_ActiveTargetSamples > 1)
            mask = 15;
    }
    if (mask != m_State.colorMask)
    {
        gGL.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_State.colorMask = mask;
    }

    if (state->noBlending)
    {
        // Tests against 0 rather than 1, so that the unknown value -1 left by InvalidateState also
        // leads to the call. The recorded factors and equation are kept, since disabling GL_BLEND
        // does not alter them in GL.
        if (m_State.blending != 0)
            gGL.Disable(GL_BLEND);
        m_State.blending = 0;
    }
    else
    {
        const int32_t src = static_cast<int32_t>(state->srcColor), dst = static_cast<int32_t>(state->dstColor);
        const int32_t srcA = static_cast<int32_t>(state->srcAlpha), dstA = static_cast<int32_t>(state->dstAlpha);
        if (src != m_State.srcColor || dst != m_State.dstColor || srcA != m_State.srcAlpha || dstA != m_State.dstAlpha)
        {
            gGL.BlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
            m_State.srcColor = src;
            m_State.dstColor = dst;
            m_State.srcAlpha = srcA;
            m_State.dstAlpha = dstA;
        }
        const int32_t colorOp = static_cast<int32_t>(state->colorOp), alphaOp = static_cast<int32_t>(state->alphaOp);
        if (colorOp != m_State.colorOp || alphaOp != m_State.alphaOp)
        {
            // Without the min/max extension ES 2.0 keeps the previous
            // equation.
            if (m_IsES3 || !state->minMax || gGraphicsCaps.hasBlendMinMax)
            {
                // The record changes only together with the GL call. When a min/max equation is
                // skipped, it still names the equation GL really holds, and the next state is
                // compared with that.
                gGL.BlendEquationSeparate(state->colorOp, state->alphaOp);
                m_State.colorOp = colorOp;
                m_State.alphaOp = alphaOp;
            }
        }
        if (m_State.blending != 1)
            gGL.Enable(GL_BLEND);
        m_State.blending = 1;
    }

    int32_t alphaFunc = state->alphaTest;
    // "Greater than" with a reference of 0.01 or less rejects only almost transparent pixels, and
    // where the capability asks for it the test is dropped. A reference of 0.005 turns it off, 0.5
    // keeps it.
    if (!m_IsES3 && alphaFunc == kFuncGreater && gGraphicsCaps.dropTinyAlphaTest && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    if (gGraphicsCaps.hasAlphaTestQCOM && gGlesExtensions->alphaFuncQCOM != nullptr &&
        (alphaFunc != m_State.alphaFunc || alphaRef != m_State.alphaRef))
    {
        if (alphaFunc != kFuncDisabled)
        {
            gGlesExtensions->alphaFuncQCOM(TranslateCompareGLES(alphaFunc, m_IsES3), alphaRef);
            gGL.Enable(kAlphaTestQCOM);
        }
        else
        {
            gGL.Disable(kAlphaTestQCOM);
        }
    }
    // Stores the function after a possible drop, so that the next comparison is made with what was
    // really applied. alphaRef is stored as passed in, which is what the shortcut at the top
    // compares.
    m_State.alphaFunc = static_cast<int8_t>(alphaFunc);
    m_State.alphaRef = alphaRef;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* handle)
{
    const auto* state = static_cast<const CachedDepthStateGLES*>(handle);
    // Null is ignored here, unlike in the blend and stencil setters, so the recorded depth state
    // stays in place and keeps describing GL.
    if (state == nullptr || state == m_State.depthState)
        return;
    const CachedDepthStateGLES* previous = m_State.depthState;
    m_State.depthState = state;
    // -1 differs from every stored func, as those are kept in range, so a first state always sends
    // its function.
    const int32_t previousFunc = previous != nullptr ? previous->func : -1;
    if (state->func != previousFunc)
    {
        if (state->func == kFuncDisabled)
        {
            gGL.Disable(GL_DEPTH_TEST);
        }
        else
        {
            // The enable is needed only when the test was off or nothing was recorded. Going from
            // less to greater, for example, sends DepthFunc alone.
            if (previousFunc == kFuncDisabled || previous == nullptr)
                gGL.Enable(GL_DEPTH_TEST);
            gGL.DepthFunc(state->glFunc);
        }
    }
    if (previous == nullptr || state->sourceState.depthWrite != previous->sourceState.depthWrite)
        gGL.DepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* handle, int32_t stencilRef)
{
    const auto* state = static_cast<const CachedStencilStateGLES*>(handle);
    if (state == m_State.stencilState && stencilRef == m_State.stencilRef)
        return;
    // The state is sent as a whole on any change, because GL takes function, reference and read
    // mask in one call. A new reference with the same state therefore sends everything again.
    m_State.stencilState = state;
    if (state == nullptr)
        return;
    const StencilStateDesc& d = state->sourceState;
    if (d.stencilEnable)
        gGL.Enable(GL_STENCIL_TEST);
    else
        gGL.Disable(GL_STENCIL_TEST);
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        gGL.StencilFuncSeparate(GL_FRONT, state->frontFunc, stencilRef, d.readMask);
        gGL.StencilOpSeparate(GL_FRONT, state->frontFail, state->frontZFail, state->frontPass);
        gGL.StencilFuncSeparate(GL_BACK, state->backFunc, stencilRef, d.readMask);
        gGL.StencilOpSeparate(GL_BACK, state->backFail, state->backZFail, state->backPass);
    }
    else
    {
        // Without two-sided stencil the front settings serve both faces and the back settings are
        // ignored.
        gGL.StencilFunc(state->frontFunc, stencilRef, d.readMask);
        gGL.StencilOp(state->frontFail, state->frontZFail, state->frontPass);
    }
    gGL.StencilMask(d.writeMask);
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* handle)
{
    const auto* state = static_cast<const CachedRasterStateGLES*>(handle);
    // No shortcut on the pointer here: the values below are compared one by one, so after
    // InvalidateState the same raster state is sent again although its pointer was kept.
    m_State.rasterState = state;
    if (state == nullptr)
        return;
    const RasterStateDesc& d = state->sourceState;
    if (d.cullMode != m_State.cullMode)
    {
        switch (d.cullMode)
        {
        case kCullBack:
            gGL.CullFace(GL_BACK);
            gGL.Enable(GL_CULL_FACE);
            break;
        case kCullFront:
            gGL.CullFace(GL_FRONT);
            gGL.Enable(GL_CULL_FACE);
            break;
        case kCullOff:
            gGL.Disable(GL_CULL_FACE);
            break;
        default:
            break;
        }
        m_State.cullMode = d.cullMode;
    }
    const float factor = d.slopeScaledDepthBias;
    const float units = static_cast<float>(d.depthBias);
    // InvalidateState records -1000 for both values, so the next ordinary bias, zero included,
    // differs and is sent.
    if (factor == m_State.polygonOffsetFactor && units == m_State.polygonOffsetUnits)
        return;
    gGL.PolygonOffset(factor, units);
    // Zero factor and zero units move nothing, so the offset is switched off. Either one being
    // non-zero keeps it on.
    if (factor == 0.0f && units == 0.0f)
        gGL.Disable(GL_POLYGON_OFFSET_FILL);
    else
        gGL.Enable(GL_POLYGON_OFFSET_FILL);
    m_State.polygonOffsetFactor = factor;
    m_State.polygonOffsetUnits = units;
}

// Sends the depth settings without comparing, so GL and the record agree whatever was there
// before. Using CreateDepthState gives the record a real object owned by the map, and a later
// SetDepthState sees kFuncDisabled and turns the test back on when needed.
void GfxDeviceGLES::InstallDepthState(bool write)
{
    DepthStateDesc desc;
    desc.depthWrite = write;
    desc.depthFunc = kFuncDisabled;
    m_State.depthState = static_cast<const CachedDepthStateGLES*>(CreateDepthState(desc));
    gGL.DepthFunc(GL_NEVER);
    gGL.Disable(GL_DEPTH_TEST);
    gGL.DepthMask(write ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Each flag flips the winding and two flips cancel: both false or both true give GL_CW,
    // exactly one true gives GL_CCW.
    gGL.FrontFace(m_State.mirrored == m_State.userBackface ? GL_CW : GL_CCW);
}

// Makes the record distrust GL: most fields get values that no ordinary state has, so the next
// setters send theirs. Front face, vertex arrays and depth are instead put into a known state at
// once.
void GfxDeviceGLES::InvalidateState()
{
    ResetGLProgramCache();
    m_FogParams.fogMode = -1;
    for (float& c : m_FogParams.color)
        c = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    // The current blend, stencil and raster objects survive an invalidation.
    const CachedBlendStateGLES* blend = m_State.blendState;
    const CachedStencilStateGLES* stencil = m_State.stencilState;
    const CachedRasterStateGLES* raster = m_State.rasterState;
    GLESStateCache& s = m_State;
    s.blending = -1;
    s.srcColor = s.dstColor = s.srcAlpha = s.dstAlpha = -1;
    s.colorOp = s.alphaOp = -1;
    s.colorMask = -1;
    s.alphaFunc = -1;
    // Together with stencilRef = -1 this defeats the shortcuts in SetBlendState and
    // SetStencilState. Their state pointers survive, so for references of zero and above only the
    // changed reference forces the state out again.
    s.alphaRef = -1.0f;
    s.cullMode = -1;
    s.polygonOffsetFactor = s.polygonOffsetUnits = -1000.0f;
    s.scissor = -1;
    for (int i = 0; i < 4; ++i)
        s.scissorRect[i] = s.viewport[i] = 0;
    s.mirrored = false;
    s.userBackface = false;
    s.normalization = -1;
    s.activeTextureUnit = -1;
    s.program = -1;
    s.stencilRef = -1;
    s.blendState = blend;
    s.stencilState = stencil;
    s.rasterState = raster;
    // Must follow the reset of the two flags above, from which it derives the winding. Both are
    // false here, so GL gets GL_CW.
    ApplyFrontFace();
    for (int32_t i = 0; i < gGraphicsCaps.vertexAttribLimit; ++i)
        gGL.DisableVertexAttribArray(static_cast<GLuint>(i));
    s.dirtyMatrices = kGLESDirtyWorld | kGLESDirtyView | kGLESDirtyProjection;
    // ES 2.0 binds its deferred target here, so code that changed the
    // framebuffer behind the device's back finds the active one bound again.
    if (IsGfxDevice())
        EnsureRenderTargetBound();
    // The depth state is replaced, not kept: afterwards test and writes are off until
    // SetDepthState is given another state.
    InstallDepthState(false);
    InvalidateDrawState();
}

void GfxDeviceGLES::Clear(UInt32 clearFlags, const float color[4], float depth, int32_t stencil)
{
    // GL clears the framebuffer that is bound, so the active target has to be bound first. The
    // scissor is not touched, and an enabled one limits the clear.
    EnsureRenderTargetBound();
    if (!m_ActiveTargetHasColor)
        clearFlags &= ~static_cast<UInt32>(kGfxClearColor);
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // GL applies the colour mask to clears, so all channels are opened. Dropping the recorded
        // blend state makes the next SetBlendState run in full and put its own mask back.
        if (m_State.colorMask != 15)
        {
            gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorMask = 15;
            m_State.blendState = nullptr;
        }
        gGL.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // A depth clear obeys the depth write mask, so writes must be on. The test stays off
        // afterwards, with the record saying so, until the next SetDepthState.
        InstallDepthState(true);
        gGL.ClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        // The stencil mask limits stencil clears, so it is opened to 255. Forgetting state and
        // reference makes the next SetStencilState send everything, including its own mask.
        m_State.stencilState = nullptr;
        m_State.stencilRef = -1;
        gGL.Disable(GL_STENCIL_TEST);
        gGL.StencilMask(255);
        gGL.ClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gGL.Clear(bits);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackface == enable)
        return;
    m_State.userBackface = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetNormalizationBackface(int32_t mode, bool oddNegativeScale)
{
    m_State.normalization = mode;
    // A negative scale on an odd number of axes reverses the triangle winding. The front face is
    // sent only when that changes, while the mode above is just recorded.
    if (m_State.mirrored == oddNegativeScale)
        return;
    m_State.mirrored = oddNegativeScale;
    ApplyFrontFace();
}

// ---- matrices (kept for the draw set-up)

void GfxDeviceGLES::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_World, matrix, sizeof(m_World));
    m_State.dirtyMatrices |= kGLESDirtyWorld;
}

void GfxDeviceGLES::SetViewMatrix(const float matrix[16])
{
    SetBuiltinViewMatrix(matrix);
    // Setting the view resets the world matrix to identity, so SetWorldMatrix has to come after
    // SetViewMatrix, or its matrix is lost.
    std::memcpy(m_World, kIdentity, sizeof(m_World));
    m_State.dirtyMatrices |= kGLESDirtyWorld | kGLESDirtyView;
}

void GfxDeviceGLES::SetProjectionMatrix(const float matrix[16])
{
    SetBuiltinProjectionMatrix(matrix);
    // The device works on its own copy of the projection, so the adjustment below leaves the
    // built-in shader value as it was set.
    std::memcpy(m_DeviceProjection, m_BuiltinParamValues.matrices[kShaderMatProj], sizeof(m_DeviceProjection));
    CalculateDeviceProjection(m_DeviceProjection, true, false);
    m_State.dirtyMatrices |= kGLESDirtyProjection;
}

void GfxDeviceGLES::GetWorldViewMatrix(float outMatrix[16]) const
{
    // The view goes on the left: with column vectors a point is first moved by the world matrix,
    // then by the view.
    Multiply(m_BuiltinParamValues.matrices[kShaderMatView], m_World, outMatrix);
}

// ---- viewport and scissor

void GfxDeviceGLES::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    // The display target is always bound here, so the rectangle applies now.
    gGL.Viewport(x, y, width, height);
}

void GfxDeviceGLES::GetViewport(int32_t outValues[4]) const { std::memcpy(outValues, m_Viewport, sizeof(m_Viewport)); }

void GfxDeviceGLES::SetScissorRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Both the off value 0 and the unknown -1 lead to the enable, so the first rectangle after
    // InvalidateState takes effect.
    if (m_State.scissor != 1)
    {
        gGL.Enable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
    gGL.Scissor(x, y, width, height);
}

// The rectangle itself is kept, so GetScissorRect still returns the last one set while the test is
// off.
void GfxDeviceGLES::DisableScissor()
{
    if (m_State.scissor != 0)
        gGL.Disable(GL_SCISSOR_TEST);
    m_State.scissor = 0;
}

void GfxDeviceGLES::GetScissorRect(int32_t outValues[4]) const { std::memcpy(outValues, m_Scissor, sizeof(m_Scissor)); }

// ---- frames

void GfxDeviceGLES::PresentFrame()
{
    // Behind a client the client ran it on the main thread already (and this
    // runs on the render thread, where the main device must not be read).
    if (!IsDrivenByClient())
        CallGfxBeforePresentHook(*this);
    PresentMainDisplayFrame();
    CallGfxPresentHook(*this);
    // A display drawn to the screen left GL state the device's record knows
    // nothing of.
    if (GLESMainDisplayCopiesByDrawing())
        InvalidateState();
}

bool GfxDeviceGLES::IsValidState() { return GLESIsValidState(); }

bool GfxDeviceGLES::HandleInvalidState()
{
    bool contextReset = false;
    // If recovery fails, the device's record and resources are left untouched and the caller is
    // told so.
    if (!GLESHandleInvalidState(&contextReset))
        return false;
    if (contextReset)
        ReloadResources();
    // Needed when the context survived. After a reset ReloadResources has invalidated already, and
    // the repeat only sends the same defaults again.
    InvalidateState();
    return true;
}

// ---- ES 2.0

GfxDeviceGLES20::GfxDeviceGLES20()
    : GfxDeviceGLES(false)
{
    // Called from this constructor instead of the base one, so that any virtual call made on the
    // way reaches this class. The render targets follow, once the back buffer surfaces are set up.
    ConstructCommon("Creating OpenGLES2.0 graphics device\n", kGfxRendererOpenGLES20);
    InitRenderTargets();
}

GfxDeviceGLES20::~GfxDeviceGLES20() { ShutdownRenderTargets(); }

void GfxDeviceGLES20::AcquireThreadOwnership() { GLES20AcquireContext(); }
void GfxDeviceGLES20::ReleaseThreadOwnership() { GLES20ReleaseContext(); }

void GfxDeviceGLES20::ReloadResources()
{
    // Comes first because the names belong to the lost context. In the new one the same numbers
    // may denote other objects, so they must be forgotten, not deleted.
    ForgetRenderTargetObjectsGLES2(*this);
    ClearFixedFunctionPrograms();
    RecreateAllVBOs();
    ReloadGfxResources(kGfxReloadAll);
    // Stays last, because reloading issues GL calls of its own that the record would otherwise not
    // reflect.
    InvalidateState();
}

// ---- ES 3.0

GfxDeviceGLES30::GfxDeviceGLES30()
    : GfxDeviceGLES(true)
{
    ConstructCommon("Creating OpenGL ES 3.0 graphics device\n", kGfxRendererOpenGLES30);
    InitRenderTargets();
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    ShutdownRenderTargets();
    // Its pooled buffers go back before the pool is emptied.
    DestroyDrawState();
    m_State.constantBuffers.Clear();
    // The pool's names belong to this device's context, which ends with it.
    GetBufferManagerGLES30().DeleteAll();
    GLES30DeviceDestroyedHook(kGfxRendererOpenGLES30);
}

void GfxDeviceGLES30::SetConstantBufferInfo(int32_t id, int32_t size) { m_State.constantBuffers.Create(id, size); }

void GfxDeviceGLES30::AcquireThreadOwnership() { GLES30AcquireContext(); }
void GfxDeviceGLES30::ReleaseThreadOwnership() { GLES30ReleaseContext(); }

void GfxDeviceGLES30::ReloadResources()
{
    ForgetRenderTargetObjectsGLES30(*this);
    GetBufferManagerGLES30().Clear();
    // The old names are dropped before Clear, so that it does not treat them as buffers of the new
    // context. The destructor can call Clear alone, as its context is still the one that made
    // them.
    m_State.constantBuffers.ForgetGLNames();
    m_State.constantBuffers.Clear();
    ClearFixedFunctionPrograms();
    RecreateAllVBOs();
    ReloadGfxResources(kGfxReloadAll);
    InvalidateState();
}

// ---- creation

namespace
{
// Brings up the display and context, fills the capabilities and only then constructs the device.
// Returns null when no context came up. The caller receives a device allocated with TEVLO_NEW.
template<class Device>
GfxDevice* CreateDevice(int renderer, void (*initCaps)(GraphicsCaps&))
{
    InitializeGLESMainDisplay(renderer);
    // The GL function table doubles as the test for a context: an empty GetString entry means the
    // entry points were not loaded, and capability detection could not run.
    if (gGL.GetString == nullptr)
    {
        ErrorString("OpenGL ES device: no current context");
        return nullptr;
    }
    // Starts from defaults, so nothing found for an earlier device carries over. The constructor
    // relies on the result, for example on vertexAttribLimit when it disables the vertex arrays.
    gGraphicsCaps = GraphicsCaps();
    initCaps(gGraphicsCaps);
    return TEVLO_NEW(Device, kMemGfxDevice)();
}
} // namespace

GfxDevice* CreateGfxDeviceGLES20() { return CreateDevice<GfxDeviceGLES20>(kGfxRendererOpenGLES20, &InitGLES20Caps); }
GfxDevice* CreateGfxDeviceGLES30() { return CreateDevice<GfxDeviceGLES30>(kGfxRendererOpenGLES30, &InitGLES30Caps); }

// Only stores creation functions; no context or device is made until one of them is called.
void RegisterGLESDeviceCreators()
{
    SetGfxDeviceCreator(kGfxRendererOpenGLES20, &CreateGfxDeviceGLES20);
    SetGfxDeviceCreator(kGfxRendererOpenGLES30, &CreateGfxDeviceGLES30);
    RegisterGlslGpuProgramGLES();
    SetPhysicalMemoryQuery([]() -> int32_t { return GetHostPhysicalMemoryMB(); });
}
