#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/ThreadSharedObject.h"

namespace Prismcode
{
class TexEnv;
class PropertySheet;
void InitPrismcode();
}

// What the shader runtime needs of a texture. The texture classes
// (Runtime/Textures) implement it; every value is theirs to give, so none has
// a default here.
class ShaderTexture
{
public:
    virtual ~ShaderTexture();
    virtual TextureID GetTextureID() const = 0;
    virtual TextureDimension GetDimension() const = 0;
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    virtual float GetMipBias() const = 0;

    // The environments that show this texture; they hear of id, mip bias and
    // UV scale changes and are detached when the texture goes away.
    void AddTexEnvUser(Prismcode::TexEnv* env);
    void RemoveTexEnvUser(Prismcode::TexEnv* env, int index);
    void NotifyTextureIDChanged();
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();
    int GetTexEnvUserCount() const { return int(m_TexEnvUsers.size()); }

protected:
    // The texture classes call this from their destructors.
    void DetachAllTexEnvUsers();

private:
    std::vector<Prismcode::TexEnv*> m_TexEnvUsers;
};

// The default texture bound for a dimension while a property has none
// (the built-in textures install it; 0 until then).
using DefaultTextureIDFunction = TextureID (*)(TextureDimension dim);
void SetDefaultTextureIDFunction(DefaultTextureIDFunction function);
TextureID GetDefaultTextureID(TextureDimension dim);

// The owner of a sheet raises its properties-changed flag through this.
class PropertySheetOwner
{
public:
    virtual ~PropertySheetOwner() = default;
    virtual void SetPropertiesChanged() = 0;
};

namespace Prismcode
{
// Where a texture's "_ST" or "_TexelSize" vector lives: in the sheet that owns
// the texture property, or among the graphics device's built-in values. A
// built-in one is found again at every use, since the device holding it can be
// replaced while sheets (the global one above all) live on.
class CompanionVectorRef
{
public:
    CompanionVectorRef() = default;
    CompanionVectorRef(std::nullptr_t) {}
    static CompanionVectorRef Owned(float* vector);
    static CompanionVectorRef Builtin(int index);

    float* Get() const;
    operator float*() const { return Get(); }
    bool IsBuiltin() const { return m_BuiltinIndex >= 0; }
    bool IsSet() const { return m_Owned != nullptr || m_BuiltinIndex >= 0; }

private:
    float* m_Owned = nullptr;
    int m_BuiltinIndex = -1;
};

// A texture property's binding and sampling set-up.
class TexEnv
{
public:
    TexEnv();
    // From a texture property declaration.
    TexEnv(const char* matrixName, const char* defaultName, int32_t dimension, int32_t texGen);
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void SetTexture(TextureID id, int32_t dimension, ShaderTexture* texture, CompanionVectorRef tilingCompanion);
    void DetachFromTexture();
    void SetRawTexture(TextureID id, float uvScaleX, float uvScaleY);
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    void SetTilingComponent(int component, float value);
    void SetMatrix(const float matrix[16]);
    void SetTexGen(int32_t mode) { m_TexGen = mode; }
    void SetMipBias(float bias);
    void SetUVScale(float x, float y);
    void InitFromTexture(ShaderTexture* texture, float* outTexelSize, int builtinVectorIndex);

    void PrepareTextureID(int unit, TextureBinding& out) const;
    // Returns whether the matrix is the identity.
    bool PrepareMatrix(int32_t overrideID, const PropertySheet* sheet, float outMatrix[16]) const;

    int32_t GetDimension() const { return m_Dimension; }
    int32_t GetDeclaredDimension() const { return m_DeclaredDimension; }
    TextureID GetAssignedTextureID() const { return m_AssignedID; }
    TextureID GetEffectiveTextureID() const { return m_EffectiveID; }
    int32_t GetTexGen() const { return m_TexGen; }
    int32_t GetMatrixPropertyID() const { return m_MatrixName; }
    int32_t GetDefaultNameID() const { return m_DefaultName; }
    bool IsIdentity() const { return m_Identity != 0; }
    const float* GetMatrix() const { return m_Matrix; }
    const float* GetTiling() const { return m_Tiling; }
    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    float GetMipBias() const { return m_MipBias; }
    ShaderTexture* GetRegisteredTexture() const { return m_Texture; }
    int GetUserIndex() const { return m_UserIndex; }
    PropertySheet* GetOwningSheet() const { return m_Sheet; }
    float* GetTilingCompanion() const { return m_TilingCompanion.Get(); }
    // The tiling companion's value: (UV x scale x, UV y scale y, offset x, offset y).
    void WriteTilingCompanion() const;

private:
    friend class PropertySheet;
    friend class ::ShaderTexture;
    friend void InitPrismcode();
    void RaiseOwnerChanged();
    void ResetValues();

    int32_t m_Dimension = 0;
    int32_t m_DeclaredDimension = kTexDimAny;
    TextureID m_AssignedID = 0;
    TextureID m_EffectiveID = 0;
    ShaderTexture* m_Texture = nullptr;
    int m_UserIndex = -1;
    PropertySheet* m_Sheet = nullptr;
    CompanionVectorRef m_TilingCompanion;
    float m_UVScale[2] = {1.0f, 1.0f};
    float m_MipBias = 0.0f;
    float m_Matrix[16];
    int32_t m_MatrixName = -1;
    float m_Tiling[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    uint8_t m_Identity = 1;
    int32_t m_TexGen = 0;
    int32_t m_DefaultName = -1;
};

const char* GetTextureDimensionName(int32_t dimension);

// Values feeding shader parameters, looked up by property id: this sheet,
// then the global sheet, then the device's built-ins, then a default.
class PropertySheet : public ThreadSharedObject, public ShaderValueSource
{
public:
    struct TexEnvEntry
    {
        TexEnv* texEnv = nullptr;
        CompanionVectorRef tilingCompanion;    // the "_ST" vector
        CompanionVectorRef texelSizeCompanion; // the "_TexelSize" vector
    };
    struct Vector4
    {
        float v[4];
    };
    struct ArrayRange
    {
        int32_t first;
        int32_t count;
    };
    template<class K, class V>
    using LabelMap = std::map<K, V, std::less<K>, StlAllocatorWithLabel<std::pair<const K, V>, kMemShader>>;

    PropertySheet();
    PropertySheet(const PropertySheet& source);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    void SetFloat(int32_t id, float value) { m_Floats[id] = value; }
    void SetVector(int32_t id, const float value[4]);
    void SetVectorXYZW(int32_t id, float x, float y, float z, float w);
    void SetVectorComponent(int32_t id, int component, float value);
    void SetValueArray(int32_t id, int32_t count, const float* values);
    void SetInt(int32_t id, int32_t value) { m_Ints[id] = value; }
    void SetTexture(int32_t id, ShaderTexture* texture);
    void SetTextureWithScaleOffset(int32_t id, ShaderTexture* texture, float sx, float sy, float ox, float oy);
    void SetTextureWithTexelSize(int32_t id, TextureID texture, float width, float height, float texelX, float texelY,
        float uvScaleX, float uvScaleY);
    void SetTextureOffset(int32_t id, float x, float y);
    void SetTextureScale(int32_t id, float x, float y);
    void SetTextureScaleOffsetComponent(int32_t id, int component, float value);
    void AddColorProperty(int32_t id) { m_Colors.insert(id); }
    // A texture property as declared by a shader (the default sheet).
    TexEnv& AddTexEnvFromDeclaration(int32_t id, const char* matrixName, const char* defaultName, int32_t dimension, int32_t texGen);

    float GetFloat(int32_t id) const;
    void GetVector(int32_t id, float out[4]) const;
    const float* GetValueArray(int32_t id, int32_t* outCount) const;
    int32_t GetInt(int32_t id) const;
    TexEnv* GetTexEnv(int32_t id) const;
    const TexEnvEntry* GetTexEnvEntry(int32_t id) const;
    bool IsColorProperty(int32_t id) const { return m_Colors.count(id) != 0; }
    bool HasProperty(int32_t id) const;
    bool HasFloat(int32_t id) const { return m_Floats.count(id) != 0; }
    size_t GetMemorySize() const;

    // Lookups with the place the value came from.
    const float* FindFloat(int32_t id, PropertySource* outSource = nullptr) const;
    const float* FindVector(int32_t id, PropertySource* outSource = nullptr) const;
    const float* FindMatrix(int32_t id, int32_t wanted, int32_t* outCount, PropertySource* outSource = nullptr) const;
    const int32_t* FindInt(int32_t id, PropertySource* outSource = nullptr) const;
    const TexEnv* FindTexEnv(int32_t id, int32_t wantedDimension, PropertySource* outSource = nullptr) const;
    const TexEnv* FindTexEnvAnyDimension(int32_t id, PropertySource* outSource = nullptr) const
    {
        return FindTexEnv(id, kTexDimAny, outSource);
    }
    // (-1, -1) when no environment exists.
    void GetTexEnvDimensionAndTexGen(int32_t id, int32_t& outDimension, int32_t& outTexGen) const;

    // What GPU program parameters read.
    float FindFloat(int32_t nameID, const void*& outSource, PropertySource& outKind) const override;
    void FindVector(int32_t nameID, float out[4], const void*& outSource, PropertySource& outKind) const override;
    int32_t FindMatrix(int32_t nameID, float* out, int32_t capacity, const void*& outSource, PropertySource& outKind) const override;
    int32_t FindInt(int32_t nameID, const void*& outSource, PropertySource& outKind) const override;
    void FindTextureBinding(int32_t nameID, int32_t matrixID, TextureDimension dim, TextureBinding& out, const TexEnv*& outTexEnv,
        PropertySource& outTextureKind, PropertySource& outMatrixKind) const override;

    void SetOwner(PropertySheetOwner* owner) { m_Owner = owner; }
    PropertySheetOwner* GetOwner() const { return m_Owner; }

    const LabelMap<int32_t, float>& GetFloats() const { return m_Floats; }
    const LabelMap<int32_t, Vector4>& GetVectors() const { return m_Vectors; }
    const LabelMap<int32_t, TexEnvEntry>& GetTexEnvs() const { return m_TexEnvs; }

private:
    TexEnvEntry& GetOrCreateTexEnv(int32_t id);
    void ResolveCompanions(int32_t id, TexEnvEntry& entry);
    CompanionVectorRef CompanionVector(int32_t id, const char* suffix, const float defaults[4]);

    LabelMap<int32_t, float> m_Floats;
    LabelMap<int32_t, Vector4> m_Vectors;
    LabelMap<int32_t, ArrayRange> m_Arrays;
    std::vector<float, StlAllocatorWithLabel<float, kMemDynamicArray>> m_FloatStorage;
    LabelMap<int32_t, TexEnvEntry> m_TexEnvs;
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemShader>> m_Colors;
    LabelMap<int32_t, int32_t> m_Ints;
    PropertySheetOwner* m_Owner = nullptr;
};

// Start-up of the shader runtime: the global sheet, the six default
// environments and the global maximum LOD. Runs once.
void InitPrismcode();
PropertySheet* GetGlobalProperties();
// The default environment of a dimension (0-5).
const TexEnv& GetDefaultTexEnv(int32_t dimension);
// The device's built-in environment of an index, made on first use; null for
// an index outside the 14.
TexEnv* GetBuiltinTexEnv(int32_t index);
// Shutdown helpers used by CleanupPrismcode.
void ReleaseGlobalProperties();
void DestroyDefaultTexEnvs();

extern int32_t g_GlobalMaximumShaderLOD;
}
