/*
 * Holds the render state of a pass and puts it on the device. Values may be constants or property
 * references, so BuildStateDescs resolves and clamps them against a property sheet, and
 * GetStateForProperties turns the result into device state objects cached under a key. ApplyState
 * works in a fixed order: fog, programs, material and colour, then the cached blend, depth, raster
 * and stencil states. CollectStatePropertyRefs must have run beforehand for states that depend on
 * properties. Program slots hold counted references, and callbacks supply the error shader and the
 * scene's fog mode.
 */
#include <algorithm>
#include <cstring>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderValueConversion.h"

namespace Prismcode
{
// When false, ApplyState leaves the device's stencil state as it finds it.
bool g_ApplyStencilState = true;

namespace
{
ErrorShaderFunction g_ErrorShader = nullptr;
AddToFailedListFunction g_AddToFailedList = nullptr;
SceneFogModeFunction g_SceneFogMode = nullptr;

const PropertySheet* SheetOrGlobal(const PropertySheet* sheet) { return sheet != nullptr ? sheet : GetGlobalProperties(); }

// A clamped integer field; NaN gives the field's default.
int32_t ClampField(const StateValue& v, const PropertySheet* sheet, int32_t lo, int32_t hi, int32_t nanDefault)
{
    return FloatToIntSaturated(ReadStateValue(v, sheet), lo, hi, nanDefault);
}

// The low 8 bits of the truncated value (a mask of 256 keeps 0).
uint8_t MaskField(const StateValue& v, const PropertySheet* sheet, int32_t nanDefault)
{
    // The cast to unsigned makes negative values wrap, so -1 gives 255.
    return uint8_t(uint32_t(FloatToIntSaturated(ReadStateValue(v, sheet), nanDefault)) & 0xFFu);
}

// Recognises an unset stencil block by its values, so a block that spells out exactly these values
// also counts as unset and does not enable stencil.
bool IsUnset(const PassState::StencilOps& ops)
{
    return ops.comp.id == -1 && ops.comp.val == 8.0f && ops.pass.id == -1 && ops.pass.val == 0.0f && ops.fail.id == -1 &&
        ops.fail.val == 0.0f && ops.zfail.id == -1 && ops.zfail.val == 0.0f;
}

void FillStencilSide(const PassState::StencilOps& ops, const PropertySheet* sheet, int32_t& func, int32_t& pass, int32_t& fail,
    int32_t& zfail)
{
    func = ClampField(ops.comp, sheet, 0, 8, kFuncAlways);
    pass = ClampField(ops.pass, sheet, 0, 7, kStencilOpKeep);
    fail = ClampField(ops.fail, sheet, 0, 7, kStencilOpKeep);
    zfail = ClampField(ops.zfail, sheet, 0, 7, kStencilOpKeep);
}

// The resolving forms of the device's state calls (display-list recording
// goes through the device's Record operations once it exists).
void HelperSetBlendState(GfxDevice& device, const DeviceBlendState* state, const StateValue& alphaRef, const PropertySheet* sheet)
{
    // The alpha reference is read at each apply and stays out of the cached blend state, so
    // changing it needs no new cache entry.
    device.SetBlendState(state, ReadStateValue(alphaRef, sheet));
}

void HelperSetMaterial(GfxDevice& device, const PassState& s, const PropertySheet* sheet)
{
    float ambient[4], diffuse[4], specular[4], emission[4];
    ReadStateColor(s.matAmbient, sheet, ambient);
    ReadStateColor(s.matDiffuse, sheet, diffuse);
    ReadStateColor(s.matSpecular, sheet, specular);
    ReadStateColor(s.matEmission, sheet, emission);
    device.SetMaterial(ambient, diffuse, specular, emission, ReadStateValue(s.shininess, sheet));
}

void HelperSetColor(GfxDevice& device, const StateColor& color, const PropertySheet* sheet)
{
    float c[4];
    ReadStateColor(color, sheet, c);
    device.SetColor(c);
}

void HelperEnableFog(GfxDevice& device, int32_t mode, const PassState& s, const PropertySheet* sheet)
{
    GfxFogParams fog;
    fog.fogMode = mode;
    ReadStateColor(s.fogColor, sheet, fog.color);
    fog.start = ReadStateValue(s.fogStart, sheet);
    fog.end = ReadStateValue(s.fogEnd, sheet);
    fog.density = ReadStateValue(s.fogDensity, sheet);
    device.EnableFog(fog);
}
}

void SetErrorShaderFunction(ErrorShaderFunction function) { g_ErrorShader = function; }
void SetAddToFailedListFunction(AddToFailedListFunction function) { g_AddToFailedList = function; }
void SetSceneFogModeFunction(SceneFogModeFunction function) { g_SceneFogMode = function; }

float ReadStateProperty(const StateValue& value, const PropertySheet* sheet) { return *SheetOrGlobal(sheet)->FindFloat(value.id); }

void ReadStateColor(const StateColor& color, const PropertySheet* sheet, float out[4])
{
    if (color.id != -1)
    {
        std::memcpy(out, SheetOrGlobal(sheet)->FindVector(color.id), sizeof(float) * 4);
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = ReadStateValue(color.components[i], sheet);
}

PassState::~PassState() { ReleasePrograms(); }

// Resets to the state of a pass that sets nothing. The cache goes too, as its entries were built
// from the old values. programs must already hold null or counted pointers, because
// ReleasePrograms reads them.
void PassState::InitMembers()
{
    cache.clear();
    alphaTestRef = shininess = StateValue(0.0f);
    color = matDiffuse = matAmbient = matSpecular = matEmission = StateColor(0, 0, 0, 1);
    stencilRef = StateValue(0.0f);
    lighting = separateSpecular = 0;
    fogStart = StateValue(0.0f);
    fogEnd = fogDensity = StateValue(1.0f);
    fogColor = StateColor(0, 0, 0, 0);
    fogMode = 0;
    colorMaterial = 0;
    ReleasePrograms();
    programUnusable = 0;
    statePropertyIDs.clear();
    stateDependsOnProperties = 0;
    srcBlend = dstBlend = srcBlendAlpha = dstBlendAlpha = StateValue(0.0f);
    blendOp = blendOpAlpha = colorMask = alphaTest = alphaToMask = StateValue(0.0f);
    zWrite = zTest = cullMode = offsetUnits = offsetFactor = StateValue(0.0f);
    stencilReadMask = stencilWriteMask = StateValue(255.0f);
    stencil = stencilFront = stencilBack = StencilOps();
}

// Resolves each value against the sheet and forces the enumerated ones into their field's range: a
// srcBlend of 12.7 becomes 10, and NaN becomes kBlendOne.
void BuildStateDescs(const PassState& s, const PropertySheet* sheet, BlendStateDesc& blend, DepthStateDesc& depth,
    RasterStateDesc& raster, StencilStateDesc& stencil)
{
    blend = BlendStateDesc();
    blend.srcBlend = ClampField(s.srcBlend, sheet, 0, 10, kBlendOne);
    blend.dstBlend = ClampField(s.dstBlend, sheet, 0, 10, kBlendZero);
    blend.srcBlendAlpha = ClampField(s.srcBlendAlpha, sheet, 0, 10, kBlendOne);
    blend.dstBlendAlpha = ClampField(s.dstBlendAlpha, sheet, 0, 10, kBlendZero);
    blend.blendOp = ClampField(s.blendOp, sheet, 0, 20, kBlendOpAdd);
    blend.blendOpAlpha = ClampField(s.blendOpAlpha, sheet, 0, 20, kBlendOpAdd);
    blend.renderTargetWriteMask = ClampField(s.colorMask, sheet, 0, 15, 15);
    blend.alphaTest = ClampField(s.alphaTest, sheet, 0, 8, kFuncDisabled);
    blend.alphaToMask = ReadStateValue(s.alphaToMask, sheet) != 0.0f;

    depth = DepthStateDesc();
    // Compared with zero rather than clamped, so NaN turns depth writes on.
    depth.depthWrite = ReadStateValue(s.zWrite, sheet) != 0.0f;
    depth.depthFunc = ClampField(s.zTest, sheet, 0, 8, kFuncLEqual);

    raster = RasterStateDesc();
    raster.cullMode = ClampField(s.cullMode, sheet, 0, 2, kCullBack);
    raster.depthBias = FloatToIntSaturated(ReadStateValue(s.offsetUnits, sheet), 0);
    raster.slopeScaledDepthBias = ReadStateValue(s.offsetFactor, sheet);

    stencil = StencilStateDesc();
    stencil.readMask = MaskField(s.stencilReadMask, sheet, 255);
    stencil.writeMask = MaskField(s.stencilWriteMask, sheet, 255);
    // The per-side blocks come first; a general block then replaces the side that culling leaves
    // visible: back under kCullFront, both under kCullOff, front otherwise. This needs
    // raster.cullMode, so the raster part has to be filled before. A side without a block keeps
    // the defaults of StencilStateDesc.
    const PassState::StencilOps* front = IsUnset(s.stencilFront) ? nullptr : &s.stencilFront;
    const PassState::StencilOps* back = IsUnset(s.stencilBack) ? nullptr : &s.stencilBack;
    if (!IsUnset(s.stencil))
    {
        if (raster.cullMode == kCullFront)
            back = &s.stencil;
        else if (raster.cullMode == kCullOff)
            front = back = &s.stencil;
        else
            front = &s.stencil;
    }
    if (front != nullptr)
    {
        FillStencilSide(*front, sheet, stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
            stencil.stencilZFailOpFront);
        stencil.stencilEnable = true;
    }
    if (back != nullptr)
    {
        FillStencilSide(*back, sheet, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
            stencil.stencilZFailOpBack);
        stencil.stencilEnable = true;
    }
}

// The pointer leads into the cache vector and goes stale when GetStateForProperties adds an entry.
const PassState::CacheEntry* PassState::FindCacheEntry(uint32_t key) const
{
    for (const CacheEntry& e : cache)
        if (e.key == key)
            return &e;
    return nullptr;
}

// Builds and caches the four state objects for key, and does nothing if the key is known or no
// device exists. The key has to stand for the sheet's values, because the first sheet seen under a
// key decides what the entry holds.
void PassState::GetStateForProperties(uint32_t key, const PropertySheet* sheet)
{
    if (FindCacheEntry(key) != nullptr || !IsGfxDevice())
        return;
    BlendStateDesc blend;
    DepthStateDesc depth;
    RasterStateDesc raster;
    StencilStateDesc stencilDesc;
    BuildStateDescs(*this, sheet, blend, depth, raster, stencilDesc);
    GfxDevice& device = GetGfxDevice();
    CacheEntry entry;
    entry.key = key;
    entry.blend = device.CreateBlendState(blend);
    entry.depth = device.CreateDepthState(depth);
    entry.raster = device.CreateRasterState(raster);
    entry.stencil = device.CreateStencilState(stencilDesc);
    cache.push_back(entry);
}

// Lists the properties that the cached states read and adds them to the shader's list, each id
// once. The order of first appearance matters, as ComputePropertyValuesHash hashes the values in
// that order.
void PassState::CollectStatePropertyRefs(const PropertySheet& defaults, ShaderArray<int32_t>& shaderPropertyIDs)
{
    statePropertyIDs.clear();
    stateDependsOnProperties = 0;
    // This list has to cover each value BuildStateDescs reads; one left out would let two
    // different settings share a cache entry. alphaTestRef and stencilRef are absent because
    // ApplyState reads them anew each time.
    const StateValue* visit[] = {&alphaTest, &srcBlend, &dstBlend, &srcBlendAlpha, &dstBlendAlpha, &colorMask, &alphaToMask,
        &blendOp, &blendOpAlpha, &zWrite, &zTest, &cullMode, &offsetUnits, &offsetFactor, &stencilReadMask, &stencilWriteMask,
        &stencil.comp, &stencil.pass, &stencil.fail, &stencil.zfail, &stencilFront.comp, &stencilFront.pass, &stencilFront.fail,
        &stencilFront.zfail, &stencilBack.comp, &stencilBack.pass, &stencilBack.fail, &stencilBack.zfail};
    for (const StateValue* v : visit)
    {
        const int32_t id = v->id;
        if (id == -1 || IsBuiltinPropertyID(id))
            continue;
        if (std::find(statePropertyIDs.begin(), statePropertyIDs.end(), id) == statePropertyIDs.end())
            statePropertyIDs.push_back(id);
        // An id that the defaults lack raises the flag that makes ApplyState compute its own key;
        // without the flag it goes by the caller's key.
        if (!defaults.HasFloat(id))
            stateDependsOnProperties = 1;
    }
    for (int32_t id : statePropertyIDs)
        if (std::find(shaderPropertyIDs.begin(), shaderPropertyIDs.end(), id) == shaderPropertyIDs.end())
            shaderPropertyIDs.push_back(id);
}

// Takes a reference on the program and gives back the one held before. The result is that of
// FinishVariants, or 0 when nothing was stored.
uint32_t PassState::SetProgram(int kind, Program* program, Shader*)
{
    if (program == nullptr || kind < 0 || kind >= kShaderTypeCount)
        return 0;
    // An unusable program leaves the slot as it was, but marks the whole state so that
    // IsBlendStateSupported refuses it.
    if (!program->IsUsable())
    {
        programUnusable = 1;
        return 0;
    }
    if (programs[kind] != nullptr)
        programs[kind]->Release(kMemShader);
    program->AddRef();
    programs[kind] = program;
    return program->FinishVariants();
}

void PassState::ReleasePrograms()
{
    for (Program*& p : programs)
    {
        if (p != nullptr)
            p->Release(kMemShader);
        // Cleared so that a second call, such as the destructor's after InitMembers, releases
        // nothing twice.
        p = nullptr;
    }
}

// Tests the blend settings against the hardware. The first cache entry supplies them if it has a
// blend state; otherwise they are resolved against the global sheet, which needs no device.
bool PassState::IsBlendStateSupported() const
{
    if (programUnusable)
        return false;
    BlendStateDesc b;
    if (!cache.empty() && cache.front().blend != nullptr)
        b = cache.front().blend->sourceState;
    else
    {
        DepthStateDesc d;
        RasterStateDesc r;
        StencilStateDesc s;
        BuildStateDescs(*this, GetGlobalProperties(), b, d, r, s);
    }
    const GraphicsCaps& caps = gGraphicsCaps;
    if (!caps.hasSelfColorBlendFactors &&
        (b.dstBlend == kBlendDstColor || b.dstBlend == kBlendOneMinusDstColor || b.srcBlend == kBlendSrcColor ||
            b.srcBlend == kBlendOneMinusSrcColor))
        return false;
    if (!caps.hasSeparateAlphaBlend &&
        (b.srcBlend != b.srcBlendAlpha || b.dstBlend != b.dstBlendAlpha || b.blendOp != b.blendOpAlpha))
        return false;
    for (int op : {b.blendOp, b.blendOpAlpha})
    {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !caps.hasBlendSubtract)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    // Operations 5 to 20 need logic operation support: with 7 the result is hasBlendLogicOps, with
    // 0 it is true.
    return caps.hasBlendLogicOps || b.blendOp < 5 || b.blendOp > 20;
}

bool PassState::HasShadowVariants() const
{
    for (Program* p : programs)
        if (p != nullptr && p->HasShadowVariants())
            return true;
    return false;
}

// Picks a variant per kind for the current keywords. If a fragment variant of program type 6 has
// no vertex variant beside it, the whole selection is replaced by the first variants of the error
// shader's first pass, and the shader is reported. Without such a pass each slot becomes null,
// which ApplyState treats as fixed function.
void PassState::ChoosePrograms(Shader* shader, GpuProgramSet* out[kShaderTypeCount]) const
{
    const ShaderKeywordSet keywords = g_CurrentShaderKeywords;
    for (int k = 0; k < kShaderTypeCount; ++k)
        out[k] = programs[k] != nullptr ? programs[k]->SelectVariant(keywords) : nullptr;
    GpuProgramSet* fragment = out[kShaderFragment];
    const bool needsFallback = out[kShaderVertex] == nullptr && fragment != nullptr && fragment->program != nullptr &&
        fragment->program->GetProgramType() == 6;
    if (!needsFallback)
        return;
    const RuntimeShader* error = g_ErrorShader != nullptr ? g_ErrorShader() : nullptr;
    const Pass* errorPass = nullptr;
    if (error != nullptr && error->GetSubShaderCount() > 0 && error->GetActiveSubShader().GetPassCount() > 0)
        errorPass = error->GetActiveSubShader().GetPass(0);
    for (int k = 0; k < kShaderTypeCount; ++k)
    {
        const Program* p = errorPass != nullptr ? errorPass->GetState().programs[k] : nullptr;
        out[k] = p != nullptr && p->GetVariantCount() > 0 ? p->GetVariant(0) : nullptr;
    }
    if (g_AddToFailedList != nullptr)
        g_AddToFailedList(shader);
}

// Returns the channels of the chosen vertex variant, which the variant owns, or null without such
// a variant or without a device. On null Pass::ApplyPass uses the pass's own bindings.
const ChannelBindings* PassState::ApplyState(uint32_t key, const PropertySheet* sheet, Shader* shader)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();

    // "Fog { Mode Global }" (255) asks for the scene's fog as an unset mode
    // does; no device knows a mode 255.
    int32_t mode = fogMode;
    // Fog is settled before the programs because GetFogParams is read below to pick each variant's
    // parameter set. A mode of 7 would be clamped to 3.
    if (mode == -1 || mode == kPassFogModeGlobal)
        mode = g_SceneFogMode != nullptr ? g_SceneFogMode() : 0;
    if (mode != kFogDisabled)
        HelperEnableFog(device, std::clamp(mode, 0, 3), *this, sheet);
    else
        device.DisableFog();

    GpuProgramSet* chosen[kShaderTypeCount];
    ChoosePrograms(shader, chosen);
    bool anyProgram = false;
    for (const GpuProgramSet* variant : chosen)
        anyProgram |= variant != nullptr;

    // A threadable device receives value buffers that are filled here; any other is handed the
    // chosen variants and the sheet.
    GfxThreadableDevice* threadable = device.AsThreadable();
    if (threadable != nullptr && !anyProgram)
    {
        // A fixed-function pass: no program, list or values for any kind.
        GpuProgram* const gpuPrograms[kShaderTypeCount] = {};
        const GpuProgramParameters* const params[kShaderTypeCount] = {};
        const UInt8* const buffers[kShaderTypeCount] = {};
        threadable->SetShadersThreadable(nullptr, gpuPrograms, params, buffers);
    }
    else if (threadable != nullptr)
    {
        const GfxDeviceRenderer renderer = device.GetRenderer();
        int fogIndex = 0;
        // On these renderers the parameter set follows the fog mode, 0 to 3; the others use set 0.
        if (renderer == 0 || renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Desktop ||
            renderer == kGfxRendererOpenGLES30)
            fogIndex = std::clamp(int(device.GetFogParams().fogMode), 0, 3);
        GpuProgram* gpuPrograms[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const UInt8* buffers[kShaderTypeCount] = {};
        UInt8* owned[kShaderTypeCount] = {};
        const PropertySheet& values = *SheetOrGlobal(sheet);
        for (int k = 0; k < kShaderTypeCount; ++k)
        {
            GpuProgramSet* variant = chosen[k];
            if (variant == nullptr)
                continue;
            GpuProgramParameters& p = variant->GetParams(fogIndex);
            // Parameters are created at first need, and before GetValuesSize, whose answer sizes
            // the buffer below.
            if (p.GetStatus() != GpuProgramParameters::kStatusReady)
                threadable->CreateShaderParameters(variant, GfxFogMode(fogIndex));
            if (p.GetValuesSize() >= 1)
            {
                owned[k] = static_cast<UInt8*>(TEVLO_MALLOC(kMemTempAlloc, size_t(p.GetValuesSize())));
                p.PrepareValues(values, owned[k]);
            }
            gpuPrograms[k] = variant->program;
            params[k] = &p;
            buffers[k] = owned[k];
        }
        const ChannelBindings* channels = chosen[kShaderVertex] != nullptr ? &chosen[kShaderVertex]->channels : nullptr;
        threadable->SetShadersThreadable(channels, gpuPrograms, params, buffers);
        // The buffers die here, so SetShadersThreadable must have finished with them or copied
        // them by the time it returns.
        for (UInt8* b : owned)
            if (b != nullptr)
                TEVLO_FREE(kMemTempAlloc, b);
    }
    else
        device.SetShadersMainThread(chosen, sheet);

    device.SetFFLighting(lighting != 0, separateSpecular != 0, colorMaterial);
    if (lighting || programs[kShaderVertex] != nullptr)
        HelperSetMaterial(device, *this, sheet);
    HelperSetColor(device, color, sheet);

    // For such states the caller's key is replaced by a hash of the actual values, and a
    // combination met for the first time gets its entry here.
    if (stateDependsOnProperties)
    {
        key = ComputePropertyValuesHash(statePropertyIDs.data(), statePropertyIDs.size(), sheet);
        GetStateForProperties(key, sheet);
    }
    const CacheEntry* entry = FindCacheEntry(key);
    // Reached when the caller's key has no entry. An empty cache is filled for the key; otherwise
    // the first entry stands in: with entries for keys 5 and 9, key 7 draws with the state of 5.
    if (entry == nullptr)
    {
        if (cache.empty())
            GetStateForProperties(key, sheet);
        entry = FindCacheEntry(key);
        if (entry == nullptr)
            entry = &cache.front();
    }
    HelperSetBlendState(device, entry->blend, alphaTestRef, sheet);
    device.SetDepthState(entry->depth);
    device.SetRasterState(entry->raster);
    if (g_ApplyStencilState)
        device.SetStencilState(entry->stencil, FloatToIntSaturated(ReadStateValue(stencilRef, sheet), 0));

    return chosen[kShaderVertex] != nullptr ? &chosen[kShaderVertex]->channels : nullptr;
}
}
