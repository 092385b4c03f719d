#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Substance/SubstanceTypes.h"

class Image;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;

// A linked graph and its engine handle, shared by the materials linked in
// one batch.
struct SubstanceLinkedData
{
    uint8_t* data = nullptr;
    ProceduralKit::Handle* handle = nullptr;
    // Linking raises it on the generation thread; releases lower it on
    // whichever thread destroys or relinks a material.
    std::atomic<int32_t> userCount{0};
    // The bytes belong to a package's store of linked data.
    bool packageOwnsData = false;
};

// One image-input slot: the texture the input names, the image handed to
// the kit and, when the kit asks for 16-bit pixels, their buffer.
struct SubstanceTextureInput
{
    Texture2D* texture = nullptr;
    Image* image = nullptr;
    SubstanceInputImageDesc* desc = nullptr;
    uint16_t* buffer = nullptr;
    size_t bufferBytes = 0;
};

// A material whose textures are generated at run time from a graph of a
// procedural package: its inputs say how, its outputs are the textures the
// generation fills.
class ProceduralMaterial : public Material
{
public:
    TEVLO_CLASS(ProceduralMaterial, Material)
    static constexpr int kRestingBudgetLevel = 4;

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;
    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    TEVLO_DECLARE_TRANSFERS();

    static ProceduralMaterial* CreateInstance(int awakeMode, MemoryLabel label);
    ProceduralMaterial* Clone();

    void ResolveReferences(bool threaded);
    void ResolveAlphaSources();
    SubstanceInput* FindInput(const std::string& name);
    // The whole operation holds the procedural-input lock.
    void SetInputValue(const std::string& name, const SubstanceValue& value);
    void QueueInputValue(const std::string& name, float x, float y, float z, float w);
    void UpdateAnimation(float time);
    void RebuildTextures();
    void RebuildClone();
    static void ReloadAll(bool unload, bool upload);
    void ReleaseSubstanceHandle();
    ProceduralKit::Handle* GetSubstanceHandle() const;
    SubstanceLinkedData* GetLinkedData() const { return m_LinkedData.load(); }
    void SetLinkedData(SubstanceLinkedData* data) { m_LinkedData = data; }

    // A relink that SetInputValue asked for: done by the generation thread
    // before the material's next computation (or by the next batch link when
    // the material is not linked).
    bool TakeRelinkRequest() { return m_RelinkRequested.exchange(false); }
    bool IsRelinkRequested() const { return m_RelinkRequested.load(); }

    // The computation, on the generation thread.
    int StartComputation(std::map<ProceduralTexture*, SubstanceOutputData>& outputs);
    void ApplyInputs(std::vector<SubstanceInput>& inputs, bool& changed, int pass, std::set<uint32_t>& altered);
    void ApplyOutputs(bool& changed, int pass, std::set<uint32_t>& altered, const std::set<uint32_t>& cached);
    void ApplyTextureInput(uint32_t inputIndex, const SubstanceInputImageDesc& desc);
    void FreeTextureInputs();

    // The generation cache, on the generation thread.
    std::string GetCacheFolder() const;
    bool ReadFromCache(std::set<uint32_t>& cachedOutputs);
    bool ReadCacheFile(std::string& path, std::map<ProceduralTexture*, SubstanceOutputData>& loaded, const std::string& folder,
                       ProceduralTexture& output);
    void WriteToCache(const std::map<ProceduralTexture*, SubstanceOutputData>& outputs, const std::set<uint32_t>& cached);
    bool WriteCacheFile(std::string& path, const std::string& folder, ProceduralTexture& output, const SubstanceOutputData& data);

    int GetBudgetLevel() const { return m_BudgetLevel.load(); }
    void SetBudgetLevel(int level) { m_BudgetLevel.store(level); }
    int GetRestingBudgetLevel() const { return m_RestingBudgetLevel; }

    uint32_t GetSubstanceFlags() const { return m_Flags.load(); }
    void SetSubstanceFlags(uint32_t flags) { m_Flags.store(flags); }
    void AddSubstanceFlags(uint32_t flags) { m_Flags.fetch_or(flags); }
    void ClearSubstanceFlags(uint32_t flags) { m_Flags.fetch_and(~flags); }
    int32_t GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_LoadingBehavior = behavior; }
    uint32_t GetBatchTag() const { return m_BatchTag; }
    SubstanceArchive* GetSubstancePackage() const { return m_Package; }
    PPtr<SubstanceArchive> GetSubstancePackagePPtr() const { return m_SubstancePackage; }
    void SetSubstancePackage(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    std::vector<PPtr<ProceduralTexture>>& GetTextureReferences() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetOutputs() const { return m_Outputs; }
    // A destroyed output leaves the resolved list.
    void ForgetOutput(ProceduralTexture* texture);
    // Only while no other thread uses the material.
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    // A copy taken under the procedural-input lock.
    std::vector<SubstanceInput> CopyInputs() const;
    SubstanceHash128& GetHash() { return m_Hash; }
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    void SetLastAnimationTime(float time) { m_LastAnimationTime = time; }
    std::vector<SubstanceTextureInput>& GetTextureInputs() { return m_TextureInputs; }
    int32_t GetWidthSetting() const { return m_Width; }
    int32_t GetHeightSetting() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void ApplyInputValueLocked(SubstanceInput& input, const SubstanceValue& value);

    std::atomic<int32_t> m_BudgetLevel{0};
    int32_t m_RestingBudgetLevel = kRestingBudgetLevel;
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    // Written by linking on the generation thread, read by the queueing
    // operations on any thread.
    std::atomic<SubstanceLinkedData*> m_LinkedData{nullptr};
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_Outputs;
    std::vector<SubstanceInput> m_Inputs;
    SubstanceHash128 m_Hash;
    std::vector<SubstanceTextureInput> m_TextureInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::atomic<uint32_t> m_Flags{0};
    int32_t m_LoadingBehavior = kSubstanceGenerate;
    uint32_t m_BatchTag = 0;
    std::atomic<bool> m_RelinkRequested{false};
};

// Links a batch of materials into one linked graph (the generation thread,
// or a material alone); failures mark materials that cannot be generated.
void PackSubstances(std::vector<ProceduralMaterial*>& batch);
// The procedural-input lock.
class Mutex;
Mutex& GetProceduralInputLock();
