/*
 * Decides which parts of a loaded shader can run on the current device and which subshader serves
 * each rendering path. Passes are reference counted and shared between subshaders, while a
 * RuntimeShader owns its subshaders outright. Loading appends clones of the fallback's subshaders,
 * then tests support and deletes what cannot run, then computes flags and picks subshaders. That
 * order matters, because PostLoad stores indices into the subshader list and ComputeFlags stores
 * indices into the pass lists, and both go stale when entries are erased. Tags are integer IDs
 * mapped to integer IDs, with -1 standing for an absent tag throughout.
 */
#include "Runtime/Shaders/RuntimeShader.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ParserObjects.h"

namespace Prismcode
{
namespace
{
RenderTexturesEnabledFunction g_RenderTexturesEnabled = nullptr;

// Only the letters a to z change, so the result does not depend on the locale and other bytes pass
// through untouched.
std::string UpperAZ(const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

bool EqualsNoCase(const std::string& a, const char* b) { return UpperAZ(a) == UpperAZ(b); }

void PrintUnsupported(const std::string& text)
{
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("%s", text.c_str());
}

int32_t TagOf(const ShaderTagMap& tags, int32_t tagID)
{
    auto it = tags.find(tagID);
    return it != tags.end() ? it->second : -1;
}

// The two IDs are looked up once, on the first call. The test against -1 keeps an untagged pass
// from counting as a shadow pass.
bool IsShadowPassTag(int32_t value)
{
    static const int32_t caster = GetTagID("SHADOWCASTER");
    static const int32_t collector = GetTagID("SHADOWCOLLECTOR");
    return value != -1 && (value == caster || value == collector);
}
}

void SetRenderTexturesEnabledFunction(RenderTexturesEnabledFunction function) { g_RenderTexturesEnabled = function; }

const char* GetLightModeName(int mode)
{
    // The order must match the LightMode enum, since the mode is the index. A mode added to the
    // enum without a name here would leave a null pointer, which callers turn into a std::string.
    static const char* const kNames[kLightModeCount] = {"ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE",
        "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};
    return mode >= 0 && mode < kLightModeCount ? kNames[mode] : "";
}

// Matches a queue name at the start of the text, then an optional number. "Transparent+100" gives
// 3000 + 100 = 3100 and "geometry-10" gives 1990. On failure outQueue is left untouched, which
// ComputeFlags relies on to keep its -1.
bool ParseRenderQueue(const std::string& text, int32_t& outQueue)
{
    static const struct
    {
        const char* name;
        int32_t queue;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    const std::string upper = UpperAZ(text);
    for (const auto& q : kQueues)
    {
        const size_t len = std::strlen(q.name);
        if (upper.compare(0, len, q.name) != 0)
            continue;
        if (upper.size() == len)
        {
            outQueue = q.queue;
            return true;
        }
        // The sign is part of what strtoll reads, so "+100" and "-10" need no separate handling.
        // Text after the digits is ignored.
        const char* rest = upper.c_str() + len;
        char* end = nullptr;
        errno = 0;
        const long long offset = std::strtoll(rest, &end, 10);
        // No digits were read, as with "GeometryX", so this name does not match and the text ends
        // up rejected.
        if (end == rest)
            continue;
        // The offset is clamped before it is added so the sum stays an int.
        const long long limit = (long long)INT32_MAX - q.queue;
        // Both limits are worked out in 64 bits, where INT32_MIN - 1000 still fits. An offset too
        // large even for strtoll comes back saturated and is clamped here like the others.
        const long long low = (long long)INT32_MIN - q.queue;
        const long long clamped = offset > limit ? limit : (offset < low ? low : offset);
        outQueue = int32_t(q.queue + clamped);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Pass

Pass::Pass(PassKind kind) : m_Kind(kind) {}

// The combiners can only be deleted through a device, so the call is skipped once the device is
// gone.
Pass::~Pass()
{
    m_State.ReleasePrograms();
    if (m_Combiners != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
}

// The count starts at 1 for the creator, and each subshader holding the pass adds its own. The
// last release deletes the object, so the caller must not touch the pass afterwards. The count is
// a plain int, without atomic updates.
void Pass::Release()
{
    if (--m_RefCount == 0)
        TEVLO_DELETE(this, kMemShader);
}

void Pass::ReleaseDeviceResources()
{
    m_State.ReleasePrograms();
    if (m_Combiners != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    // Clearing the handle keeps the destructor from deleting it a second time and lets
    // CreateCombiners build new combiners later.
    m_Combiners = nullptr;
}

int32_t Pass::GetTag(int32_t tagID) const { return TagOf(m_Tags, tagID); }

// Works out the light mode from the LIGHTMODE tag and stores it in the upper 16 bits of m_Flags,
// where GetLightMode reads it back. Bit 0 marks soft vegetation. A FORWARDBASE pass with that
// option gets 1 | (4 << 16) = 0x00040001.
int Pass::ComputeLightMode()
{
    static const int32_t lightModeTag = GetTagID("LIGHTMODE");
    static const int32_t requireOptionsTag = GetTagID("REQUIREOPTIONS");
    int mode;
    const int32_t value = GetTag(lightModeTag);
    // An untagged pass is judged by its state: with lighting on it counts as Vertex, otherwise as
    // Always.
    if (value == -1)
        mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
    else
    {
        const std::string text = GetTagName(value);
        mode = -1;
        for (int i = 0; i < kLightModeCount && mode == -1; ++i)
            if (EqualsNoCase(text, GetLightModeName(i)))
                mode = i;
        // An unknown name is reported but does not fail the load; the pass carries on as Always.
        if (mode == -1)
        {
            ErrorString("Invalid lightMode: " + text);
            mode = kLightModeAlways;
        }
    }
    uint32_t softVegetation = 0;
    const int32_t options = GetTag(requireOptionsTag);
    // This is a substring search, so the option is found even when the tag's text lists others
    // beside it.
    if (options != -1 && UpperAZ(GetTagName(options)).find("SOFTVEGETATION") != std::string::npos)
        softVegetation = 1;
    m_Flags = softVegetation | (uint32_t(mode) << 16);
    return mode;
}

// Builds the combiners once and keeps them, so a later call with another sheet returns true
// without rebuilding. Without a device it returns false, and IsSupported then reports the pass as
// unsupported.
bool Pass::CreateCombiners(const PropertySheet* sheet)
{
    if (m_Combiners != nullptr)
        return true;
    if (!IsGfxDevice())
        return false;
    const bool colorOrLighting = m_State.lighting || HasVertexProgram() || m_Channels.GetSource(kVertexCompColor) != -1 ||
        m_State.colorMaterial != 0;
    m_Combiners = GetGfxDevice().CreateTextureCombiners(int32_t(m_Stages.size()), m_Stages.data(), sheet, colorOrLighting,
        m_State.separateSpecular != 0);
    return m_Combiners != nullptr;
}

// Besides answering, this creates the combiners of a normal pass on the first successful check.
// The tests run from cheap capability checks to device work, and the first that fails prints its
// reason.
bool Pass::IsSupported(const PropertySheet* sheet, const std::string& shaderName)
{
    // A pass of this kind is never drawn itself, so it is rejected without a message.
    if (m_Kind == kPassUsePass)
        return false;
    if (m_Kind == kPassGrab)
    {
        // With no function installed, render textures count as disabled and grab passes are
        // unsupported.
        const bool renderTextures = g_RenderTexturesEnabled != nullptr && g_RenderTexturesEnabled();
        return renderTextures && gGraphicsCaps.npotRenderTextureSupport >= 1 && gGraphicsCaps.hasGrabPass;
    }
    // Either both programs are present or the device must have fixed function; a pass with only a
    // vertex program still needs it.
    if (!(HasVertexProgram() && HasFragmentProgram()) && !gGraphicsCaps.hasFixedFunction)
    {
        PrintUnsupported("Unsupported: '" + shaderName + "' - Pass '" + m_Name + "' has no shader programs (Fixed-Function not supported)\n");
        return false;
    }
    if (!m_State.IsBlendStateSupported())
    {
        PrintUnsupported("Unsupported: '" + shaderName + "' - Pass '" + m_Name + "' shader state not supported\n");
        return false;
    }
    if (m_Combiners == nullptr && !CreateCombiners(sheet))
    {
        PrintUnsupported("Unsupported: '" + shaderName + "' - Invalid texture combiner\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// SubShader

SubShader::~SubShader()
{
    // Gives back this subshader's reference only; a pass also held by a clone lives on.
    for (Pass* pass : m_Passes)
        pass->Release();
}

// The clone shares the source's passes and takes a reference on each instead of copying them.
// Flags and render queue are not carried over and keep their defaults until ComputeFlags runs on
// the clone.
SubShader* SubShader::Clone(const SubShader& source)
{
    SubShader* sub = TEVLO_NEW(SubShader, kMemShader)();
    for (Pass* pass : source.m_Passes)
    {
        pass->AddRef();
        sub->m_Passes.push_back(pass);
    }
    sub->m_CountedPasses = int(sub->m_Passes.size());
    sub->m_Tags = source.m_Tags;
    sub->m_UsedChannels = source.m_UsedChannels;
    sub->m_LOD = source.m_LOD;
    sub->m_CastsShadows = source.m_CastsShadows;
    sub->m_ShadowCasterPass = source.m_ShadowCasterPass;
    sub->m_ShadowCollectorPass = source.m_ShadowCollectorPass;
    return sub;
}

void SubShader::AddPass(Pass* pass)
{
    pass->AddRef();
    m_Passes.push_back(pass);
    ++m_CountedPasses;
}

// Adds every pass with the name, in list order, so duplicates all end up in the target. Each gets
// a reference that the target's destructor releases.
void SubShader::CollectPassesNamed(const ShaderArray<Pass*>& passes, const std::string& name, SubShader& target)
{
    for (Pass* pass : passes)
        if (pass->GetName() == name)
        {
            pass->AddRef();
            target.m_Passes.push_back(pass);
        }
}

void SubShader::ComputeUsedChannels(const PropertySheet* sheet)
{
    m_UsedChannels = 0;
    for (Pass* pass : m_Passes)
        m_UsedChannels |= GetPassChannelMask(*pass, sheet);
}

int32_t SubShader::GetTag(int32_t tagID) const { return TagOf(m_Tags, tagID); }

// Returns the index of the first match among the counted passes, or -1. Only the tag is compared,
// so an untagged pass is not found even if ComputeLightMode gave it that mode.
int SubShader::FindPassWithLightMode(int mode) const
{
    static const int32_t lightModeTag = GetTagID("LIGHTMODE");
    const int count = std::min(m_CountedPasses, int(m_Passes.size()));
    for (int i = 0; i < count; ++i)
    {
        const int32_t value = m_Passes[size_t(i)]->GetTag(lightModeTag);
        if (value != -1 && EqualsNoCase(GetTagName(value), GetLightModeName(mode)))
            return i;
    }
    return -1;
}

// Sums up the passes for PostLoad. Each bit of m_Flags is 1 << RenderingPath: 1 for vertex, 2 for
// vertex lightmaps, 4 for forward and 8 for prepass. It also refreshes the light mode of each pass
// through ComputeLightMode.
void SubShader::ComputeFlags()
{
    static const int32_t shadowSupportTag = GetTagID("SHADOWSUPPORT");
    static const int32_t noShadowTag = GetTagID("ForceNoShadowCasting");
    static const int32_t queueTag = GetTagID("QUEUE");
    static const int32_t trueValue = GetTagID("true");
    m_Flags = 0;
    m_ForwardAddShadows = 0;
    bool sawAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->ComputeLightMode())
        {
        case kLightModeVertex: m_Flags |= 1; break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM: m_Flags |= 2; break;
        case kLightModeForwardBase: m_Flags |= 4; break;
        case kLightModePrePassBase:
        case kLightModePrePassFinal: m_Flags |= 8; break;
        case kLightModeForwardAdd:
            // An additive pass sets no path bit, so it cannot by itself make the subshader
            // eligible for forward rendering.
            m_HasForwardAdd = 1;
            if (pass->GetState().HasShadowVariants() || pass->GetTag(shadowSupportTag) != -1)
                m_ForwardAddShadows = 1;
            break;
        case kLightModeAlways: sawAlways = true; break;
        default: break;
        }
    }
    // Always passes matter only when no other pass claimed a path. The value 5 is 1 | 4, which
    // offers the subshader to the vertex and forward paths.
    if (m_Flags == 0 && sawAlways)
        m_Flags = 5;
    m_ShadowCasterPass = FindPassWithLightMode(kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassWithLightMode(kLightModeShadowCollector);
    if (GetTag(noShadowTag) == trueValue)
        m_CastsShadows = 0;
    m_RenderQueue = -1;
    const int32_t queue = GetTag(queueTag);
    // When parsing fails the queue stays -1, and GetSubShaderRenderQueue then answers with the
    // shader's own queue.
    if (queue != -1 && !ParseRenderQueue(GetTagName(queue), m_RenderQueue))
        ErrorString("Undefined Queue: '" + GetTagName(queue) + "'");
}

// Tests each pass and drops or keeps the failing ones by kind; false tells the caller to delete
// the whole subshader. For example, without fixed function, an unsupported FORWARDBASE pass beside
// a working SHADOWCASTER is removed, and the subshader survives with shadow passes only.
bool SubShader::CheckSupport(const PropertySheet* sheet, const std::string& shaderName)
{
    static const int32_t lightModeTag = GetTagID("LIGHTMODE");
    static const int32_t vertexLMRGBM = GetTagID("VertexLMRGBM");
    if (m_Passes.empty())
        return true;
    bool removed = false;
    // The index advances only when the pass stays, since erasing moves the next pass into the same
    // slot.
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet, shaderName))
        {
            ++i;
            continue;
        }
        const int32_t lightMode = pass->GetTag(lightModeTag);
        if (IsShadowPassTag(lightMode))
        {
            // The unsupported shadow pass stays in the list while the count
            // of searched passes drops, so the last pass leaves the searches.
            // Stored shaders rely on this.
            --m_CountedPasses;
            ++i;
        }
        else if (!gGraphicsCaps.hasFixedFunction)
        {
            // The message reads the pass's name, so it must come before Release, which may delete
            // the pass.
            PrintUnsupported("Unsupported: '" + shaderName + "' - Pass '" + pass->GetName() + "' removed.\n");
            pass->Release();
            m_Passes.erase(m_Passes.begin() + ptrdiff_t(i));
            --m_CountedPasses;
            // Only this branch sets the flag. Dropping a VertexLMRGBM pass below leaves it unset,
            // so the subshader still counts as fully supported.
            removed = true;
        }
        else if (lightMode != -1 && lightMode == vertexLMRGBM)
        {
            pass->Release();
            m_Passes.erase(m_Passes.begin() + ptrdiff_t(i));
            --m_CountedPasses;
        }
        else
            return false;
    }
    if (!removed)
        return true;
    if (m_Passes.empty())
    {
        PrintUnsupported("Unsupported: '" + shaderName + "' - All passes removed\n");
        return false;
    }
    // Once a pass has been removed, the rest is acceptable only if it consists of shadow passes.
    // An untagged survivor counts as an ordinary pass and fails the subshader.
    for (Pass* pass : m_Passes)
        if (!IsShadowPassTag(pass->GetTag(lightModeTag)))
        {
            PrintUnsupported("Unsupported: '" + shaderName + "' - Has unsupported passes\n");
            return false;
        }
    m_ShadowPassesOnly = 1;
    return true;
}

void SubShader::ReleaseDeviceResources()
{
    for (Pass* pass : m_Passes)
        pass->ReleaseDeviceResources();
}

// ---------------------------------------------------------------------------
// RuntimeShader

RuntimeShader::~RuntimeShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release(kMemShader);
    for (SubShader* sub : m_SubShaders)
        TEVLO_DELETE(sub, kMemShader);
}

void RuntimeShader::SetDefaultProperties(PropertySheet* sheet)
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release(kMemShader);
    m_DefaultProperties = sheet;
}

// Computes the flags, then picks for each path the first subshader within the LOD limit that has
// the path's bit. The active subshader is the first within the limit, whatever its flags.
void RuntimeShader::PostLoad()
{
    static const int32_t queueTag = GetTagID("QUEUE");
    static const int32_t ignoreProjectorTag = GetTagID("IGNOREPROJECTOR");
    static const int32_t trueValue = GetTagID("true");
    for (SubShader* sub : m_SubShaders)
        sub->ComputeFlags();
    m_ActiveSubShader = -1;
    // A shader limit of -1 means none was set, so the global limit applies.
    const int32_t maxLOD = m_MaximumLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumLOD;
    for (int p = 0; p < kRenderPathCount; ++p)
    {
        m_PathSubShader[p] = -1;
        for (int i = 0; i < int(m_SubShaders.size()); ++i)
        {
            const SubShader& sub = *m_SubShaders[size_t(i)];
            if (sub.GetLOD() > maxLOD)
                continue;
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = i;
            if ((sub.GetFlags() & (1u << p)) != 0)
            {
                m_PathSubShader[p] = i;
                break;
            }
        }
        // The vertex lightmaps path is exempt from the check below, which drops a path if an
        // earlier path found a subshader higher in the list. With vertex at index 0 and forward at
        // index 1, forward becomes -1.
        if (p == kRenderPathVertexLightmaps || m_PathSubShader[p] == -1)
            continue;
        for (int q = 0; q < p; ++q)
            if (m_PathSubShader[q] != -1 && m_PathSubShader[q] < m_PathSubShader[p])
            {
                m_PathSubShader[p] = -1;
                break;
            }
    }
    // If every subshader exceeds the limit, the first is used anyway. With an empty list index 0
    // is not valid, hence the return before GetActiveSubShader.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    m_RenderQueue = 2000;
    m_IgnoreProjector = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    const int32_t queue = active.GetTag(queueTag);
    if (queue != -1)
    {
        int32_t parsed = 2000;
        if (ParseRenderQueue(GetTagName(queue), parsed))
            m_RenderQueue = parsed;
        else
            ErrorString("Undefined Queue: '" + GetTagName(queue) + "'");
    }
    m_IgnoreProjector = active.GetTag(ignoreProjectorTag) == trueValue ? 1 : 0;
}

// Without activeOnly the subshaders are searched in order and the first one that has the tag
// decides.
int32_t RuntimeShader::GetTag(int32_t tagID, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(tagID);
    for (SubShader* sub : m_SubShaders)
        if (int32_t v = sub->GetTag(tagID); v != -1)
            return v;
    return -1;
}

int32_t RuntimeShader::GetSubShaderRenderQueue(int index) const
{
    if (index < 0 || index >= int(m_SubShaders.size()))
        return m_RenderQueue;
    const int32_t q = m_SubShaders[size_t(index)]->GetRenderQueue();
    return q == -1 ? m_RenderQueue : q;
}

// Allocates a new sheet on each call and never returns the shader's own default sheet.
PropertySheet* RuntimeShader::MakePropertySheet() const
{
    if (m_DefaultProperties == nullptr)
        return TEVLO_NEW(PropertySheet, kMemShader)();
    return TEVLO_NEW(PropertySheet, kMemShader)(*m_DefaultProperties);
}

// The pointer refers into m_Dependencies and holds only until that list changes.
const std::string* RuntimeShader::FindDependency(const std::string& name) const
{
    for (const auto& dep : m_Dependencies)
        if (dep.first == name)
            return &dep.second;
    return nullptr;
}

void RuntimeShader::ResolveFallback(ShaderLookupFunction lookup, const std::string& shaderName)
{
    if (m_FallbackName.empty())
        return;
    const RuntimeShader* fallback = lookup != nullptr ? lookup(m_FallbackName) : nullptr;
    // A shader naming itself is skipped silently. Going on would append to m_SubShaders while the
    // loop below iterates over it.
    if (fallback == nullptr || fallback == this)
    {
        if (fallback == nullptr)
            ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", shaderName.c_str(), m_FallbackName.c_str());
        return;
    }
    // Clones go to the end, so PostLoad prefers the shader's own subshaders. Being separate
    // objects, they can be pruned here without touching the fallback's list.
    for (SubShader* sub : fallback->m_SubShaders)
        m_SubShaders.push_back(SubShader::Clone(*sub));
}

// A missing dependency is only reported, while an unsupported subshader is deleted. Channels and
// state properties are gathered last, so only survivors contribute.
void RuntimeShader::CheckDependenciesAndPrune(ShaderLookupFunction lookup, const std::string& shaderName)
{
    for (const auto& dep : m_Dependencies)
        if (lookup == nullptr || lookup(dep.second) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName.c_str(), dep.first.c_str(), dep.second.c_str());
    // Going backwards, an erase shifts only entries that were already checked.
    for (int i = int(m_SubShaders.size()) - 1; i >= 0; --i)
        if (!m_SubShaders[size_t(i)]->CheckSupport(m_DefaultProperties, shaderName))
        {
            TEVLO_DELETE(m_SubShaders[size_t(i)], kMemShader);
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    static PropertySheet emptyDefaults;
    const PropertySheet& defaults = m_DefaultProperties != nullptr ? *m_DefaultProperties : emptyDefaults;
    for (SubShader* sub : m_SubShaders)
    {
        sub->ComputeUsedChannels(m_DefaultProperties);
        // Limits the loop to the counted passes, so the count lowered by CheckSupport also
        // shortens this collection.
        const int counted = std::min(sub->GetCountedPasses(), sub->GetPassCount());
        for (int i = 0; i < counted; ++i)
            sub->GetPass(i)->GetState().CollectStatePropertyRefs(defaults, m_StatePropertyIDs);
    }
}

// Covers the full pass list, not just the counted passes, so each pass is given the chance to
// prepare its state for this key.
void RuntimeShader::UpdatePassStates(uint32_t stateHash, const PropertySheet* sheet)
{
    for (SubShader* sub : m_SubShaders)
        for (int i = 0; i < sub->GetPassCount(); ++i)
            sub->GetPass(i)->GetState().GetStateForProperties(stateHash, sheet);
}

void RuntimeShader::ReleaseDeviceResources()
{
    for (SubShader* sub : m_SubShaders)
        sub->ReleaseDeviceResources();
}
}
