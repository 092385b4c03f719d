/*
 * Keeps a material's values in two stores: the saved properties, which are serialized, and a
 * run-time sheet made from the shader's defaults with the saved values laid over them. Setters for
 * floats, colours and textures update an existing saved entry, then the sheet, then mark the pass
 * cache stale and refresh the hashes that depend on the property. Applying a pass lends the
 * material's keywords to the process-wide set, builds the sheet if there is none, and hands the
 * sheet and its property hash to the shader or pass. The sheet, hashes and keyword set are derived
 * data, so code that changes their sources must bring them up to date.
 */
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include <algorithm>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ParserObjects.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

using namespace Prismcode;

namespace
{
// Materials of this class are copied by the registered clone function in GetInstantiatedMaterial.
constexpr int kProceduralMaterialClassID = 185;
const char* kInstantiateInEditModeError =
    "Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. You most "
    "likely want to use renderer.sharedMaterial instead.";

// Stays null until a function is registered; GetInstantiatedMaterial then makes a plain material
// instead.
ProceduralMaterialCloneFunction g_ProceduralClone = nullptr;
// The shared defaults are remembered by instance ID, not by pointer, so one that has been
// destroyed is simply not found and is made again on the next request.
int g_DefaultMaterialID = 0;
int g_DefaultDiffuseMaterialID = 0;

// The process-wide keywords carry a material's own for one pass
// application; whatever way the application ends, they are put back.
class MaterialKeywordScope
{
public:
    // The old set is saved before the union. With A enabled globally and B on the material, the
    // pass sees A and B, and afterwards A alone is left.
    explicit MaterialKeywordScope(ShaderKeywordSet material) : m_Saved(g_CurrentShaderKeywords)
    {
        g_CurrentShaderKeywords.Union(material);
    }
    // The whole set is replaced, so a keyword switched globally while the scope lives does not
    // survive it.
    ~MaterialKeywordScope() { g_CurrentShaderKeywords = m_Saved; }
    // A copy would put the saved set back a second time, possibly after others had changed it.
    MaterialKeywordScope(const MaterialKeywordScope&) = delete;
    MaterialKeywordScope& operator=(const MaterialKeywordScope&) = delete;

private:
    ShaderKeywordSet m_Saved;
};

// Answers null both for no shader and for a shader without a run-time form, so callers need a
// single test.
RuntimeShader* RuntimeOf(const Shader* shader) { return shader != nullptr ? shader->GetRuntimeShader() : nullptr; }

// Leaves the entry empty, so releasing it twice does not drop the display list's reference twice.
void ReleaseEntry(Material::PassCacheEntry& entry)
{
    if (entry.displayList != nullptr)
        entry.displayList->Release();
    entry.displayList = nullptr;
    entry.keyHash = 0;
}

template<class F>
void ForEachMaterial(F action)
{
    // IDs are gathered first and looked up one by one, so a material destroyed by an earlier
    // action is skipped rather than reached through a dead pointer.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
    for (int id : ids)
        if (Material* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
            action(*material);
}

void InvalidateAllMaterialDisplayLists()
{
    ForEachMaterial([](Material& m) { m.InvalidateDisplayLists(); });
}
void UpdateAllMaterialHashes()
{
    ForEachMaterial([](Material& m) { m.UpdateHashes(); });
}

// Guards the four-element arrays behind the component setters: -1 and 4 are refused with a logged
// error, and the callers then change nothing.
bool IsValidComponent(int component)
{
    if (component >= 0 && component < 4)
        return true;
    ErrorString("Material property component index must be between 0 and 3.");
    return false;
}
}

void SetProceduralMaterialCloneFunction(ProceduralMaterialCloneFunction function) { g_ProceduralClone = function; }

Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    // Releasing the sheet only marks the pass cache stale; the display lists it holds are released
    // by the call after it.
    ReleasePropertySheet();
    InvalidateDisplayLists();
}

// --- creation -------------------------------------------------------------

Material* Material::Produce(int awakeMode, MemoryLabel label)
{
    Material* material = static_cast<Material*>(ProduceObjectOfClass<Material>(label, kCreateObjectDefault));
    // The instance ID is given before Reset and AwakeFromLoad run. With no shader set yet, both
    // build the sheet from the default shader.
    Object::AssignRunTimeInstanceID(material);
    material->Reset();
    material->AwakeFromLoad(awakeMode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = Produce();
    material->SetHideFlags(hideFlags);
    // A null shader is allowed: the name is left alone and GetShader falls back to the default.
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    // Produce built a sheet for the default shader, so it has to be rebuilt once m_Shader is set.
    material->BuildProperties();
    return material;
}

// Works from the saved properties, not the source's sheet. A value that lives in the sheet alone,
// such as a matrix, does not come along.
Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = Produce();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.Merge(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

// Made once and then shared. It has no shader reference of its own and draws with whatever
// GetShader falls back to.
Material* Material::GetDefaultMaterial()
{
    if (Material* existing = InstanceIDToObjectOfClass<Material>(g_DefaultMaterialID))
        return existing;
    Material* material = Produce();
    material->SetHideFlags(kDefaultMaterialHideFlags);
    g_DefaultMaterialID = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    if (Material* existing = InstanceIDToObjectOfClass<Material>(g_DefaultDiffuseMaterialID))
        return existing;
    ScriptMapper* mapper = GetScriptMapperPtr();
    // A missing mapper and an unknown name end alike, with the default shader.
    Shader* shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateMaterial(shader, kDefaultMaterialHideFlags);
    g_DefaultDiffuseMaterialID = material->GetInstanceID();
    return material;
}

// Gives a renderer its own copy of a material. A null material stands for the default diffuse one.
Material* Material::GetInstantiatedMaterial(Material* material, int rendererInstanceID, bool suppressWarning)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    // Already this renderer's copy, so asking again does not pile up instances. If renderer 12 got
    // a copy earlier and passes it back in, the same object is returned.
    if (material->m_InstanceOwnerID == rendererInstanceID)
        return material;
    // The error is only a report; the copy is still made.
    if (!suppressWarning && !IsPlayMode())
        ErrorStringObject(kInstantiateInEditModeError, rendererInstanceID);

    Material* copy = nullptr;
    if (material->GetClassID() == kProceduralMaterialClassID && g_ProceduralClone != nullptr)
        copy = g_ProceduralClone(*material);
    // Also reached when the clone function answers null.
    if (copy == nullptr)
        copy = Produce(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // "Wood" becomes "Wood (Instance)"; a copy of that for another renderer gets the suffix twice.
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_InstanceOwnerID = rendererInstanceID;
    // Produce, or the clone function, may have left a sheet here; it is released before the
    // pointer is overwritten, and the call also marks the pass cache stale.
    copy->ReleasePropertySheet();
    if (material->m_RuntimeSheet != nullptr)
    {
        // Copying the sheet itself keeps values that have no saved entry. The new sheet must then
        // name the copy as its owner. If the source has no sheet, the copy builds one when it is
        // first needed.
        copy->m_RuntimeSheet = TEVLO_NEW(PropertySheet, kMemShader)(*material->m_RuntimeSheet);
        copy->m_RuntimeSheet->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_KeywordSet = material->m_KeywordSet;
    // Shader, keywords and sheet values match the source, so its hashes hold for the copy and need
    // no new computation.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_PropertyHash = material->m_PropertyHash;
    return copy;
}

// Takes over values only; this material keeps its shader, keywords and render queue.
void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties = other.m_SavedProperties;
    // The source's sheet is built if absent, which is why the parameter is not const.
    if (other.m_RuntimeSheet == nullptr)
        other.BuildProperties();
    ReleasePropertySheet();
    if (other.m_RuntimeSheet != nullptr)
    {
        m_RuntimeSheet = TEVLO_NEW(PropertySheet, kMemShader)(*other.m_RuntimeSheet);
        m_RuntimeSheet->SetOwner(this);
    }
    m_PassCacheStale = true;
    // Computed anew rather than copied, since this material's shader and keywords may differ from
    // the other's.
    UpdateHashes();
}

// --- object life ----------------------------------------------------------

void Material::Reset()
{
    NamedObject::Reset();
    // A negative value means no custom queue, so GetActualRenderQueue asks the shader.
    m_CustomRenderQueue = -1;
    ReleasePropertySheet();
    m_SavedProperties.Clear();
    // GetShader already falls back to the default shader, so this is false only when that is
    // absent too.
    if (GetShader() != nullptr)
    {
        UpdateKeywordSet();
        BuildProperties();
    }
}

void Material::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // Only the keyword names are serialized, so the set is rebuilt from them. This comes before
    // BuildProperties, whose shadow pass hashes include the set.
    UpdateKeywordSet();
    ReleasePropertySheet();
    BuildProperties();
}

int Material::GetMemoryUsage() const
{
    return NamedObject::GetMemoryUsage() + (m_RuntimeSheet != nullptr ? int(m_RuntimeSheet->GetMemorySize()) : 0);
}

// --- shader ---------------------------------------------------------------

Shader* Material::GetShaderReference() const { return m_Shader.Get(); }

// Drawing uses this fallback, while the hash code and GetTag use GetShaderReference and so see a
// missing shader as missing.
Shader* Material::GetShader() const
{
    Shader* shader = GetShaderReference();
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    m_Shader = PPtr<Shader>(shader);
    // The saved properties are not cleared, so values set under the previous shader stay stored.
    // The rebuild marks the pass cache stale, and the call after it empties the cache and clears
    // the mark.
    BuildProperties();
    InvalidateDisplayLists();
}

int Material::GetActualRenderQueue() const
{
    // Zero counts as a custom queue. With -1 the shader decides, and 2000 is the answer when there
    // is no run-time shader.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const RuntimeShader* runtime = RuntimeOf(GetShader());
    return runtime != nullptr ? runtime->GetRenderQueue() : 2000;
}

std::string Material::GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const
{
    // Uses the material's own reference, so a material without a shader gets defaultValue rather
    // than a tag of the default shader.
    const RuntimeShader* runtime = RuntimeOf(GetShaderReference());
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return defaultValue;
    const int32_t value = runtime->GetTag(GetTagID(tag), activeSubShaderOnly);
    // A negative value means the tag was not found, and is no ID that GetTagName could look up.
    return value < 0 ? defaultValue : GetTagName(value);
}

int Material::GetPassCount()
{
    const RuntimeShader* runtime = RuntimeOf(GetShader());
    // The subshader count is checked first because GetActiveSubShader needs one to return.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetActiveSubShader().GetPassCount();
}

// --- the run-time sheet ---------------------------------------------------

void Material::ReleasePropertySheet()
{
    if (m_RuntimeSheet != nullptr)
    {
        // The owner is cleared before the reference is dropped, so a sheet still held elsewhere
        // does not point back to this material.
        m_RuntimeSheet->SetOwner(nullptr);
        m_RuntimeSheet->Release(kMemShader);
        m_RuntimeSheet = nullptr;
    }
    // Set even when there was no sheet, so the next SetPass empties the cache in either case.
    m_PassCacheStale = true;
}

void Material::BuildProperties()
{
    ReleasePropertySheet();
    Shader* shader = GetShader();
    // Null when the shader is missing or has no run-time form. The material then has no sheet, and
    // callers must cope with that.
    PropertySheet* sheet = RuntimeOf(shader) != nullptr ? shader->MakePropertySheet() : nullptr;
    if (sheet == nullptr)
    {
        // With no sheet this sets all three hashes to zero.
        UpdateHashes();
        return;
    }
    sheet->SetOwner(this);
    // The fresh sheet still holds only the shader's defaults.
    m_SavedProperties.AddMissingDefaults(*sheet);
    // Runs after the defaults were collected. With a default of 1 and a saved value of 0.3, the
    // entry is not missing and keeps 0.3, and the sheet ends with 0.3.
    m_SavedProperties.ApplyToSheet(*sheet);
    // Stored before UpdateHashes, which reads the member.
    m_RuntimeSheet = sheet;
    UpdateHashes();
}

// Builds the sheet on first use and may still return null. Reading does not mark an existing
// sheet's cache stale; SheetForChange does.
const PropertySheet* Material::GetProperties()
{
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    return m_RuntimeSheet;
}

// The way into the sheet for setters. Display lists are not released here but at the next SetPass,
// so a run of changes costs one clean-up. Callers must follow the change with
// UpdateHashesForProperty.
PropertySheet* Material::SheetForChange()
{
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    m_PassCacheStale = true;
    return m_RuntimeSheet;
}

void Material::UpdateHashes()
{
    // Cleared first, so an early return or a missing shadow pass leaves zero rather than an old
    // hash.
    m_ShadowCasterHash = m_ShadowCollectorHash = m_PropertyHash = 0;
    Shader* shader = GetShaderReference();
    RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || m_RuntimeSheet == nullptr)
        return;
    if (const Pass* caster = shader->GetShaderShadowCasterPass())
        m_ShadowCasterHash = ComputePassHash(*caster, m_KeywordSet, m_RuntimeSheet, shader);
    if (const Pass* collector = shader->GetShaderShadowCollectorPass())
        m_ShadowCollectorHash = ComputePassHash(*collector, m_KeywordSet, m_RuntimeSheet, shader);
    // Only properties that the shader lists as state properties enter this hash; a change to any
    // other leaves it as it was.
    const ShaderArray<int32_t>& ids = runtime->GetStatePropertyIDs();
    m_PropertyHash = ComputePropertyValuesHash(ids.data(), ids.size(), m_RuntimeSheet);
    // The pass states are brought up to date under the same hash that SetPass later hands to
    // ApplyPass, so the two must not drift apart.
    runtime->UpdatePassStates(m_PropertyHash, m_RuntimeSheet);
}

// The cheap form of UpdateHashes after one value changed: each hash is recomputed only if its pass
// or list uses the name. For a property that none of them uses, all three stay as they are.
void Material::UpdateHashesForProperty(int32_t name)
{
    Shader* shader = GetShaderReference();
    RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr || m_RuntimeSheet == nullptr)
        return;
    Pass* caster = shader->GetShaderShadowCasterPass();
    if (caster != nullptr && caster->GetUsedProperties().count(name) != 0)
        m_ShadowCasterHash = ComputePassHash(*caster, m_KeywordSet, m_RuntimeSheet, shader);
    Pass* collector = shader->GetShaderShadowCollectorPass();
    if (collector != nullptr && collector->GetUsedProperties().count(name) != 0)
        m_ShadowCollectorHash = ComputePassHash(*collector, m_KeywordSet, m_RuntimeSheet, shader);
    const ShaderArray<int32_t>& ids = runtime->GetStatePropertyIDs();
    if (std::find(ids.begin(), ids.end(), name) != ids.end())
    {
        m_PropertyHash = ComputePropertyValuesHash(ids.data(), ids.size(), m_RuntimeSheet);
        runtime->UpdatePassStates(m_PropertyHash, m_RuntimeSheet);
    }
}

void Material::InvalidateDisplayLists()
{
    // The records stay in place and only their entries are emptied. Clearing the mark at the end
    // tells SetPass that the cache holds nothing outdated.
    for (SubShaderCache& record : m_PassCache)
    {
        for (PassCacheEntry& entry : record.passes)
            ReleaseEntry(entry);
        ReleaseEntry(record.shadowCaster);
        ReleaseEntry(record.shadowCollector);
    }
    m_PassCacheStale = false;
}

// --- properties -----------------------------------------------------------

void Material::SetFloat(int32_t name, float value)
{
    // An existing saved entry is updated but none is added, so a name without one goes to the
    // sheet alone and is not serialized.
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (PropertySheet* sheet = SheetForChange())
    {
        sheet->SetFloat(name, value);
        UpdateHashesForProperty(name);
    }
}

float Material::GetFloat(int32_t name)
{
    const PropertySheet* sheet = GetProperties();
    // Zero stands for a material without a sheet, so the result cannot tell that case from a
    // stored zero.
    return sheet != nullptr ? sheet->GetFloat(name) : 0.0f;
}

// The saved entry keeps the colour as given. The sheet holds the linear form when the active
// colour space is linear and the property is declared as a colour; plain vectors are stored
// unchanged.
void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (PropertySheet* sheet = SheetForChange())
    {
        const ColorRGBAf value = IsActiveColorSpaceLinear() && sheet->IsColorProperty(name) ? GammaToLinearSpace(color) : color;
        sheet->SetVector(name, value.GetPtr());
        UpdateHashesForProperty(name);
    }
}

void Material::SetColorComponent(int32_t name, int component, float value)
{
    // Checked before either store is touched, so a bad index cannot leave them out of step.
    if (!IsValidComponent(component))
        return;
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component] = value;
    if (PropertySheet* sheet = SheetForChange())
    {
        // Whichever component it is, alpha included.
        const float converted = IsActiveColorSpaceLinear() && sheet->IsColorProperty(name) ? GammaToLinearSpace(value) : value;
        sheet->SetVectorComponent(name, component, converted);
        UpdateHashesForProperty(name);
    }
}

ColorRGBAf Material::GetColor(int32_t name)
{
    const PropertySheet* sheet = GetProperties();
    // A name without a vector gives transparent black.
    if (sheet == nullptr || sheet->GetVectors().count(name) == 0)
        return ColorRGBAf(0, 0, 0, 0);
    float v[4];
    sheet->GetVector(name, v);
    const ColorRGBAf color(v[0], v[1], v[2], v[3]);
    // Undoes the conversion made by SetColor, so callers get the colour in the space they set it
    // in.
    return IsActiveColorSpaceLinear() && sheet->IsColorProperty(name) ? LinearToGammaSpace(color) : color;
}

// Matrices have no saved entry. They live in the sheet as 16 floats and are lost when it is
// rebuilt, for example by SetShader.
void Material::SetMatrix(int32_t name, const float matrix[16])
{
    if (PropertySheet* sheet = SheetForChange())
    {
        sheet->SetValueArray(name, 16, matrix);
        UpdateHashesForProperty(name);
    }
}

// Swaps a value in the sheet with the caller's buffer, leaving the saved properties alone. With
// 0.2 in the sheet and 0.8 in the buffer, the sheet ends with 0.8 and the buffer with 0.2, so a
// second call with the same buffer puts the old value back. Vectors are exchanged in the sheet's
// own form, without colour conversion.
bool Material::ExchangeRuntimeValue(int32_t name, float* values, int count)
{
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    PropertySheet* sheet = m_RuntimeSheet;
    if (sheet == nullptr)
        return false;
    // Large enough because the branches accept only counts of 1, 4 and 16.
    float previous[16];
    if (count == 1 && sheet->HasFloat(name))
    {
        previous[0] = sheet->GetFloat(name);
        sheet->SetFloat(name, values[0]);
    }
    else if (count == 4 && sheet->GetVectors().count(name) != 0)
    {
        sheet->GetVector(name, previous);
        sheet->SetVector(name, values);
    }
    else if (count == 16)
    {
        int32_t stored = 0;
        const float* m = sheet->GetValueArray(name, &stored);
        // The stored array must be exactly 16 long, or the copy below would read past its end or
        // swap only part of it.
        if (m == nullptr || stored != 16)
            return false;
        // Copied out before the write, since m points at the value about to be replaced.
        std::copy(m, m + 16, previous);
        sheet->SetValueArray(name, 16, values);
    }
    else
        return false;
    std::copy(previous, previous + count, values);
    // Marked only now, because a refused exchange changes no value.
    m_PassCacheStale = true;
    UpdateHashesForProperty(name);
    return true;
}

void Material::SetTexture(int32_t name, ShaderTexture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    // The saved entry holds an instance ID that can be serialized, while the sheet takes the
    // texture object itself.
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = GetSavedTextureInstanceID(texture);
    PropertySheet* sheet = SheetForChange();
    // Without a usable shader of its own the material may still have a sheet built for the default
    // shader; that one is left untouched.
    if (sheet != nullptr && RuntimeOf(GetShaderReference()) != nullptr)
    {
        sheet->SetTexture(name, texture);
        UpdateHashesForProperty(name);
    }
}

ShaderTexture* Material::GetTexture(int32_t name)
{
    // Called for its effect: building a missing sheet also fills in saved entries for the shader's
    // defaults, which the lookup below relies on.
    GetProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? ResolveSavedTexture(saved->second.m_Texture) : nullptr;
}

ShaderTexture* Material::GetMainTexture() { return GetTexture(FastPropertyName("_MainTex").index); }
void Material::SetMainTexture(ShaderTexture* texture) { SetTexture(FastPropertyName("_MainTex").index, texture); }

void Material::SetTextureOffset(int32_t name, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (PropertySheet* sheet = SheetForChange())
    {
        sheet->SetTextureOffset(name, offset.x, offset.y);
        UpdateHashesForProperty(name);
    }
}

void Material::SetTextureScale(int32_t name, const Vector2f& scale)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (PropertySheet* sheet = SheetForChange())
    {
        sheet->SetTextureScale(name, scale.x, scale.y);
        UpdateHashesForProperty(name);
    }
}

void Material::SetTextureScaleOffsetComponent(int32_t name, int component, float value)
{
    if (!IsValidComponent(component))
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        TevloTexEnv& env = saved->second;
        // Components 0 and 1 are the scale and 2 and 3 the offset, so component 3 writes the y
        // offset. The getters read the sheet's tiling in the same order.
        float* parts[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
        *parts[component] = value;
    }
    if (PropertySheet* sheet = SheetForChange())
    {
        sheet->SetTextureScaleOffsetComponent(name, component, value);
        UpdateHashesForProperty(name);
    }
}

Vector2f Material::GetTextureOffset(int32_t name)
{
    const PropertySheet* sheet = GetProperties();
    // The sheet is asked first; the saved entry serves only when the sheet has no such texture,
    // and a zero offset when neither knows the name.
    if (const TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr)
        return Vector2f(env->GetTiling()[2], env->GetTiling()[3]);
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0, 0);
}

Vector2f Material::GetTextureScale(int32_t name)
{
    const PropertySheet* sheet = GetProperties();
    if (const TexEnv* env = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr)
        return Vector2f(env->GetTiling()[0], env->GetTiling()[1]);
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    // An unknown name gives a scale of 1, which leaves texture coordinates unchanged.
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1, 1);
}

bool Material::HasProperty(int32_t name)
{
    const PropertySheet* sheet = GetProperties();
    return sheet != nullptr && sheet->HasProperty(name);
}

// --- keywords -------------------------------------------------------------

void Material::UpdateKeywordSet()
{
    // Emptied first, so a keyword no longer in the list leaves the set as well.
    m_KeywordSet.Reset();
    for (const std::string& keyword : m_ShaderKeywords)
        m_KeywordSet.Enable(ShaderKeywordMap::FindOrCreate(keyword));
}

void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
{
    m_ShaderKeywords = keywords;
    // Comes before UpdateHashes, because the shadow pass hashes are computed from the set and not
    // from the names.
    UpdateKeywordSet();
    m_PassCacheStale = true;
    UpdateHashes();
}

void Material::EnableKeyword(const std::string& keyword)
{
    // A keyword already present ends the call, which keeps the list free of repeats and spares the
    // cache and hashes.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), keyword) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(keyword);
    UpdateKeywordSet();
    m_PassCacheStale = true;
    UpdateHashes();
}

// --- passes ---------------------------------------------------------------

const ChannelBindings* Material::SetPass(int passIndex, int subShaderIndex)
{
    // Lives until the function returns, so it covers ApplyPass and is undone on the early return
    // too.
    MaterialKeywordScope keywords(m_KeywordSet);
    Shader* shader = GetShader();
    if (shader == nullptr)
        return nullptr;
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    // Follows BuildProperties, which marks the cache stale, so a new sheet and a changed one are
    // handled by the same check.
    if (m_PassCacheStale)
        InvalidateDisplayLists();
    return shader->ApplyPass(subShaderIndex, passIndex, m_PropertyHash, m_RuntimeSheet);
}

const ChannelBindings* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    // No replacement, or the material's own shader, takes the normal path with its cache check.
    if (shader == nullptr || shader == GetShader())
        return SetPass(passIndex, subShaderIndex);
    MaterialKeywordScope keywords(m_KeywordSet);
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    // The other shader is given this material's sheet and hash. A stale mark is left standing for
    // the next SetPass.
    return shader->ApplyPass(subShaderIndex, passIndex, m_PropertyHash, m_RuntimeSheet);
}

const ChannelBindings* Material::ApplyPassOf(Shader* shader, Pass* pass)
{
    // The shader answers no pass for a subshader without one: nothing is
    // applied.
    if (shader == nullptr || pass == nullptr)
        return nullptr;
    // Uses the hash, sheet and global keywords as they stand, so callers must first open a keyword
    // scope and build a missing sheet.
    return pass->ApplyPass(m_PropertyHash, m_RuntimeSheet, shader);
}

const ChannelBindings* Material::SetShadowCasterPass(int subShaderIndex) { return SetShadowCasterPassWithShader(GetShader(), subShaderIndex); }

const ChannelBindings* Material::SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex)
{
    // Opened before the shader is asked for its pass, so the material's keywords are in force for
    // both the lookup and the application.
    MaterialKeywordScope keywords(m_KeywordSet);
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    return ApplyPassOf(shader, shader != nullptr ? shader->GetShadowCasterPass(subShaderIndex) : nullptr);
}

const ChannelBindings* Material::SetShadowCollectorPass(int subShaderIndex)
{
    return SetShadowCollectorPassWithShader(GetShader(), subShaderIndex);
}

const ChannelBindings* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex)
{
    MaterialKeywordScope keywords(m_KeywordSet);
    if (m_RuntimeSheet == nullptr)
        BuildProperties();
    // A null shader is tested before the lookup, and ApplyPassOf then answers null without
    // applying anything.
    return ApplyPassOf(shader, shader != nullptr ? shader->GetShadowCollectorPass(subShaderIndex) : nullptr);
}

// --- serialization ----------------------------------------------------------

template<class T>
void Material::TransferFields(T& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        transfer.SetVersion(kTypeTreeVersion);
    if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
    {
        // A file always lists every property its shader declares.
        Shader* shader = GetShaderReference();
        // With a sheet present this is not needed, as BuildProperties has already added the
        // defaults.
        if (m_RuntimeSheet == nullptr && RuntimeOf(shader) != nullptr)
            if (const PropertySheet* defaults = shader->GetDefaultProperties())
                m_SavedProperties.AddMissingDefaults(*defaults);
    }
    // Reading and writing share this one sequence, so names and order are the stored layout. The
    // sheet, hashes and keyword set are left out because AwakeFromLoad rebuilds them.
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

TEVLO_IMPLEMENT_TRANSFERS(Material);

// --- module ---------------------------------------------------------------

void InstallMaterialHooks()
{
    // Lets shader code reach every loaded material through two callbacks, one to empty the pass
    // caches and one to recompute the hashes.
    ShaderMaterialHooks hooks;
    hooks.invalidateAllDisplayLists = &InvalidateAllMaterialDisplayLists;
    hooks.updateAllHashes = &UpdateAllMaterialHashes;
    SetShaderMaterialHooks(hooks);
}

