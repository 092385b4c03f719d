/*
 * Stores shader property values, and the texture environments that tie textures to property names.
 * Float, vector and matrix lookups try the device's built-in values, then the sheet itself, then
 * the global sheet, and end at a neutral constant. Textures and TexEnvs point at each other: a
 * texture lists its users and tells them of changes, and either side unhooks itself when
 * destroyed. Each texture property also feeds companion vectors for tiling and texel size. The
 * shared state is created on first use, and ReleaseGlobalProperties has to come before
 * DestroyDefaultTexEnvs.
 */
#include "Runtime/Shaders/PropertySheet.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/FastPropertyName.h"

namespace
{
// Lookups return the addresses of these constants for missing values, so callers can read without
// a null test.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kZero[16] = {0};
const int32_t kZeroInt = 0;
DefaultTextureIDFunction g_DefaultTextureID = nullptr;

// Built-in values when no device exists (tests, tools): zeros and identities.
BuiltinShaderParamValues& FallbackBuiltins()
{
    static BuiltinShaderParamValues values;
    return values;
}
// Asked anew on each call, because the answer changes when a device is created or goes away. That
// is why CompanionVectorRef stores an index for built-in vectors.
BuiltinShaderParamValues& Builtins()
{
    return IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues() : FallbackBuiltins();
}
}

namespace Prismcode
{
// The pointer is kept as it is, so the vector must stay at its address while the reference is in
// use.
CompanionVectorRef CompanionVectorRef::Owned(float* vector)
{
    CompanionVectorRef ref;
    ref.m_Owned = vector;
    return ref;
}

// An index outside the table leaves the reference unset.
CompanionVectorRef CompanionVectorRef::Builtin(int index)
{
    CompanionVectorRef ref;
    if (index >= 0 && index < kShaderVecCount)
        ref.m_BuiltinIndex = index;
    return ref;
}

float* CompanionVectorRef::Get() const
{
    if (m_BuiltinIndex >= 0)
        return Builtins().vectors[m_BuiltinIndex];
    return m_Owned;
}
}

ShaderTexture::~ShaderTexture() { DetachAllTexEnvUsers(); }

// env must not be registered with another texture at this point, or that texture would keep a user
// it can no longer find by index.
void ShaderTexture::AddTexEnvUser(Prismcode::TexEnv* env)
{
    env->m_Texture = this;
    env->m_UserIndex = int(m_TexEnvUsers.size());
    m_TexEnvUsers.push_back(env);
}

// Removes in constant time by moving the last user into the gap. With users a, b, c, removing a at
// 0 gives c, b, and c's index becomes 0. A stale index, or another env at that place, changes
// nothing.
void ShaderTexture::RemoveTexEnvUser(Prismcode::TexEnv* env, int index)
{
    if (index < 0 || index >= int(m_TexEnvUsers.size()) || m_TexEnvUsers[index] != env)
        return;
    m_TexEnvUsers[index] = m_TexEnvUsers.back();
    // The removed env may itself be the last one; its own fields are cleared after this line, so
    // they still end as null and -1.
    m_TexEnvUsers[index]->m_UserIndex = index;
    m_TexEnvUsers.pop_back();
    env->m_Texture = nullptr;
    env->m_UserIndex = -1;
}

void ShaderTexture::NotifyTextureIDChanged()
{
    const TextureID id = GetTextureID();
    for (Prismcode::TexEnv* env : m_TexEnvUsers)
    {
        env->m_AssignedID = id;
        env->m_EffectiveID = id;
        env->RaiseOwnerChanged();
    }
}

void ShaderTexture::NotifyMipBiasChanged()
{
    for (Prismcode::TexEnv* env : m_TexEnvUsers)
        env->SetMipBias(GetMipBias());
}

void ShaderTexture::NotifyUVScaleChanged()
{
    for (Prismcode::TexEnv* env : m_TexEnvUsers)
        env->SetUVScale(GetUVScaleX(), GetUVScaleY());
}

void ShaderTexture::DetachAllTexEnvUsers()
{
    // The fields are cleared directly: DetachFromTexture would call RemoveTexEnvUser and change
    // the list during the loop.
    for (Prismcode::TexEnv* env : m_TexEnvUsers)
    {
        env->m_Texture = nullptr;
        env->m_UserIndex = -1;
    }
    m_TexEnvUsers.clear();
}

void SetDefaultTextureIDFunction(DefaultTextureIDFunction function) { g_DefaultTextureID = function; }
TextureID GetDefaultTextureID(TextureDimension dim) { return g_DefaultTextureID != nullptr ? g_DefaultTextureID(dim) : 0; }

namespace Prismcode
{
int32_t g_GlobalMaximumShaderLOD = INT32_MAX;

namespace
{
PropertySheet* g_GlobalSheet = nullptr;
TexEnv* g_DefaultTexEnvs = nullptr; // six, one per dimension
bool g_Initialized = false;

void ReleaseBuiltinTexEnv(TexEnv* env) { TEVLO_DELETE(env, kMemShader); }

// Without a material sheet values come from the global one, through an
// empty sheet so that they are reported as global: a display list must look
// them up again when it is played.
const ShaderValueSource& SheetOrGlobal(const PropertySheet* props)
{
    if (props != nullptr)
        return *props;
    static PropertySheet* empty = TEVLO_NEW(PropertySheet, kMemShader)();
    return *empty;
}

const ShaderValueSource& GlobalValues() { return *GetGlobalProperties(); }

const ShaderValueSources kValueSources = {&SheetOrGlobal, &GlobalValues};
}

// ---------------------------------------------------------------------------
// TexEnv

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "unknown";
}

TexEnv::TexEnv() { std::memcpy(m_Matrix, kIdentity, sizeof(m_Matrix)); }

// With a matrix name, m_Identity starts at 0, as the named matrix is looked up when the binding is
// prepared and may hold anything. m_DeclaredDimension keeps the declared kind, while m_Dimension
// later follows the assigned texture.
TexEnv::TexEnv(const char* matrixName, const char* defaultName, int32_t dimension, int32_t texGen) : TexEnv()
{
    m_DefaultName = FastPropertyName().Init(defaultName != nullptr ? defaultName : "");
    const bool hasMatrix = matrixName != nullptr && matrixName[0] != '\0';
    m_MatrixName = hasMatrix ? FastPropertyName().Init(matrixName) : -1;
    m_Identity = hasMatrix ? 0 : 1;
    m_Dimension = m_DeclaredDimension = dimension;
    m_TexGen = texGen;
}

// The copy registers itself with the texture and gets an index of its own. m_Sheet and
// m_TilingCompanion are not taken over; PropertySheet's copy constructor sets both, since the
// source's would lead into the other sheet.
TexEnv::TexEnv(const TexEnv& o)
    : m_Dimension(o.m_Dimension), m_DeclaredDimension(o.m_DeclaredDimension), m_AssignedID(o.m_AssignedID),
      m_EffectiveID(o.m_EffectiveID), m_MipBias(o.m_MipBias), m_MatrixName(o.m_MatrixName), m_Identity(o.m_Identity),
      m_TexGen(o.m_TexGen), m_DefaultName(o.m_DefaultName)
{
    std::memcpy(m_UVScale, o.m_UVScale, sizeof(m_UVScale));
    std::memcpy(m_Matrix, o.m_Matrix, sizeof(m_Matrix));
    std::memcpy(m_Tiling, o.m_Tiling, sizeof(m_Tiling));
    if (o.m_Texture != nullptr)
        o.m_Texture->AddTexEnvUser(this);
}

TexEnv::~TexEnv() { DetachFromTexture(); }

void TexEnv::DetachFromTexture()
{
    if (m_Texture != nullptr)
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
    m_Texture = nullptr;
    m_UserIndex = -1;
}

void TexEnv::RaiseOwnerChanged()
{
    if (m_Sheet != nullptr && m_Sheet->GetOwner() != nullptr)
        m_Sheet->GetOwner()->SetPropertiesChanged();
}

// The scale is multiplied by the texture's UV scale and the offset is passed through: UV scale
// (0.5, 1) with tiling (3, 2, 0.25, 0) gives (1.5, 2, 0.25, 0). It must run after a change of
// either, as the companion is a stored copy.
void TexEnv::WriteTilingCompanion() const
{
    float* companion = m_TilingCompanion.Get();
    if (companion == nullptr)
        return;
    companion[0] = m_UVScale[0] * m_Tiling[0];
    companion[1] = m_UVScale[1] * m_Tiling[1];
    companion[2] = m_Tiling[2];
    companion[3] = m_Tiling[3];
}

// Binds a texture, or with id 0 the one named by m_DefaultName. m_AssignedID keeps the id as
// given, so 0 still tells FindTexEnv that nothing was assigned, while m_EffectiveID holds the id
// that gets bound. The companion is stored but not written; callers do that afterwards with
// WriteTilingCompanion.
void TexEnv::SetTexture(TextureID id, int32_t dimension, ShaderTexture* texture, CompanionVectorRef tilingCompanion)
{
    m_TilingCompanion = tilingCompanion;
    m_AssignedID = id;
    TextureID effective = id;
    if (id == 0 && m_DefaultName != -1)
    {
        // Only a built-in texture id reads the built-in table; any other id
        // names an entry of the global sheet.
        if (GetPropertyTag(m_DefaultName) == kPropertyTagTexEnv)
        {
            const TexEnv* builtin = GetBuiltinTexEnv(GetPropertyTableIndex(m_DefaultName));
            effective = builtin != nullptr ? builtin->m_EffectiveID : 0;
        }
        else
        {
            const TexEnv* global = g_GlobalSheet != nullptr ? g_GlobalSheet->GetTexEnv(m_DefaultName) : nullptr;
            effective = global != nullptr ? global->m_EffectiveID : 0;
        }
    }
    m_EffectiveID = effective;
    m_Dimension = dimension;
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
    {
        // A binding without a texture object no longer hears of the old
        // texture's changes, which would overwrite this binding's UV scale.
        DetachFromTexture();
    }
    else
    {
        m_UVScale[0] = texture->GetUVScaleX();
        m_UVScale[1] = texture->GetUVScaleY();
        m_MipBias = texture->GetMipBias();
        // The same texture assigned again keeps its registration and index.
        if (texture != m_Texture)
        {
            DetachFromTexture();
            texture->AddTexEnvUser(this);
        }
        // A mismatch is reported, yet the texture stays bound.
        if (m_DeclaredDimension != kTexDimAny && m_DeclaredDimension != texture->GetDimension())
            ErrorString(std::string("Error assigning ") + GetTextureDimensionName(texture->GetDimension()) + " texture to " +
                GetTextureDimensionName(m_DeclaredDimension) + " texture property: Dimensions must match");
    }
}

// Changes the effective id and leaves m_AssignedID alone. The companion is dropped, so later scale
// changes write to no vector until one is set again.
void TexEnv::SetRawTexture(TextureID id, float uvScaleX, float uvScaleY)
{
    m_EffectiveID = id;
    m_MipBias = 0.0f;
    DetachFromTexture();
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_TilingCompanion = nullptr;
}

// Values within a millionth of 1, such as 1.0000005, snap to exactly 1. That branch leaves
// m_Identity as it was: going from 2 back to 1 keeps it 0, which costs the identity shortcut but
// not the right matrix.
void TexEnv::SetTextureScale(float x, float y)
{
    if (std::fabs(x - 1.0f) < 0.000001f && std::fabs(y - 1.0f) < 0.000001f)
    {
        m_Tiling[0] = m_Tiling[1] = 1.0f;
        m_Matrix[0] = m_Matrix[5] = 1.0f;
        return;
    }
    m_Tiling[0] = x;
    m_Tiling[1] = y;
    m_Identity = 0;
    m_Matrix[0] = x;
    m_Matrix[5] = y;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) < 0.000001f && std::fabs(y) < 0.000001f)
        m_Tiling[2] = m_Tiling[3] = 0.0f;
    else
    {
        m_Tiling[2] = x;
        m_Tiling[3] = y;
        m_Identity = 0;
    }
    // Elements 12 and 13 hold the translation, and m_Tiling already has the snapped offset here.
    m_Matrix[12] = m_Tiling[2];
    m_Matrix[13] = m_Tiling[3];
}

// Sets one of scale x, scale y, offset x and offset y without snapping, then rewrites the four
// matrix elements from m_Tiling, replacing what SetMatrix may have put there.
void TexEnv::SetTilingComponent(int component, float value)
{
    if (component < 0 || component > 3)
        return;
    m_Identity = 0;
    m_Tiling[component] = value;
    m_Matrix[0] = m_Tiling[0];
    m_Matrix[5] = m_Tiling[1];
    m_Matrix[12] = m_Tiling[2];
    m_Matrix[13] = m_Tiling[3];
}

void TexEnv::SetMatrix(const float matrix[16])
{
    // PrepareMatrix prefers a named matrix, so the name has to go for this one to count.
    m_MatrixName = -1;
    std::memcpy(m_Matrix, matrix, sizeof(m_Matrix));
    m_Identity = 0;
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
    RaiseOwnerChanged();
}

// The companion depends on the UV scale, so it is rewritten before the owner hears of the change.
void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    WriteTilingCompanion();
    RaiseOwnerChanged();
}

// Binds the texture with the companion the env already has. The texel vector holds the texel size
// in x and y, then the data width and height; a null texture leaves both outputs as they were.
void TexEnv::InitFromTexture(ShaderTexture* texture, float* outTexelSize, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        SetTexture(0, 0, nullptr, m_TilingCompanion);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, m_TilingCompanion);
    const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
        float(texture->GetDataHeight())};
    if (outTexelSize != nullptr)
        std::memcpy(outTexelSize, texel, sizeof(texel));
    if (builtinVectorIndex >= 0 && builtinVectorIndex < kShaderVecCount)
        std::memcpy(Builtins().vectors[builtinVectorIndex], texel, sizeof(texel));
}

void TexEnv::PrepareTextureID(int unit, TextureBinding& out) const
{
    TextureID id = m_EffectiveID;
    int32_t dimension = m_Dimension;
    // Without an id the hook's default for the declared dimension stands in, and a dimension of
    // none or any is turned into 2D to go with it.
    if (id == 0)
    {
        id = GetDefaultTextureID(TextureDimension(m_DeclaredDimension));
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    out.textureID = id;
    out.flags = (UInt32(dimension) & TextureBinding::kDimensionMask) |
        ((UInt32(m_TexGen) & 0xF) << TextureBinding::kTexGenShift);
    out.mipBias = m_MipBias;
}

// Writes the texture matrix and returns true when it is known to be identity. overrideID wins over
// m_MatrixName, and m_Matrix is used when both are -1. A looked-up matrix is never reported as
// identity, even if its values are.
bool TexEnv::PrepareMatrix(int32_t overrideID, const PropertySheet* sheet, float outMatrix[16]) const
{
    const PropertySheet* lookup = sheet != nullptr ? sheet : g_GlobalSheet;
    bool identity;
    const int32_t matrixID = overrideID != -1 ? overrideID : m_MatrixName;
    if (matrixID == -1)
    {
        std::memcpy(outMatrix, m_Matrix, sizeof(m_Matrix));
        identity = m_Identity != 0;
    }
    else
    {
        int32_t count = 0;
        const float* m = lookup != nullptr ? lookup->FindMatrix(matrixID, 16, &count) : kIdentity;
        // Identity goes in first and count elements over it; with no sheet at all count stays 0
        // and identity remains.
        std::memcpy(outMatrix, kIdentity, sizeof(kIdentity));
        std::memcpy(outMatrix, m, sizeof(float) * size_t(std::clamp(count, 0, 16)));
        identity = false;
    }
    // Scales the first two rows, translation included: an x offset of 0.5 under a UV scale of 0.5
    // becomes 0.25.
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        for (int i : {0, 4, 8, 12})
            outMatrix[i] *= m_UVScale[0];
        for (int i : {1, 5, 9, 13})
            outMatrix[i] *= m_UVScale[1];
        identity = false;
    }
    return identity;
}

void TextureBinding::Apply(const TexEnv& texEnv, int unit, int matrixOverrideID, const PropertySheet* props, TextureBinding& out)
{
    // Clearing first gives each byte of the binding a defined value. The identity flag is added
    // last, because PrepareTextureID assigns flags outright.
    std::memset(&out, 0, sizeof(out));
    texEnv.PrepareTextureID(unit, out);
    if (texEnv.PrepareMatrix(matrixOverrideID, props, out.matrix))
        out.flags |= kIdentityMatrixFlag;
}

// ---------------------------------------------------------------------------
// PropertySheet

PropertySheet::PropertySheet() = default;

// Copies the maps first, so ResolveCompanions finds the copied vectors rather than creating
// defaults. Each TexEnv is cloned, registered with its texture, and pointed at this sheet and its
// vectors.
PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject(), m_Floats(source.m_Floats), m_Vectors(source.m_Vectors), m_Arrays(source.m_Arrays),
      m_FloatStorage(source.m_FloatStorage), m_Colors(source.m_Colors), m_Ints(source.m_Ints)
{
    for (const auto& [id, entry] : source.m_TexEnvs)
    {
        TexEnvEntry copy;
        copy.texEnv = TEVLO_NEW(TexEnv, kMemShader)(*entry.texEnv);
        copy.texEnv->m_Sheet = this;
        ResolveCompanions(id, copy);
        // A built-in companion is the same vector for both sheets, and memcpy must not copy a
        // block onto itself.
        if (entry.tilingCompanion != nullptr && copy.tilingCompanion != nullptr && copy.tilingCompanion != entry.tilingCompanion)
            std::memcpy(copy.tilingCompanion, entry.tilingCompanion, sizeof(float) * 4);
        if (entry.texelSizeCompanion != nullptr && copy.texelSizeCompanion != nullptr &&
            copy.texelSizeCompanion != entry.texelSizeCompanion)
            std::memcpy(copy.texelSizeCompanion, entry.texelSizeCompanion, sizeof(float) * 4);
        copy.texEnv->m_TilingCompanion = copy.tilingCompanion;
        m_TexEnvs.emplace(id, copy);
    }
}

PropertySheet::~PropertySheet()
{
    for (auto& [id, entry] : m_TexEnvs)
        TEVLO_DELETE(entry.texEnv, kMemShader);
}

// Writes into an existing element in place, so companion references to it stay valid.
void PropertySheet::SetVector(int32_t id, const float value[4])
{
    std::memcpy(m_Vectors[id].v, value, sizeof(float) * 4);
}

void PropertySheet::SetVectorXYZW(int32_t id, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    SetVector(id, v);
}

void PropertySheet::SetVectorComponent(int32_t id, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    auto it = m_Vectors.find(id);
    if (it == m_Vectors.end())
        it = m_Vectors.emplace(id, Vector4{{0, 0, 0, 0}}).first;
    it->second.v[component] = value;
}

// Reuses the stored range while the new array fits, otherwise appends and leaves the old range
// unused. An array of 16 overwritten by 8 keeps its place with count 8; 16 values after that are
// appended, since 16 > 8.
void PropertySheet::SetValueArray(int32_t id, int32_t count, const float* values)
{
    if (count < 0)
        count = 0;
    auto it = m_Arrays.find(id);
    if (it != m_Arrays.end() && count <= it->second.count)
    {
        std::copy(values, values + count, m_FloatStorage.begin() + it->second.first);
        it->second.count = count;
        return;
    }
    const int32_t first = int32_t(m_FloatStorage.size());
    // Growing may move the storage, so pointers from GetValueArray and FindMatrix are good until
    // the next append.
    m_FloatStorage.insert(m_FloatStorage.end(), values, values + count);
    m_Arrays[id] = ArrayRange{first, count};
}

// Forms a name such as "_MainTex" + "_ST" and returns the built-in vector of that name, or else
// one in m_Vectors, added with the defaults if missing. An owned reference points into the map, so
// m_Vectors must not move its elements when it grows.
CompanionVectorRef PropertySheet::CompanionVector(int32_t id, const char* suffix, const float defaults[4])
{
    const std::string name = std::string(FastPropertyName::GetName(id)) + suffix;
    int index = 0;
    if (FindBuiltinVectorParam(name.c_str(), index) && index >= 0 && index < kShaderVecCount)
        return CompanionVectorRef::Builtin(index);
    const int32_t companion = FastPropertyName().Init(name.c_str());
    auto it = m_Vectors.find(companion);
    if (it == m_Vectors.end())
        it = m_Vectors.emplace(companion, Vector4{{defaults[0], defaults[1], defaults[2], defaults[3]}}).first;
    return CompanionVectorRef::Owned(it->second.v);
}

void PropertySheet::ResolveCompanions(int32_t id, TexEnvEntry& entry)
{
    static const float kTilingDefault[4] = {1, 1, 0, 0};
    static const float kTexelDefault[4] = {1, 1, 1, 1};
    // A reference once set is kept, which saves building the name at each access.
    if (!entry.tilingCompanion.IsSet())
        entry.tilingCompanion = CompanionVector(id, "_ST", kTilingDefault);
    if (!entry.texelSizeCompanion.IsSet())
        entry.texelSizeCompanion = CompanionVector(id, "_TexelSize", kTexelDefault);
}

// A new env has no m_TilingCompanion of its own yet; the setters pass it the entry's before they
// write the tiling.
PropertySheet::TexEnvEntry& PropertySheet::GetOrCreateTexEnv(int32_t id)
{
    auto it = m_TexEnvs.find(id);
    if (it != m_TexEnvs.end())
    {
        ResolveCompanions(id, it->second);
        return it->second;
    }
    TexEnvEntry entry;
    entry.texEnv = TEVLO_NEW(TexEnv, kMemShader)();
    entry.texEnv->m_Sheet = this;
    ResolveCompanions(id, entry);
    return m_TexEnvs.emplace(id, entry).first->second;
}

// Replaces an env already under this id, so pointers to the old one end here. Setting id 0 makes
// the env take up its default texture, and comes after ResolveCompanions because SetTexture stores
// the companion.
TexEnv& PropertySheet::AddTexEnvFromDeclaration(int32_t id, const char* matrixName, const char* defaultName, int32_t dimension, int32_t texGen)
{
    auto it = m_TexEnvs.find(id);
    if (it != m_TexEnvs.end())
    {
        TEVLO_DELETE(it->second.texEnv, kMemShader);
        m_TexEnvs.erase(it);
    }
    TexEnvEntry entry;
    entry.texEnv = TEVLO_NEW(TexEnv, kMemShader)(matrixName, defaultName, dimension, texGen);
    entry.texEnv->m_Sheet = this;
    ResolveCompanions(id, entry);
    entry.texEnv->SetTexture(0, dimension, nullptr, entry.tilingCompanion);
    entry.texEnv->WriteTilingCompanion();
    return *m_TexEnvs.emplace(id, entry).first->second.texEnv;
}

// Binds the texture and refreshes both companions. env.SetTexture resets the UV scale, so the
// tiling companion is written at the end. Null falls back to the property's default texture, with
// a texel vector of ones.
void PropertySheet::SetTexture(int32_t id, ShaderTexture* texture)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(id);
    TexEnv& env = *entry.texEnv;
    if (texture != nullptr)
    {
        env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.tilingCompanion);
        entry.texelSizeCompanion[0] = texture->GetTexelSizeX();
        entry.texelSizeCompanion[1] = texture->GetTexelSizeY();
        entry.texelSizeCompanion[2] = float(texture->GetDataWidth());
        entry.texelSizeCompanion[3] = float(texture->GetDataHeight());
        if (env.m_DeclaredDimension != kTexDimAny && env.m_DeclaredDimension != texture->GetDimension())
            ErrorString(std::string("Error assigning ") + GetTextureDimensionName(texture->GetDimension()) + " texture to " +
                GetTextureDimensionName(env.m_DeclaredDimension) + " texture property '" + FastPropertyName::GetName(id) +
                "': Dimensions must match");
    }
    else
    {
        env.SetTexture(0, 0, nullptr, entry.tilingCompanion);
        for (int i = 0; i < 4; ++i)
            entry.texelSizeCompanion[i] = 1.0f;
    }
    env.WriteTilingCompanion();
}

// SetTexture comes first because it may create the entry and resets the UV scale that the final
// write multiplies in.
void PropertySheet::SetTextureWithScaleOffset(int32_t id, ShaderTexture* texture, float sx, float sy, float ox, float oy)
{
    SetTexture(id, texture);
    TexEnvEntry& entry = GetOrCreateTexEnv(id);
    entry.texEnv->SetTextureScale(sx, sy);
    entry.texEnv->SetTextureOffset(ox, oy);
    entry.texEnv->WriteTilingCompanion();
}

// Takes a bare texture id without a ShaderTexture and treats it as 2D. The UV scale is set after
// SetTexture, which puts it back to 1. As no texture object is attached, no later change notice
// reaches this binding.
void PropertySheet::SetTextureWithTexelSize(int32_t id, TextureID texture, float width, float height, float texelX, float texelY,
    float uvScaleX, float uvScaleY)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(id);
    TexEnv& env = *entry.texEnv;
    if (texture != 0)
    {
        env.SetTexture(texture, kTexDim2D, nullptr, entry.tilingCompanion);
        env.SetUVScale(uvScaleX, uvScaleY);
        entry.texelSizeCompanion[0] = texelX;
        entry.texelSizeCompanion[1] = texelY;
        entry.texelSizeCompanion[2] = width;
        entry.texelSizeCompanion[3] = height;
    }
    else
    {
        env.SetTexture(0, 0, nullptr, entry.tilingCompanion);
        for (int i = 0; i < 4; ++i)
            entry.texelSizeCompanion[i] = 1.0f;
    }
    env.WriteTilingCompanion();
}

void PropertySheet::SetTextureOffset(int32_t id, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(id);
    // The env may lack its companion, being new or after SetRawTexture, and WriteTilingCompanion
    // would then do nothing.
    entry.texEnv->m_TilingCompanion = entry.tilingCompanion;
    entry.texEnv->SetTextureOffset(x, y);
    entry.texEnv->WriteTilingCompanion();
}

void PropertySheet::SetTextureScale(int32_t id, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(id);
    entry.texEnv->m_TilingCompanion = entry.tilingCompanion;
    entry.texEnv->SetTextureScale(x, y);
    entry.texEnv->WriteTilingCompanion();
}

void PropertySheet::SetTextureScaleOffsetComponent(int32_t id, int component, float value)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(id);
    entry.texEnv->m_TilingCompanion = entry.tilingCompanion;
    entry.texEnv->SetTilingComponent(component, value);
    entry.texEnv->WriteTilingCompanion();
}

// GetFloat, GetVector and GetInt look in this sheet alone and answer zero for a missing id; the
// Find functions go on to the global sheet.
float PropertySheet::GetFloat(int32_t id) const
{
    auto it = m_Floats.find(id);
    return it != m_Floats.end() ? it->second : 0.0f;
}

void PropertySheet::GetVector(int32_t id, float out[4]) const
{
    auto it = m_Vectors.find(id);
    std::memcpy(out, it != m_Vectors.end() ? it->second.v : kZero, sizeof(float) * 4);
}

const float* PropertySheet::GetValueArray(int32_t id, int32_t* outCount) const
{
    auto it = m_Arrays.find(id);
    if (it == m_Arrays.end())
        return nullptr;
    if (outCount != nullptr)
        *outCount = it->second.count;
    return m_FloatStorage.data() + it->second.first;
}

int32_t PropertySheet::GetInt(int32_t id) const
{
    auto it = m_Ints.find(id);
    return it != m_Ints.end() ? it->second : 0;
}

TexEnv* PropertySheet::GetTexEnv(int32_t id) const
{
    auto it = m_TexEnvs.find(id);
    return it != m_TexEnvs.end() ? it->second.texEnv : nullptr;
}

const PropertySheet::TexEnvEntry* PropertySheet::GetTexEnvEntry(int32_t id) const
{
    auto it = m_TexEnvs.find(id);
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}

bool PropertySheet::HasProperty(int32_t id) const
{
    return m_Floats.count(id) || m_Vectors.count(id) || m_Arrays.count(id) || m_TexEnvs.count(id) || m_Ints.count(id);
}

size_t PropertySheet::GetMemorySize() const
{
    return 172 + 8 * m_Floats.size() + 20 * m_Vectors.size() + 12 * m_Arrays.size() + m_FloatStorage.size() +
        16 * m_TexEnvs.size() + 8 * m_Colors.size() + 8 * m_Ints.size();
}

namespace
{
template<class Map>
const typename Map::mapped_type* FindIn(const Map& map, int32_t id)
{
    auto it = map.find(id);
    return it != map.end() ? &it->second : nullptr;
}

// The built-in slot of an id carrying exactly this tag, or -1. Each lookup
// reads a built-in table only for an id with that table's own tag; any other
// id takes the ordinary road, so no name can index past a table.
int32_t BuiltinSlot(int32_t id, uint32_t tag, int32_t count)
{
    if (GetPropertyTag(id) != tag)
        return -1;
    const int32_t index = GetPropertyTableIndex(id);
    return index < count ? index : -1;
}
}

namespace
{
// Floats and vectors are found the same way: no name, then the built-in
// vectors, then this sheet, then the global sheet, then zero.
template<class Map, class ToFloats>
const float* FindVectorValue(const Map& own, const Map* global, int32_t id,
                             PropertySource* outSource, ToFloats toFloats)
{
    PropertySource dummy;
    PropertySource& source = outSource != nullptr ? *outSource : dummy;
    if (id == -1)
    {
        source = kPropertySourceNoName;
        return kZero;
    }
    // A float read under a built-in vector's id gets the vector's first component.
    const int32_t slot = BuiltinSlot(id, kPropertyTagVector, kShaderVecCount);
    if (slot >= 0)
    {
        source = kPropertySourceBuiltin;
        return Builtins().vectors[slot];
    }
    if (const auto* v = FindIn(own, id))
    {
        source = kPropertySourceSheet;
        return toFloats(*v);
    }
    if (global != nullptr)
        if (const auto* v = FindIn(*global, id))
        {
            source = kPropertySourceGlobal;
            return toFloats(*v);
        }
    source = kPropertySourceDefault;
    return kZero;
}
}

const float* PropertySheet::FindFloat(int32_t id, PropertySource* outSource) const
{
    const bool useGlobal = g_GlobalSheet != nullptr && g_GlobalSheet != this;
    return FindVectorValue(m_Floats, useGlobal ? &g_GlobalSheet->m_Floats : nullptr, id, outSource,
                           [](const float& v) { return &v; });
}

const float* PropertySheet::FindVector(int32_t id, PropertySource* outSource) const
{
    const bool useGlobal = g_GlobalSheet != nullptr && g_GlobalSheet != this;
    return FindVectorValue(m_Vectors, useGlobal ? &g_GlobalSheet->m_Vectors : nullptr, id, outSource,
                           [](const Vector4& v) { return v.v; });
}

// Finds up to wanted floats and reports how many are there. Stored arrays shorter than wanted are
// passed over unless wanted exceeds 16: with wanted 16, an array of 12 is skipped and the search
// goes on; with wanted 64, an array of 40 is taken and count is 40. The identity fallback has 16
// floats, hence the clamp at the start.
const float* PropertySheet::FindMatrix(int32_t id, int32_t wanted, int32_t* outCount, PropertySource* outSource) const
{
    PropertySource dummy;
    PropertySource& source = outSource != nullptr ? *outSource : dummy;
    int32_t dummyCount;
    int32_t& count = outCount != nullptr ? *outCount : dummyCount;
    count = std::clamp(wanted, 0, 16);
    if (id == -1)
    {
        source = kPropertySourceNoName;
        return kIdentity;
    }
    const int32_t slot = BuiltinSlot(id, kPropertyTagMatrix, kShaderMatCount);
    if (slot >= 0)
    {
        source = kPropertySourceBuiltin;
        return Builtins().matrices[slot];
    }
    auto accept = [wanted](const ArrayRange& range) { return wanted > 16 || range.count >= wanted; };
    for (const PropertySheet* sheet : {this, (const PropertySheet*)g_GlobalSheet})
    {
        if (sheet == nullptr)
            continue;
        const ArrayRange* range = FindIn(sheet->m_Arrays, id);
        if (range != nullptr && accept(*range))
        {
            source = sheet == this ? kPropertySourceSheet : kPropertySourceGlobal;
            count = std::min(range->count, wanted);
            return sheet->m_FloatStorage.data() + range->first;
        }
    }
    source = kPropertySourceDefault;
    return kIdentity;
}

const int32_t* PropertySheet::FindInt(int32_t id, PropertySource* outSource) const
{
    PropertySource dummy;
    PropertySource& source = outSource != nullptr ? *outSource : dummy;
    if (id == -1)
    {
        source = kPropertySourceNoName;
        return &kZeroInt;
    }
    // A stored 0 counts as unset, so a nonzero global value shows through it.
    if (const int32_t* v = FindIn(m_Ints, id); v != nullptr && *v != 0)
    {
        source = kPropertySourceSheet;
        return v;
    }
    if (g_GlobalSheet != nullptr)
        if (const int32_t* v = FindIn(g_GlobalSheet->m_Ints, id); v != nullptr && *v != 0)
        {
            source = kPropertySourceGlobal;
            return v;
        }
    source = kPropertySourceDefault;
    return &kZeroInt;
}

// Tries the built-in slot, this sheet's env, that env's default texture, the global env of the
// same id, and finally the default env of the wanted dimension, so the result is never null. A
// candidate needs an assigned texture of the wanted dimension: a 2D texture asked for as a cube
// map is passed over.
const TexEnv* PropertySheet::FindTexEnv(int32_t id, int32_t wanted, PropertySource* outSource) const
{
    PropertySource dummy;
    PropertySource& source = outSource != nullptr ? *outSource : dummy;
    auto matches = [wanted](const TexEnv* env) {
        return env != nullptr && env->m_AssignedID != 0 && (wanted == kTexDimAny || env->m_Dimension == wanted);
    };
    const int32_t slot = id != -1 ? BuiltinSlot(id, kPropertyTagTexEnv, kShaderTexEnvCount) : -1;
    if (slot >= 0)
    {
        source = kPropertySourceBuiltin;
        const TexEnv* env = GetBuiltinTexEnv(slot);
        if (matches(env))
            return env;
    }
    if (const TexEnv* env = GetTexEnv(id))
    {
        source = kPropertySourceSheet;
        if (matches(env))
            return env;
        const int32_t defaultName = env->m_DefaultName;
        const int32_t defaultSlot = BuiltinSlot(defaultName, kPropertyTagTexEnv, kShaderTexEnvCount);
        if (defaultSlot >= 0)
        {
            source = kPropertySourceBuiltin;
            const TexEnv* builtin = GetBuiltinTexEnv(defaultSlot);
            if (matches(builtin))
                return builtin;
        }
        else if (g_GlobalSheet != nullptr)
        {
            source = kPropertySourceGlobal;
            const TexEnv* global = g_GlobalSheet->GetTexEnv(defaultName);
            if (matches(global))
                return global;
        }
    }
    if (g_GlobalSheet != nullptr)
    {
        const TexEnv* global = g_GlobalSheet->GetTexEnv(id);
        if (matches(global))
        {
            source = kPropertySourceGlobal;
            return global;
        }
    }
    source = kPropertySourceDefault;
    return &GetDefaultTexEnv(std::clamp(wanted, 0, 5));
}

// Unlike FindTexEnv this accepts an env without a texture, and a built-in id does not fall back to
// the sheets. Both results are -1 when no env exists.
void PropertySheet::GetTexEnvDimensionAndTexGen(int32_t id, int32_t& outDimension, int32_t& outTexGen) const
{
    const TexEnv* env = nullptr;
    const int32_t slot = id != -1 ? BuiltinSlot(id, kPropertyTagTexEnv, kShaderTexEnvCount) : -1;
    if (slot >= 0)
        env = GetBuiltinTexEnv(slot);
    else
    {
        env = GetTexEnv(id);
        if (env == nullptr && g_GlobalSheet != nullptr)
            env = g_GlobalSheet->GetTexEnv(id);
    }
    outDimension = env != nullptr ? env->m_Dimension : -1;
    outTexGen = env != nullptr ? env->m_TexGen : -1;
}

float PropertySheet::FindFloat(int32_t nameID, const void*& outSource, PropertySource& outKind) const
{
    const float* v = FindFloat(nameID, &outKind);
    outSource = v;
    return *v;
}

void PropertySheet::FindVector(int32_t nameID, float out[4], const void*& outSource, PropertySource& outKind) const
{
    const float* v = FindVector(nameID, &outKind);
    outSource = v;
    std::memcpy(out, v, sizeof(float) * 4);
}

int32_t PropertySheet::FindMatrix(int32_t nameID, float* out, int32_t capacity, const void*& outSource, PropertySource& outKind) const
{
    int32_t count = 0;
    const float* m = FindMatrix(nameID, capacity, &count, &outKind);
    outSource = m;
    // A negative capacity would otherwise reach memcpy as a huge size.
    count = std::clamp(count, 0, std::max(capacity, 0));
    std::memcpy(out, m, sizeof(float) * size_t(count));
    return count;
}

int32_t PropertySheet::FindInt(int32_t nameID, const void*& outSource, PropertySource& outKind) const
{
    const int32_t* v = FindInt(nameID, &outKind);
    outSource = v;
    return *v;
}

void PropertySheet::FindTextureBinding(int32_t nameID, int32_t matrixID, TextureDimension dim, TextureBinding& out,
    const TexEnv*& outTexEnv, PropertySource& outTextureKind, PropertySource& outMatrixKind) const
{
    const TexEnv* env = FindTexEnv(nameID, dim, &outTextureKind);
    outTexEnv = env;
    TextureBinding::Apply(*env, 0, matrixID, this, out);
    // Same precedence as in PrepareMatrix; the lookup below is made just to learn where the matrix
    // came from.
    const int32_t matrixName = matrixID != -1 ? matrixID : env->m_MatrixName;
    outMatrixKind = kPropertySourceNoName;
    if (matrixName != -1)
        FindMatrix(matrixName, 16, nullptr, &outMatrixKind);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void InitPrismcode()
{
    if (g_Initialized)
        return;
    // Set before the work, so a call to GetGlobalProperties from within it returns at once instead
    // of starting over.
    g_Initialized = true;
    g_GlobalSheet = TEVLO_NEW(PropertySheet, kMemShader)();
    // Raw memory filled by placement new, which is why DestroyDefaultTexEnvs calls the destructors
    // itself and frees the block with TEVLO_FREE. Index and dimension agree: entry 2 is the 2D
    // default.
    g_DefaultTexEnvs = static_cast<TexEnv*>(TEVLO_MALLOC(kMemShader, sizeof(TexEnv) * 6));
    for (int d = 0; d < 6; ++d)
    {
        TexEnv* env = new (&g_DefaultTexEnvs[d]) TexEnv();
        env->m_Dimension = env->m_DeclaredDimension = d;
    }
    g_GlobalMaximumShaderLOD = INT32_MAX;
    SetBuiltinTexEnvReleaseFunction(ReleaseBuiltinTexEnv);
    SetShaderValueSources(&kValueSources);
}

// Creates the sheet at first use. Between ReleaseGlobalProperties and DestroyDefaultTexEnvs it
// returns null, as g_Initialized is still set.
PropertySheet* GetGlobalProperties()
{
    InitPrismcode();
    return g_GlobalSheet;
}

const TexEnv& GetDefaultTexEnv(int32_t dimension)
{
    InitPrismcode();
    if (g_DefaultTexEnvs == nullptr)
    {
        // After shutdown: a lone neutral environment keeps lookups answering.
        static TexEnv neutral;
        return neutral;
    }
    return g_DefaultTexEnvs[std::clamp(dimension, 0, 5)];
}

// Fills a slot at its first request; the env then stays in the table, and ReleaseBuiltinTexEnv is
// registered as the way to delete it. An index outside the table gives null.
TexEnv* GetBuiltinTexEnv(int32_t index)
{
    if (index < 0 || index >= kShaderTexEnvCount)
        return nullptr;
    BuiltinShaderParamValues& values = Builtins();
    if (values.texEnvs[index] == nullptr)
    {
        SetBuiltinTexEnvReleaseFunction(ReleaseBuiltinTexEnv);
        values.texEnvs[index] = TEVLO_NEW(TexEnv, kMemShader)();
    }
    return values.texEnvs[index];
}

void ReleaseGlobalProperties()
{
    PropertySheet* sheet = g_GlobalSheet;
    // Cleared before the release, so lookups made while the sheet goes away find no global sheet
    // rather than a dying one.
    g_GlobalSheet = nullptr;
    if (sheet != nullptr)
        sheet->Release(kMemShader);
}

void DestroyDefaultTexEnvs()
{
    // With the global sheet released before, the system starts afresh at its
    // next use: an engine started again in the same process finds a sheet.
    g_Initialized = false;
    // ReleaseGlobalProperties has to run first: once g_Initialized is false, the next
    // InitPrismcode overwrites g_GlobalSheet, and a sheet still held there would be lost.
    if (g_DefaultTexEnvs == nullptr)
        return;
    for (int d = 5; d >= 0; --d)
        g_DefaultTexEnvs[d].~TexEnv();
    TEVLO_FREE(kMemShader, g_DefaultTexEnvs);
    g_DefaultTexEnvs = nullptr;
}
}
