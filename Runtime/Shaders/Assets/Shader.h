#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/RuntimeShader.h"

struct ChannelBindings;

// A text asset holding shader-language text, parsed into a runtime shader on
// load and whenever the text is set. A shader that cannot be used draws with
// the shared error shader ("Internal-ErrorShader.shader"), whose runtime
// shader is never freed through another asset.
class Shader : public TextAsset
{
public:
    TEVLO_CLASS(Shader, TextAsset)
    // Parses started from inside another parse (fallbacks, UsePass,
    // dependencies, reloads) nest at most this deep; deeper lookups find
    // nothing.
    static constexpr int kMaxParseNesting = 32;

    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;
    // Drops the device resources (programs, combiners) of every pass.
    bool ReleaseMainThreadResources() override;
    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    // The name written in the shader text.
    const char* GetName() const override { return m_ShaderName.c_str(); }

    TEVLO_DECLARE_TRANSFERS();

    // Replaces the text and parses it; true when the result is supported.
    bool SetScriptText(const std::string& text, bool flag) override;
    using TextAsset::SetScriptText;
    const std::string& GetScriptClassName() const override { return m_ShaderName; }

    // Built-in shaders, loaded on first use; null while the resource is
    // missing (the next call tries again).
    static Shader* GetDefault();
    static Shader* GetClearShader();
    // The error shader's runtime shader, or null before it was loaded.
    static Prismcode::RuntimeShader* GetErrorRuntimeShader();
    // Makes the shader the error shader: its runtime shader becomes the one
    // every unusable shader draws with. GetDefault does this with the
    // built-in resource.
    static void SetErrorShader(Shader* shader);

    // A shader by name through the shader-name index (old names included).
    static Shader* Find(const std::string& name);

    bool IsSupported() const;
    // The parsed shader (the error runtime shader when unusable); null only
    // while a parse is pending.
    Prismcode::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    // The declared properties with their default values (owned by the
    // runtime shader); null without a runtime shader.
    Prismcode::PropertySheet* GetDefaultProperties() const;
    // A new sheet copying the defaults (one reference, the caller's); null
    // without a runtime shader.
    Prismcode::PropertySheet* MakePropertySheet() const;
    const std::string& GetShaderName() const { return m_ShaderName; }

    int GetSubShaderCount() const;
    int GetPassCount(int subShaderIndex) const;
    // The pass, or null for indices out of range.
    Prismcode::Pass* GetPass(int subShaderIndex, int passIndex) const;
    // Puts one pass on the device; the channel bindings the draw must use,
    // or null (also for indices out of range).
    const ChannelBindings* ApplyPass(int subShaderIndex, int passIndex, uint32_t propertyHash, const Prismcode::PropertySheet* sheet);
    Prismcode::Pass* GetShadowCasterPass(int subShaderIndex) const;
    Prismcode::Pass* GetShadowCollectorPass(int subShaderIndex) const;
    // The first pass of the whole shader with light mode ShadowCaster
    // (ShadowCollector), or null.
    Prismcode::Pass* GetShaderShadowCasterPass() const { return m_ShadowCasterPass; }
    Prismcode::Pass* GetShaderShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int GetActiveSubShaderIndex() const;
    int GetSubShaderWithTagValue(int32_t tagID, int32_t valueID) const;
    Shader* GetDependency(const std::string& name);

    // Shaders this one looked up by name when it was parsed.
    const std::vector<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    void SetDependencies(const std::vector<PPtr<Shader>>& dependencies) { m_Dependencies = dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetNeedsParsing() const { return m_NeedsParsing; }
    bool IsBeingParsed() const { return m_ParseDepth > 0; }

    void ParseIfNeeded();
    // The parser's lookup of a shader named in shader text. A shader that is
    // being parsed, or has no runtime shader, is not found.
    static Shader* FindShaderForParser(const std::string& name, std::vector<Shader*>& dependencies, bool baked);
    // Parses every shader again after the device reloaded its resources.
    static void ReloadAllShaders();
    static void AddToFailedList(Shader* shader);
    static void ApplyFailedShaderFallbacks();
    using FailedList = std::vector<int, StlAllocatorWithLabel<int, kMemShader>>;
    static const FailedList& GetFailedList();

private:
    friend void ReleaseErrorShaderRuntime();
    void Parse(const char* text, size_t length);
    void FindShadowPasses();
    void DropRuntimeShader();
    template<class T> void TransferFields(T& transfer);

    Prismcode::RuntimeShader* m_RuntimeShader = nullptr;
    Prismcode::Pass* m_ShadowCasterPass = nullptr;
    Prismcode::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    int m_ParseDepth = 0;
};

// What the shader asset asks of materials, which live above it: installed by
// the material code, empty until then.
struct ShaderMaterialHooks
{
    void (*invalidateAllDisplayLists)() = nullptr;
    void (*updateAllHashes)() = nullptr;
};
void SetShaderMaterialHooks(const ShaderMaterialHooks& hooks);

// Only the seams (parser lookup, error shader, failed list, combiner stage
// reader, device reload); for tests that make shaders directly.
void InstallShaderAssetSeams();
// Frees the error runtime shaders (shaders still alive that use one are left
// without a runtime shader), forgets the built-in shaders and empties the
// failed list.
void ReleaseErrorShaderRuntime();
// Engine shutdown: the above, then the shader runtime's globals.
void CleanupShaderAssets();
