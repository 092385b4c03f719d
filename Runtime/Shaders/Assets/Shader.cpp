/*
 * Turns shader text into a runtime shader and answers queries about its subshaders and passes.
 * Parse is the centre: it drops the old runtime shader, runs the parser and falls back to one
 * shared error runtime shader, after which FindShadowPasses must run again. While parsing, the
 * parser calls back into FindShaderForParser, which may parse further shaders first, so nesting is
 * counted and the global CurrentShaderName is saved and restored. A shader owns its runtime shader
 * unless it is an error one; those belong to the globals here and are freed in
 * ReleaseErrorShaderRuntime.
 */
#include "Runtime/Shaders/Assets/Shader.h"
#include <algorithm>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using namespace Prismcode;

namespace
{
constexpr const char* kErrorShaderResource = "Internal-ErrorShader.shader";
constexpr const char* kClearShaderResource = "Internal-Clear.shader";

// The error runtime shader in force, and earlier ones that shaders may still
// point at (the error shader was destroyed and loaded again): all are freed
// only at shutdown, never through a shader.
RuntimeShader* g_ErrorRuntime = nullptr;
std::vector<RuntimeShader*> g_RetiredErrorRuntimes;
// The built-in shaders are remembered by instance ID, not by pointer, so a destroyed one simply
// fails the lookup and is loaded again. 0 means none.
int g_ErrorShaderID = 0;
int g_ClearShaderID = 0;
// Created on first use and null again once it has been applied or released.
Shader::FailedList* g_FailedList = nullptr;
// Parses in progress, outermost included.
int g_ParseNesting = 0;
// Either hook may be null, in which case its call is skipped.
ShaderMaterialHooks g_MaterialHooks;

// The ownership test: a runtime shader for which this is true must not be deleted through a
// shader. Null is not an error runtime.
bool IsErrorRuntime(const RuntimeShader* runtime)
{
    return runtime != nullptr &&
        (runtime == g_ErrorRuntime || std::find(g_RetiredErrorRuntimes.begin(), g_RetiredErrorRuntimes.end(), runtime) != g_RetiredErrorRuntimes.end());
}

Shader::FailedList& MutableFailedList()
{
    if (g_FailedList == nullptr)
        g_FailedList = TEVLO_NEW(Shader::FailedList, kMemShader)();
    return *g_FailedList;
}

void FreeFailedList()
{
    TEVLO_DELETE(g_FailedList, kMemShader);
    g_FailedList = nullptr;
}

// 0 stands for no device, so shaders can be parsed before one exists.
int32_t CurrentRenderer() { return IsGfxDevice() ? int32_t(GetGfxDevice().GetRenderer()) : 0; }

Shader* LoadBuiltinShader(const char* name)
{
    Object* resource = GetBuiltinResourceManager().GetResource(Shader::kClassID, name);
    return dynamic_cast<Shader*>(resource);
}

// Gives the parser a runtime shader that stays the property of the shader found. Outside baked
// mode, that shader is also added to the dependencies.
const RuntimeShader* FindRuntimeShaderForParser(const std::string& name, ShaderDependencyList& dependencies, bool baked)
{
    Shader* shader = Shader::FindShaderForParser(name, dependencies, baked);
    return shader != nullptr ? shader->GetRuntimeShader() : nullptr;
}

// Reads the global at each call, so a later SetErrorShader takes effect without installing the
// function again.
const RuntimeShader* ErrorRuntimeForPasses() { return g_ErrorRuntime; }

// Fixed-function stages as the devices read them.
void ReadStageWords(const TextureCombinerDesc* stages, int32_t index, UInt32& outColor, UInt32& outAlpha)
{
    outColor = stages[index].combColor;
    outAlpha = stages[index].combAlpha;
}

void ResolveStage(const TextureCombinerDesc* stages, int32_t index, const PropertySheet* props, TextureBinding& outBinding,
    float outColor[4])
{
    const TextureCombinerDesc& stage = stages[index];
    const PropertySheet* sheet = props != nullptr ? props : GetGlobalProperties();
    const TexEnv* env = sheet->FindTexEnv(stage.textureName, kTexDimAny);
    // When no texture is found the binding stays as the caller passed it, but the colour is still
    // resolved.
    if (env != nullptr)
        TextureBinding::Apply(*env, int(index), stage.matrixName, sheet, outBinding);
    ReadStateColor(stage.color, sheet, outColor);
}

bool IsStageSupported(const TextureCombinerDesc* stages, int32_t index, const PropertySheet* props)
{
    const PropertySheet* sheet = props != nullptr ? props : GetGlobalProperties();
    // Both stay -1 when there is no sheet at all, and the support query is then made with those
    // values.
    int32_t dimension = -1, texGen = -1;
    if (sheet != nullptr)
        sheet->GetTexEnvDimensionAndTexGen(stages[index].textureName, dimension, texGen);
    return IsTextureStageSupported(int(index), dimension, texGen);
}

// Looks only in the sheet given, without turning to the global properties; null gives -1.
int32_t StageTexGen(const TextureCombinerDesc* stages, int32_t index, const PropertySheet* props)
{
    int32_t dimension = -1, texGen = -1;
    if (props != nullptr)
        props->GetTexEnvDimensionAndTexGen(stages[index].textureName, dimension, texGen);
    return texGen;
}

// The entries are matched by position, so their order must follow the fields of the struct.
const TextureCombinerStageReader kStageReader = {&ReadStageWords, &ResolveStage, &IsStageSupported, &StageTexGen};

void InvalidateMaterialDisplayLists()
{
    if (g_MaterialHooks.invalidateAllDisplayLists != nullptr)
        g_MaterialHooks.invalidateAllDisplayLists();
}

void UpdateMaterialHashes()
{
    if (g_MaterialHooks.updateAllHashes != nullptr)
        g_MaterialHooks.updateAllHashes();
}

// A pass of the subshader's own, when the index is one.
Pass* PassAt(const SubShader& sub, int index)
{
    return index >= 0 && index < sub.GetPassCount() ? sub.GetPass(index) : nullptr;
}
} // namespace

void SetShaderMaterialHooks(const ShaderMaterialHooks& hooks) { g_MaterialHooks = hooks; }

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    // This repeats for each shader created until an error runtime is set, the error shader itself
    // included, so InitPrismcode has to bear repeated calls.
    if (g_ErrorRuntime == nullptr)
        InitPrismcode();
    m_RuntimeShader = g_ErrorRuntime;
    // Off the main thread the search is left out; AwakeFromLoad makes it after parsing.
    if (mode != kCreateObjectFromNonMainThread)
        FindShadowPasses();
}

Shader::~Shader()
{
    DropRuntimeShader();
    // Only the remembered ID is dropped. The error runtime stays in force for the other shaders
    // until GetDefault loads a new error shader.
    if (g_ErrorShaderID != 0 && g_ErrorShaderID == GetInstanceID())
        g_ErrorShaderID = 0;
    if (g_ClearShaderID != 0 && g_ClearShaderID == GetInstanceID())
        g_ClearShaderID = 0;
}

void Shader::DropRuntimeShader()
{
    // None first: nothing reached from the destruction may see a shader
    // that is half gone.
    RuntimeShader* old = m_RuntimeShader;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // An error runtime may be in use by many shaders, so deleting it here would leave them and the
    // global with a dangling pointer.
    if (old != nullptr && !IsErrorRuntime(old))
        TEVLO_DELETE(old, kMemShader);
}

bool Shader::ReleaseMainThreadResources()
{
    // The shared error runtime keeps its device resources, since other shaders may still draw with
    // it.
    if (m_RuntimeShader != nullptr && !IsErrorRuntime(m_RuntimeShader))
        m_RuntimeShader->ReleaseDeviceResources();
    return true;
}

void Shader::AwakeFromLoad(int awakeMode)
{
    TextAsset::AwakeFromLoad(awakeMode);
    // Parses even if another shader already caused a parse through ParseIfNeeded, now that loading
    // is complete.
    Parse(GetScript().data(), GetScript().size());
    FindShadowPasses();
}

void Shader::AwakeOnLoadingThread()
{
    TextAsset::AwakeOnLoadingThread();
    // Swaps the error runtime for none and marks the shader as unparsed. If another shader names
    // this one before it awakes, ParseIfNeeded then builds the real runtime shader instead of
    // lending out the error one. The shadow passes pointed into the error runtime, so they go too.
    if (m_RuntimeShader == g_ErrorRuntime)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCollectorPass = nullptr;
        m_NeedsParsing = true;
    }
}

void Shader::Parse(const char* text, size_t length)
{
    // m_ParseDepth counts parses of this shader, g_ParseNesting those of all shaders. Both are
    // lowered at the end, so an early return added in between would leave them too high for good.
    ++m_ParseDepth;
    ++g_ParseNesting;
    // Cleared before the parser runs: if a cycle leads back here, ParseIfNeeded returns at once
    // instead of recursing.
    m_NeedsParsing = false;
    DropRuntimeShader();

    ShaderDependencyList dependencies;
    dependencies.reserve(m_Dependencies.size());
    // References that do not resolve are left out, so the parser's list may be shorter than the
    // stored one.
    for (const PPtr<Shader>& reference : m_Dependencies)
        if (Shader* dependency = reference.Get())
            dependencies.push_back(dependency);

    ShaderErrors errors;
    ParserShader* parsed = nullptr;
    RuntimeShader* runtime = ParseShader(text, length, dependencies, m_ShaderIsBaked, parsed, errors, CurrentRenderer(), this);
    // Only the runtime shader is kept; the parser's tree ends here.
    DestroyParserShader(parsed);
    // A baked list is the stored one and stays as it is (unresolved entries
    // included); otherwise the parse rebuilt it.
    if (!m_ShaderIsBaked)
    {
        m_Dependencies.clear();
        for (Shader* dependency : dependencies)
            m_Dependencies.push_back(PPtr<Shader>(dependency));
    }

    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    // The parser leaves the name in this global. It is taken over even when the parse failed, so
    // the shader can still be matched by name.
    m_ShaderName = CurrentShaderName;
    if (runtime == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // This may still be null if no error shader has been set, which is why the accessors below
        // check for it.
        runtime = g_ErrorRuntime;
    }
    m_RuntimeShader = runtime;
    --g_ParseNesting;
    --m_ParseDepth;
}

void Shader::FindShadowPasses()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    if (m_RuntimeShader == nullptr)
        return;
    // Runs on each search, also on the error runtime that shaders share, so PostLoad must bear
    // repeated calls.
    m_RuntimeShader->PostLoad();
    static const int32_t lightModeTag = GetTagID("LIGHTMODE");
    for (int s = 0; s < m_RuntimeShader->GetSubShaderCount(); ++s)
    {
        const SubShader& sub = m_RuntimeShader->GetSubShader(s);
        // Takes the smaller count, so GetPass is not asked for an index beyond the passes that
        // exist.
        const int counted = std::min(sub.GetCountedPasses(), sub.GetPassCount());
        for (int p = 0; p < counted; ++p)
        {
            Pass* pass = sub.GetPass(p);
            const int32_t value = pass->GetTag(lightModeTag);
            // -1 means that the pass has no such tag.
            if (value == -1)
                continue;
            const std::string text = GetTagName(value);
            // The first match over all subshaders is kept, and case does not matter. If subshader
            // 0 has no caster and subshader 1 has one, the latter becomes the default for the
            // whole shader.
            if (m_ShadowCasterPass == nullptr && StrICmp(text, "SHADOWCASTER") == 0)
                m_ShadowCasterPass = pass;
            if (m_ShadowCollectorPass == nullptr && StrICmp(text, "SHADOWCOLLECTOR") == 0)
                m_ShadowCollectorPass = pass;
        }
    }
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsParsing)
        return;
    // The caller may be in the middle of its own parse, and this one overwrites the global name.
    const std::string saved = CurrentShaderName;
    Parse(GetScript().data(), GetScript().size());
    FindShadowPasses();
    CurrentShaderName = saved;
}

// Parses at once. False means that the text gave no usable runtime shader and the error one, if
// set, stands in.
bool Shader::SetScriptText(const std::string& text, bool)
{
    SetScript(text);
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Parse(GetScript().data(), GetScript().size());
    FindShadowPasses();
    return IsSupported();
}

template<class T>
void Shader::TransferFields(T& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if (transfer.IsWriting())
    {
        // Data written by the player is always baked: its lists are complete.
        bool baked = true;
        // Written from a local, so writing an unbaked shader does not turn the object in memory
        // into a baked one.
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

TEVLO_IMPLEMENT_TRANSFERS(Shader);

Shader* Shader::GetDefault()
{
    // The cast covers an ID that no longer resolves or that belongs to another kind of object;
    // either way the resource is loaded again.
    if (g_ErrorShaderID != 0)
        if (Shader* cached = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(g_ErrorShaderID)))
            return cached;
    g_ErrorShaderID = 0;
    Shader* shader = LoadBuiltinShader(kErrorShaderResource);
    if (shader != nullptr)
        SetErrorShader(shader);
    return shader;
}

void Shader::SetErrorShader(Shader* shader)
{
    if (shader == nullptr)
        return;
    // From here on this runtime shader counts as an error one: its shader no longer deletes it,
    // and IsSupported turns false for that shader.
    RuntimeShader* runtime = shader->m_RuntimeShader;
    // The previous one is retired, not deleted, because shaders may still point at it. The search
    // keeps it from being listed, and later freed, twice.
    if (g_ErrorRuntime != nullptr && g_ErrorRuntime != runtime &&
        std::find(g_RetiredErrorRuntimes.begin(), g_RetiredErrorRuntimes.end(), g_ErrorRuntime) == g_RetiredErrorRuntimes.end())
        g_RetiredErrorRuntimes.push_back(g_ErrorRuntime);
    g_ErrorRuntime = runtime;
    g_ErrorShaderID = shader->GetInstanceID();
}

Shader* Shader::GetClearShader()
{
    if (g_ClearShaderID != 0)
        if (Shader* cached = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(g_ClearShaderID)))
            return cached;
    Shader* shader = LoadBuiltinShader(kClearShaderResource);
    // A failed load leaves 0, so the next call tries again.
    g_ClearShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}

RuntimeShader* Shader::GetErrorRuntimeShader() { return g_ErrorRuntime; }

Shader* Shader::Find(const std::string& name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

bool Shader::IsSupported() const { return m_RuntimeShader != nullptr && !IsErrorRuntime(m_RuntimeShader); }

PropertySheet* Shader::GetDefaultProperties() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->GetDefaultProperties() : nullptr;
}

PropertySheet* Shader::MakePropertySheet() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->MakePropertySheet() : nullptr;
}

int Shader::GetSubShaderCount() const { return m_RuntimeShader != nullptr ? m_RuntimeShader->GetSubShaderCount() : 0; }

int Shader::GetPassCount(int subShaderIndex) const
{
    // The range check also covers a missing runtime shader: the count is then 0 and any index is
    // turned away before the pointer is used.
    if (subShaderIndex < 0 || subShaderIndex >= GetSubShaderCount())
        return 0;
    return m_RuntimeShader->GetSubShader(subShaderIndex).GetPassCount();
}

Pass* Shader::GetPass(int subShaderIndex, int passIndex) const
{
    if (subShaderIndex < 0 || subShaderIndex >= GetSubShaderCount())
        return nullptr;
    return PassAt(m_RuntimeShader->GetSubShader(subShaderIndex), passIndex);
}

// Null means that the indices name no pass, so callers check the result before drawing with it.
const ChannelBindings* Shader::ApplyPass(int subShaderIndex, int passIndex, uint32_t propertyHash, const PropertySheet* sheet)
{
    Pass* pass = GetPass(subShaderIndex, passIndex);
    return pass != nullptr ? pass->ApplyPass(propertyHash, sheet, this) : nullptr;
}

Pass* Shader::GetShadowCasterPass(int subShaderIndex) const
{
    if (subShaderIndex < 0 || subShaderIndex >= GetSubShaderCount())
        return nullptr;
    const SubShader& sub = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!sub.CastsShadows())
        return nullptr;
    const int index = sub.GetShadowCasterPassIndex();
    // A negative index means that the subshader names no caster of its own, and the default found
    // by FindShadowPasses serves instead.
    return index < 0 ? m_ShadowCasterPass : PassAt(sub, index);
}

Pass* Shader::GetShadowCollectorPass(int subShaderIndex) const
{
    if (subShaderIndex < 0 || subShaderIndex >= GetSubShaderCount())
        return nullptr;
    const SubShader& sub = m_RuntimeShader->GetSubShader(subShaderIndex);
    const int index = sub.GetShadowCollectorPassIndex();
    return index < 0 ? m_ShadowCollectorPass : PassAt(sub, index);
}

// 0 is also the answer without a runtime shader, so it does not prove that subshader 0 exists.
int Shader::GetActiveSubShaderIndex() const { return m_RuntimeShader != nullptr ? m_RuntimeShader->GetActiveSubShaderIndex() : 0; }

// Returns the first subshader whose tag has exactly this value, or -1, also when there is no
// runtime shader.
int Shader::GetSubShaderWithTagValue(int32_t tagID, int32_t valueID) const
{
    for (int i = 0; i < GetSubShaderCount(); ++i)
    {
        const ShaderTagMap& tags = m_RuntimeShader->GetSubShader(i).GetTags();
        const auto it = tags.find(tagID);
        if (it != tags.end() && it->second == valueID)
            return i;
    }
    return -1;
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (m_RuntimeShader == nullptr)
        return nullptr;
    const std::string* shaderName = m_RuntimeShader->FindDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    // The lookup may append to its list, so it gets a copy and m_Dependencies stays unchanged.
    ShaderDependencyList dependencies;
    for (const PPtr<Shader>& reference : m_Dependencies)
        if (Shader* dependency = reference.Get())
            dependencies.push_back(dependency);
    return FindShaderForParser(*shaderName, dependencies, m_ShaderIsBaked);
}

Shader* Shader::FindShaderForParser(const std::string& name, std::vector<Shader*>& dependencies, bool baked)
{
    // Bounds the recursion through chains of fallbacks; past the limit the name counts as not
    // found.
    if (g_ParseNesting >= kMaxParseNesting)
    {
        ConsolePrintf("Shader '%s': shader '%s' not looked up: shaders nest more than %d levels deep\n", CurrentShaderName.c_str(),
            name.c_str(), kMaxParseNesting);
        return nullptr;
    }
    const std::string saved = CurrentShaderName;
    Shader* found = nullptr;
    if (baked)
    {
        // Baked data is matched against the stored dependencies alone, without the ScriptMapper.
        // Asking for " Glossy" also accepts a dependency named "Specular".
        const char* currentName = ScriptMapper::LookUpOldName(name);
        for (Shader* candidate : dependencies)
        {
            if (candidate == nullptr)
                continue;
            // The name is known only after a parse, so the candidate has to be parsed before it is
            // compared.
            candidate->ParseIfNeeded();
            if (candidate->m_ShaderName == name || (currentName != nullptr && candidate->m_ShaderName == currentName))
            {
                found = candidate;
                break;
            }
        }
    }
    else
        found = Find(name);
    if (found != nullptr)
        found->ParseIfNeeded();
    CurrentShaderName = saved;
    // A shader whose parse is under way (a cycle of fallbacks or UsePass)
    // has no runtime shader to offer yet.
    if (found == nullptr || found->IsBeingParsed() || found->m_RuntimeShader == nullptr)
        return nullptr;
    // Each shader is listed once, however often the text names it. A baked list is left as it was
    // stored.
    if (!baked && std::find(dependencies.begin(), dependencies.end(), found) == dependencies.end())
        dependencies.push_back(found);
    return found;
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(kClassID, &ids, false);
    // All old runtime shaders go before the first new parse. A shader reached as a fallback in the
    // second walk is then parsed anew instead of lending out a stale runtime shader.
    for (int id : ids)
        if (Shader* shader = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(id)))
            if (!IsErrorRuntime(shader->m_RuntimeShader))
            {
                shader->DropRuntimeShader();
                shader->m_NeedsParsing = true;
            }
    InvalidateMaterialDisplayLists();
    for (int id : ids)
    {
        // The error shader keeps its runtime shader, since others may fall back to it during this
        // walk.
        if (id == g_ErrorShaderID)
            continue;
        // A shader parsed earlier in this walk (as another one's fallback)
        // is parsed again: its text and dependencies may name shaders that
        // were not ready then.
        if (Shader* shader = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(id)))
        {
            shader->Parse(shader->GetScript().data(), shader->GetScript().size());
            shader->FindShadowPasses();
        }
    }
    // Waits until all shaders are parsed, so the hashes are taken from the new runtime shaders.
    UpdateMaterialHashes();
}

// Only notes the ID; the runtime shader stays in use until ApplyFailedShaderFallbacks replaces it.
// A null shader is noted as 0 and skipped there.
void Shader::AddToFailedList(Shader* shader) { MutableFailedList().push_back(shader != nullptr ? shader->GetInstanceID() : 0); }

void Shader::ApplyFailedShaderFallbacks()
{
    if (g_FailedList == nullptr || g_FailedList->empty())
        return;
    for (int id : *g_FailedList)
    {
        Shader* shader = id != 0 ? dynamic_cast<Shader*>(Object::FindObjectByInstanceID(id)) : nullptr;
        // Skips shaders destroyed since they were noted, and those already on an error runtime,
        // such as one listed twice.
        if (shader == nullptr || IsErrorRuntime(shader->m_RuntimeShader))
            continue;
        shader->DropRuntimeShader();
        shader->m_RuntimeShader = g_ErrorRuntime;
    }
    FreeFailedList();
    InvalidateMaterialDisplayLists();
}

// Creates an empty list if there is none. The reference holds only until the list is applied or
// released.
const Shader::FailedList& Shader::GetFailedList() { return MutableFailedList(); }

void InitShaderRuntime()
{
    InitPrismcode();
    InstallShaderAssetSeams();
}

Object* LoadDefaultShader() { return Shader::GetDefault(); }
void ApplyFailedShaderFallbacksOfShaders() { Shader::ApplyFailedShaderFallbacks(); }
void ResetShaderGrabPassTextures() { Prismcode::ResetGrabPassTextures(); }

// Registers the callbacks through which the parser, the passes and the device reload reach the
// shader assets. It has to run before the first parse that names another shader.
void InstallShaderAssetSeams()
{
    SetFindShaderForParserFunction(&FindRuntimeShaderForParser);
    SetErrorShaderFunction(&ErrorRuntimeForPasses);
    SetAddToFailedListFunction(&Shader::AddToFailedList);
    SetTextureCombinerStageReader(&kStageReader);
    SetGfxReloadFunction(kGfxReloadShaders, &Shader::ReloadAllShaders);
}

void ReleaseErrorShaderRuntime()
{
    // Shaders still alive let go of the error runtime shaders first, so that
    // none is left pointing at freed memory.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Shader::kClassID, &ids, false);
    for (int id : ids)
        if (Shader* shader = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(id)))
            if (IsErrorRuntime(shader->m_RuntimeShader))
            {
                // Live shaders are left without a runtime shader: they then report no subshaders
                // and are not supported.
                shader->m_RuntimeShader = nullptr;
                shader->m_ShadowCasterPass = nullptr;
                shader->m_ShadowCollectorPass = nullptr;
            }
    TEVLO_DELETE(g_ErrorRuntime, kMemShader);
    g_ErrorRuntime = nullptr;
    for (RuntimeShader* retired : g_RetiredErrorRuntimes)
        TEVLO_DELETE(retired, kMemShader);
    g_RetiredErrorRuntimes.clear();
    g_ErrorShaderID = 0;
    g_ClearShaderID = 0;
    FreeFailedList();
}

void CleanupShaderAssets()
{
    // Frees the error runtime shaders while the globals that CleanupPrismcode takes down still
    // exist.
    ReleaseErrorShaderRuntime();
    CleanupPrismcode();
    // The parser's name goes with the runtime's globals, but the parser builds
    // on the runtime, so the runtime's cleanup cannot reach it: emptied here.
    CurrentShaderName.clear();
}
