#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderProgram.h"

class Shader; // the shader asset; the runtime only passes it on

template<class T>
using ShaderArray = std::vector<T, StlAllocatorWithLabel<T, kMemDynamicArray>>;
using ShaderTagMap = std::map<int32_t, int32_t, std::less<int32_t>, StlAllocatorWithLabel<std::pair<const int32_t, int32_t>, kMemShader>>;


namespace Prismcode
{
class RuntimeShader;
class Pass;

// Shader lookup by name for fallbacks and dependencies: the runtime shader of
// the named shader, or null.
using ShaderLookupFunction = const RuntimeShader* (*)(const std::string& name);

// The error shader's runtime shader (its programs stand in for a pass that
// cannot run) and the failed-shader queue.
using ErrorShaderFunction = const RuntimeShader* (*)();
using AddToFailedListFunction = void (*)(Shader* shader);
void SetErrorShaderFunction(ErrorShaderFunction function);
void SetAddToFailedListFunction(AddToFailedListFunction function);
// The scene's fog mode when a pass takes the scene's (0 without render settings).
using SceneFogModeFunction = int32_t (*)();
void SetSceneFogModeFunction(SceneFogModeFunction function);
// Whether render textures can be used at all (grab passes need them).
using RenderTexturesEnabledFunction = bool (*)();
void SetRenderTexturesEnabledFunction(RenderTexturesEnabledFunction function);

// Whether the stencil state is applied with each pass (render loops clear it
// for part of their work).
extern bool g_ApplyStencilState;

constexpr int32_t kPassFogModeGlobal = 255;

// The render state of a pass, made into cached device state objects per
// property-values key.
struct PassState
{
    struct CacheEntry
    {
        uint32_t key;
        const DeviceBlendState* blend;
        const DeviceDepthState* depth;
        const DeviceRasterState* raster;
        const DeviceStencilState* stencil;
    };
    struct StencilOps
    {
        StateValue comp{8.0f};
        StateValue pass{0.0f};
        StateValue fail{0.0f};
        StateValue zfail{0.0f};
    };

    PassState() { InitMembers(); }
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    void InitMembers();
    void GetStateForProperties(uint32_t key, const PropertySheet* sheet);
    void CollectStatePropertyRefs(const PropertySheet& defaults, ShaderArray<int32_t>& shaderPropertyIDs);
    uint32_t SetProgram(int kind, Program* program, Shader* shader);
    void ReleasePrograms();
    bool IsBlendStateSupported() const;
    bool HasShadowVariants() const;
    // The error shader replaces every variant when a fragment program of
    // type 6 has no vertex variant to run with.
    void ChoosePrograms(Shader* shader, GpuProgramSet* out[kShaderTypeCount]) const;
    const ChannelBindings* ApplyState(uint32_t key, const PropertySheet* sheet, Shader* shader);
    const CacheEntry* FindCacheEntry(uint32_t key) const;

    ShaderArray<CacheEntry> cache;
    StateValue alphaTestRef;
    StateValue shininess;
    StateColor color;
    StateColor matDiffuse, matAmbient, matSpecular, matEmission;
    StateValue stencilRef;
    uint8_t lighting = 0;
    uint8_t separateSpecular = 0;
    StateValue fogStart;
    StateValue fogEnd;
    StateValue fogDensity;
    StateColor fogColor;
    // -1 when the pass's text sets none, kPassFogModeGlobal for "Global":
    // both take the scene's fog mode when applied.
    int32_t fogMode = 0;
    int32_t colorMaterial = 0;
    Program* programs[kShaderTypeCount] = {};
    uint8_t programUnusable = 0;
    ShaderArray<int32_t> statePropertyIDs;
    uint8_t stateDependsOnProperties = 0;
    StateValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    StateValue blendOp, blendOpAlpha;
    StateValue colorMask;
    StateValue alphaTest;
    StateValue alphaToMask;
    StateValue zWrite;
    StateValue zTest;
    StateValue cullMode;
    StateValue offsetUnits;
    StateValue offsetFactor;
    StateValue stencilReadMask;
    StateValue stencilWriteMask;
    StencilOps stencil, stencilFront, stencilBack;
};

// Device state descriptions for a state and a sheet (what the cache entries
// are made from).
void BuildStateDescs(const PassState& state, const PropertySheet* sheet, BlendStateDesc& blend, DepthStateDesc& depth,
    RasterStateDesc& raster, StencilStateDesc& stencil);

enum PassKind
{
    kPassNormal = 0,
    kPassUsePass = 1,
    kPassGrab = 2,
};

enum LightMode
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeCount = 10
};
const char* GetLightModeName(int mode);

// One pass: state, programs, fixed-function stages and tags. Shared between
// subshaders through a plain reference count.
class Pass
{
public:
    explicit Pass(PassKind kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();
    int GetRefCount() const { return m_RefCount; }

    int ComputeLightMode();
    bool IsSupported(const PropertySheet* sheet, const std::string& shaderName);
    int32_t GetTag(int32_t tagID) const;

    // Puts the pass on the device for a draw; the bindings the draw must use,
    // or null.
    const ChannelBindings* ApplyPass(uint32_t stateKey, const PropertySheet* sheet, Shader* shader);

    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }
    ChannelBindings& GetChannels() { return m_Channels; }
    uint32_t GetProgramChannelMask() const { return m_ProgramChannelMask; }
    void SetProgramChannelMask(uint32_t mask) { m_ProgramChannelMask = mask; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    PassKind GetKind() const { return m_Kind; }
    ShaderArray<TextureCombinerDesc>& GetTextureStages() { return m_Stages; }
    const ShaderArray<TextureCombinerDesc>& GetTextureStages() const { return m_Stages; }
    TextureCombinersHandle GetCombiners() const { return m_Combiners; }
    void ReleaseDeviceResources();
    uint32_t GetFlags() const { return m_Flags; }
    int GetLightMode() const { return int(m_Flags >> 16); }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int32_t GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int32_t id) { m_GrabTextureName = id; }
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemShader>>& GetUsedProperties() { return m_UsedProperties; }
    int32_t& GetUsedPropertiesSize() { return m_UsedPropertiesSize; }
    bool HasVertexProgram() const { return m_State.programs[kShaderVertex] != nullptr; }
    bool HasFragmentProgram() const { return m_State.programs[kShaderFragment] != nullptr; }

    // Use Release; public only for the labelled deletion.
    ~Pass();

private:
    bool CreateCombiners(const PropertySheet* sheet);

    PassState m_State;
    ChannelBindings m_Channels;
    uint32_t m_ProgramChannelMask = 0;
    std::string m_Name;
    PassKind m_Kind;
    ShaderArray<TextureCombinerDesc> m_Stages;
    TextureCombinersHandle m_Combiners = nullptr;
    int m_RefCount = 1;
    uint32_t m_Flags = 0;
    ShaderTagMap m_Tags;
    int32_t m_GrabTextureName = -1;
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemShader>> m_UsedProperties;
    int32_t m_UsedPropertiesSize = 0;
};

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    static SubShader* Clone(const SubShader& source);
    void AddPass(Pass* pass);
    static void CollectPassesNamed(const ShaderArray<Pass*>& passes, const std::string& name, SubShader& target);
    void ComputeUsedChannels(const PropertySheet* sheet);
    bool CheckSupport(const PropertySheet* sheet, const std::string& shaderName);
    void ComputeFlags();
    int FindPassWithLightMode(int mode) const;
    void ReleaseDeviceResources();
    int32_t GetTag(int32_t tagID) const;

    int GetPassCount() const { return int(m_Passes.size()); }
    Pass* GetPass(int i) const { return m_Passes[size_t(i)]; }
    int GetCountedPasses() const { return m_CountedPasses; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int32_t GetLOD() const { return m_LOD; }
    void SetLOD(int32_t lod) { m_LOD = lod; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetUsedChannels() const { return m_UsedChannels; }
    int32_t GetRenderQueue() const { return m_RenderQueue; }
    bool HasForwardAddPass() const { return m_HasForwardAdd != 0; }
    bool ForwardAddSupportsShadows() const { return m_ForwardAddShadows != 0; }
    bool ShadowPassesOnly() const { return m_ShadowPassesOnly != 0; }
    bool CastsShadows() const { return m_CastsShadows != 0; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetShadowCollectorPassIndex() const { return m_ShadowCollectorPass; }
    ShaderArray<int32_t>& GetPropertyIDs() { return m_PropertyIDs; }
    const ShaderArray<int32_t>& GetPropertyIDs() const { return m_PropertyIDs; }

private:
    ShaderArray<Pass*> m_Passes;
    int m_CountedPasses = 0;
    ShaderTagMap m_Tags;
    uint32_t m_UsedChannels = 0;
    ShaderArray<int32_t> m_PropertyIDs;
    int32_t m_LOD = 0;
    uint32_t m_Flags = 0;
    uint8_t m_HasForwardAdd = 0;
    uint8_t m_ForwardAddShadows = 0;
    uint8_t m_ShadowPassesOnly = 0;
    uint8_t m_CastsShadows = 1;
    int m_ShadowCasterPass = -1;
    int m_ShadowCollectorPass = -1;
    int32_t m_RenderQueue = -1;
};

enum RenderingPath
{
    kRenderPathVertex = 0,
    kRenderPathVertexLightmaps = 1,
    kRenderPathForward = 2,
    kRenderPathPrePass = 3,
    kRenderPathCount = 4
};

class RuntimeShader
{
public:
    RuntimeShader() = default;
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    void PostLoad();
    int32_t GetTag(int32_t tagID, bool activeSubShaderOnly) const;
    int32_t GetSubShaderRenderQueue(int index) const;
    PropertySheet* MakePropertySheet() const;
    const std::string* FindDependency(const std::string& name) const;
    void ResolveFallback(ShaderLookupFunction lookup, const std::string& shaderName);
    void CheckDependenciesAndPrune(ShaderLookupFunction lookup, const std::string& shaderName);
    void UpdatePassStates(uint32_t stateHash, const PropertySheet* sheet);
    void ReleaseDeviceResources();

    // Takes ownership.
    void AddSubShader(SubShader* sub) { m_SubShaders.push_back(sub); }
    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int i) const { return *m_SubShaders[size_t(i)]; }
    int GetPathSubShader(int path) const { return m_PathSubShader[path]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[size_t(m_ActiveSubShader)]; }
    int32_t GetRenderQueue() const { return m_RenderQueue; }
    void SetMaximumLOD(int32_t lod) { m_MaximumLOD = lod; }
    int32_t GetMaximumLOD() const { return m_MaximumLOD; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector != 0; }
    ShaderArray<int32_t>& GetStatePropertyIDs() { return m_StatePropertyIDs; }
    // Takes ownership of one reference.
    void SetDefaultProperties(PropertySheet* sheet);
    PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    std::string& GetFallbackName() { return m_FallbackName; }
    std::string& GetCustomEditorName() { return m_CustomEditorName; }
    std::vector<std::pair<std::string, std::string>>& GetDependencies() { return m_Dependencies; }

private:
    ShaderArray<SubShader*> m_SubShaders;
    int m_PathSubShader[kRenderPathCount] = {-1, -1, -1, -1};
    int m_ActiveSubShader = 0;
    int32_t m_RenderQueue = 2000;
    int32_t m_MaximumLOD = -1;
    int m_IgnoreProjector = 0;
    ShaderArray<int32_t> m_StatePropertyIDs;
    PropertySheet* m_DefaultProperties = nullptr;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
};

// "Background", "Geometry", "AlphaTest", "Transparent" or "Overlay", any
// letter case, optionally followed by a signed offset.
bool ParseRenderQueue(const std::string& text, int32_t& outQueue);

// Pass application helpers.
uint32_t GetPassChannelMask(Pass& pass, const PropertySheet* sheet);
void ComputeFixedFunctionChannels(Pass& pass, const PropertySheet* sheet);
uint32_t ComputePassHash(const Pass& pass, ShaderKeywordSet materialKeywords, const PropertySheet* sheet, Shader* shader);
uint32_t ComputePropertyValuesHash(const int32_t* ids, size_t count, const PropertySheet* sheet);
bool IsTextureStageSupported(int stage, int32_t dimension, int32_t texGen);

struct DecodedCombiner
{
    int32_t operation = 0;
    int32_t sources[3] = {0, 0, 0};
    int32_t modifiers[3] = {0, 0, 0};
    int32_t scale = 0;
};
DecodedCombiner DecodeCombinerCode(UInt32 code, bool allowSelector2);

// Grab-pass textures kept for the camera being rendered; released after it.
void ReleaseGrabPassTextures();
void ResetGrabPassTextures();
}

// The camera a grab pass copies from: its pixel rectangle with the origin
// zeroed, the rectangle it renders into on the current target, its
// projection (column-major) and whether it renders in high dynamic range.
struct GrabPassCamera
{
    float pixelRect[4] = {0, 0, 0, 0};
    float renderRect[4] = {0, 0, 0, 0};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool hdr = false;
};

// What grab passes use of the layers above the shader runtime: temporary
// render textures and the current target (installed by the textures), and
// the camera being rendered (installed by the camera module). Without a
// camera a grab pass does nothing.
struct GrabPassHooks
{
    bool (*getCurrentCamera)(GrabPassCamera& camera) = nullptr;
    // The size of the active render texture; false while the back buffer is
    // the target.
    bool (*getActiveTargetSize)(int& width, int& height) = nullptr;
    ShaderTexture* (*getTempBuffer)(int width, int height, bool hdr) = nullptr;
    void (*releaseTempBuffer)(ShaderTexture* texture) = nullptr;
    // Copies a rectangle of the current target into the texture and makes
    // its vertical texel size read downwards where the device flips.
    void (*grabPixels)(ShaderTexture* texture, int x, int y, int width, int height) = nullptr;
    void (*setBilinear)(ShaderTexture* texture) = nullptr;
};
void SetGrabPassHooks(const GrabPassHooks& hooks);
const GrabPassHooks& GetGrabPassHooks();
// Binds a texture to a property of the global sheet with the identity
// texture matrix, tiling (1, 1) and offset (0, 0); returns its environment.
Prismcode::TexEnv* SetTextureAsGlobalProperty(ShaderTexture* texture, int32_t nameID);
