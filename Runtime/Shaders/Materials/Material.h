#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TevloPropertySheet.h"

struct ChannelBindings;
class Shader;
namespace Prismcode
{
class Pass;
class RuntimeShader;
}

// A shader bound to property values and keywords: what every draw applies
// before it submits geometry. The saved properties are what files store and
// what survives a change of shader; the run-time sheet, built from the
// shader's defaults and the saved values, is what passes read.
class Material : public NamedObject, public PropertySheetOwner
{
public:
    TEVLO_CLASS(Material, NamedObject)
    // Hide flags of the engine's own default materials.
    static constexpr int kDefaultMaterialHideFlags = 13;
    enum { kTypeTreeVersion = 3 };

    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    int GetMemoryUsage() const override;
    TEVLO_DECLARE_TRANSFERS();

    // Creation (main thread). Produce runs Reset and AwakeFromLoad.
    static Material* Produce(int awakeMode = kInstantiateOrCreateFromCodeAwakeFromLoad, MemoryLabel label = kMemBaseObject);
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // Drawn with the default shader; made once.
    static Material* GetDefaultMaterial();
    // "Diffuse" (or the default shader); made again when it was destroyed.
    static Material* GetDefaultDiffuseMaterial();
    // What renderer.material answers: the renderer's own copy of the material,
    // made on first use. `rendererInstanceID` is 0 for none.
    static Material* GetInstantiatedMaterial(Material* material, int rendererInstanceID, bool suppressWarning);
    void CopyPropertiesFromMaterial(Material& other);

    // Shader: the reference's shader, or the default shader.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    std::string GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const;
    int GetPassCount();

    // Properties by name id (FastPropertyName). Setters change the saved
    // value when the shader declares the property and the run-time sheet
    // when there is one.
    void SetFloat(int32_t name, float value);
    float GetFloat(int32_t name);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorComponent(int32_t name, int component, float value);
    ColorRGBAf GetColor(int32_t name);
    void SetMatrix(int32_t name, const float matrix[16]);
    void SetTexture(int32_t name, ShaderTexture* texture);
    ShaderTexture* GetTexture(int32_t name);
    void SetTextureOffset(int32_t name, const Vector2f& offset);
    void SetTextureScale(int32_t name, const Vector2f& scale);
    void SetTextureScaleOffsetComponent(int32_t name, int component, float value);
    Vector2f GetTextureOffset(int32_t name);
    Vector2f GetTextureScale(int32_t name);
    bool HasProperty(int32_t name);
    // A per-draw override in the run-time sheet, never in the saved
    // properties: exchanges the sheet's float (count 1), vector (4) or
    // matrix (16) of `name` with `values`, so a second call puts the
    // material's own value back. False, nothing changed, when the sheet
    // holds no value of that name and size.
    bool ExchangeRuntimeValue(int32_t name, float* values, int count);
    // "_MainTex".
    ShaderTexture* GetMainTexture();
    void SetMainTexture(ShaderTexture* texture);

    // Keywords, in the order they were enabled.
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    void EnableKeyword(const std::string& keyword);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    ShaderKeywordSet GetShaderKeywordSet() const { return m_KeywordSet; }

    // Passes: the channel bindings the draw must use, or null. The
    // process-wide keywords carry this material's for the call only.
    const ChannelBindings* SetPass(int passIndex, int subShaderIndex = 0);
    const ChannelBindings* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex = 0);
    const ChannelBindings* SetShadowCasterPass(int subShaderIndex);
    const ChannelBindings* SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex);
    const ChannelBindings* SetShadowCollectorPass(int subShaderIndex);
    const ChannelBindings* SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex);

    // Housekeeping.
    void BuildProperties();
    void UpdateHashes();
    void ReleasePropertySheet();
    void InvalidateDisplayLists();
    void SetPropertiesChanged() override { m_PassCacheStale = true; }

    // The run-time sheet, built when missing; null when there is no usable
    // shader.
    const Prismcode::PropertySheet* GetProperties();
    const Prismcode::PropertySheet* GetPropertiesIfBuilt() const { return m_RuntimeSheet; }
    bool HasRuntimeSheet() const { return m_RuntimeSheet != nullptr; }
    TevloPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const TevloPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    int GetInstanceOwnerID() const { return m_InstanceOwnerID; }
    bool IsPassCacheStale() const { return m_PassCacheStale; }
    uint32_t GetPropertyHash() const { return m_PropertyHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }

    // A recorded pass kept for replay; released when the cache is.
    struct PassCacheEntry
    {
        Prismcode::ThreadSharedObject* displayList = nullptr;
        uint32_t keyHash = 0;
    };
    struct SubShaderCache
    {
        std::vector<PassCacheEntry> passes;
        PassCacheEntry shadowCaster;
        PassCacheEntry shadowCollector;
    };

private:
    template<class T> void TransferFields(T& transfer);
    void UpdateKeywordSet();
    void UpdateHashesForProperty(int32_t name);
    // The sheet for a setter: built when missing; null without a usable
    // shader, when only the saved value changes.
    Prismcode::PropertySheet* SheetForChange();
    const ChannelBindings* ApplyPassOf(Shader* shader, Prismcode::Pass* pass);
    // The shader of the reference, with no default in its place.
    Shader* GetShaderReference() const;

    PPtr<Shader> m_Shader;
    Prismcode::PropertySheet* m_RuntimeSheet = nullptr;
    bool m_PassCacheStale = false;
    std::vector<SubShaderCache> m_PassCache;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_InstanceOwnerID = 0;
    TevloPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_KeywordSet;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_PropertyHash = 0;
};

// Cloning a procedural material (class 185) belongs to the procedural
// materials; until they install it, such a material is copied as a plain one.
using ProceduralMaterialCloneFunction = Material* (*)(Material& source);
void SetProceduralMaterialCloneFunction(ProceduralMaterialCloneFunction function);
