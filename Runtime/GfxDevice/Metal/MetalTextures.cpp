/*
 * Keeps the Metal side of engine textures: a pooled record per texture ID with the texture and its
 * sampler settings, the fixed-function texture stages, and the uploads. An upload picks a pixel
 * format, counts the mip levels its data can fill, gets a matching texture from PrepareTexture and
 * then writes it level by level, converting where Metal lacks the source format. Binding looks the
 * record up by ID and derives a cached sampler from its settings. Combiner setup feeds per-unit
 * state and two bit masks, which tell whether vertices must supply positions or normals for
 * generated coordinates.
 */
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

// ---- The record pool

MetalTextureRecordPool::~MetalTextureRecordPool()
{
    for (Block* b = m_First; b != nullptr;)
    {
        Block* next = b->next;
        TEVLO_DELETE(b, kMemGfxDevice);
        b = next;
    }
}

MetalTextureRecordPool::Block* MetalTextureRecordPool::NewBlock()
{
    Block* b = TEVLO_NEW(Block, kMemGfxDevice)();
    // The free list is a chain of slot indices inside the block: slot 0 points to 1, 1 to 2 and so
    // on. The last slot needs no link, because freeCount tells when the chain has ended.
    for (int i = 0; i < kSlotsPerBlock - 1; ++i)
        b->slots[i].freeLink = UInt8(i + 1);
    return b;
}

MetalTextureRecord* MetalTextureRecordPool::Allocate()
{
    // The block that served the last request is tried first, and the list is searched only when
    // that block is full.
    Block* b = m_AllocateFrom != nullptr && m_AllocateFrom->freeCount > 0 ? m_AllocateFrom : nullptr;
    for (Block* s = m_First; b == nullptr && s != nullptr; s = s->next)
        if (s->freeCount > 0)
            b = s;
    if (b == nullptr)
    {
        b = NewBlock();
        // New blocks go to the end of the list. Blocks never move, so record pointers held by the
        // texture map stay valid as the pool grows.
        Block** tail = &m_First;
        while (*tail != nullptr)
            tail = &(*tail)->next;
        *tail = b;
        m_LastFreedInto = b;
    }
    m_AllocateFrom = b;
    // Takes the head of the block's free chain. For a fresh block that is slot 0, and its link
    // makes slot 1 the next head.
    MetalTextureRecord* r = &b->slots[b->firstFree];
    b->firstFree = r->freeLink;
    --b->freeCount;
    // A reused slot still has the settings of its former texture, so they are cleared here rather
    // than in Free.
    r->filter = r->wrap = r->aniso = r->flags = 0;
    r->texture.reset();
    return r;
}

void MetalTextureRecordPool::Free(MetalTextureRecord* record)
{
    if (record == nullptr)
        return;
    // Frees tend to hit the same block in a row, so the last one is checked before the list. A
    // pointer that lies in no block is ignored.
    Block* b = m_LastFreedInto != nullptr && Contains(m_LastFreedInto, record) ? m_LastFreedInto : nullptr;
    for (Block* s = m_First; b == nullptr && s != nullptr; s = s->next)
        if (Contains(s, record))
            b = s;
    if (b == nullptr)
        return;
    // Drops the pool's reference at once instead of when the slot is next used. The slot then
    // becomes the head of the chain, so the most recently freed one is handed out first.
    record->texture.reset();
    record->freeLink = b->firstFree;
    b->firstFree = UInt8(record - b->slots);
    ++b->freeCount;
    m_LastFreedInto = b;
}

int MetalTextureRecordPool::GetBlockCount() const
{
    int n = 0;
    for (Block* b = m_First; b != nullptr; b = b->next)
        ++n;
    return n;
}

MetalTextureRecordPool& GetMetalTextureRecordPool()
{
    // The pool lives on the heap behind a static pointer, so its destructor does not run at exit
    // and records stay valid during static destruction.
    static MetalTextureRecordPool* pool = TEVLO_NEW(MetalTextureRecordPool, kMemGfxDevice)();
    return *pool;
}

void MetalTextureUnitState::Reset()
{
    // Indices 0, 5, 10 and 15 are the diagonal, which makes this the identity matrix.
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // The values -1 and 255 mark colour, combiners and tex-gen mode as not set, as opposed to 0,
    // which is a usable value.
    for (float& c : combinerColor)
        c = -1.0f;
    colorCombiner = alphaCombiner = -1;
    dimension = 0;
    texGen = 255;
    identity = 1;
    projected = needsPosition = needsNormal = 0;
}

// ---- Format tables

MTLPixelFormat GetMetalTextureFormat(int32_t f, bool srgb, int32_t& upload)
{
    // The upload result is the format the pixels must have when they reach Metal. It differs from
    // f where Metal has no such layout: RGB24 data, for example, is stored as RGBA8 and must be
    // converted to RGBA32 first. For an unknown format the result is Invalid and upload stays f.
    upload = f;
    switch (f)
    {
    case kTexFormatAlpha8: return MTLPixelFormatA8Unorm;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: upload = kTexFormatRGBA4444; return MTLPixelFormatABGR4Unorm;
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case 8: upload = kTexFormatRGBA32; return srgb ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
    case 6: return MTLPixelFormatRGBA32Float;
    case kTexFormatRGB565: return MTLPixelFormatB5G6R5Unorm;
    case 9: return MTLPixelFormatR16Unorm;
    case kTexFormatBGRA32: return srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    case 17: return MTLPixelFormatRGBA16Float;
    case 30: return srgb ? MTLPixelFormatPVRTC_RGB_2BPP_sRGB : MTLPixelFormatPVRTC_RGB_2BPP;
    case 31: return srgb ? MTLPixelFormatPVRTC_RGBA_2BPP_sRGB : MTLPixelFormatPVRTC_RGBA_2BPP;
    case 32: return srgb ? MTLPixelFormatPVRTC_RGB_4BPP_sRGB : MTLPixelFormatPVRTC_RGB_4BPP;
    case 33: return srgb ? MTLPixelFormatPVRTC_RGBA_4BPP_sRGB : MTLPixelFormatPVRTC_RGBA_4BPP;
    case 41: return MTLPixelFormatEAC_R11Unorm;
    case 42: return MTLPixelFormatEAC_R11Snorm;
    case 43: return MTLPixelFormatEAC_RG11Unorm;
    case 44: return MTLPixelFormatEAC_RG11Snorm;
    case 45: return srgb ? MTLPixelFormatETC2_RGB8_sRGB : MTLPixelFormatETC2_RGB8;
    case 46: return srgb ? MTLPixelFormatETC2_RGB8A1_sRGB : MTLPixelFormatETC2_RGB8A1;
    case 47: return srgb ? MTLPixelFormatEAC_RGBA8_sRGB : MTLPixelFormatEAC_RGBA8;
    default: return MTLPixelFormatInvalid;
    }
}

// Render texture formats have their own numbering, so a value must not be passed to the other
// table: 9 is RG11B10Float here but R16Unorm for uploaded textures. The sRGB flag has no effect on
// formats without an sRGB variant.
MTLPixelFormat GetMetalRenderTextureFormat(int32_t f, bool srgb)
{
    switch (f)
    {
    case 0:
    case 20: return srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
    case 2: return MTLPixelFormatRGBA16Float;
    case 4: return MTLPixelFormatB5G6R5Unorm;
    case 5: return MTLPixelFormatABGR4Unorm;
    case 6: return MTLPixelFormatA1BGR5Unorm;
    case 7: return srgb ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
    case 8: return MTLPixelFormatRGB10A2Unorm;
    case 9: return MTLPixelFormatRG11B10Float;
    case 11: return MTLPixelFormatRGBA32Float;
    case 12: return MTLPixelFormatRG32Float;
    case 13: return MTLPixelFormatRG16Float;
    case 14: return MTLPixelFormatR32Float;
    case 15: return MTLPixelFormatR16Float;
    case 16: return srgb ? MTLPixelFormatR8Unorm_sRGB : MTLPixelFormatR8Unorm;
    case 17: return MTLPixelFormatRGBA32Uint;
    case 18: return MTLPixelFormatRG32Uint;
    case 19: return MTLPixelFormatR32Uint;
    default: return MTLPixelFormatInvalid;
    }
}

int32_t GetTextureFormatForMetalReadback(MTLPixelFormat format)
{
    if (format == MTLPixelFormatRGBA8Unorm || format == MTLPixelFormatRGBA8Unorm_sRGB)
        return kTexFormatRGBA32;
    if (format == MTLPixelFormatRGBA16Float)
        return 17;
    // BGRA32 is also the answer for formats that have no match, so a caller must compare the row
    // size with the texture's before it trusts the result.
    return kTexFormatBGRA32;
}

// ---- Device slots

namespace
{
bool IsPVRTC(int32_t format) { return format >= 30 && format <= 33; }
}

MetalTextureRecord* GfxDeviceMetal::FindTextureRecord(TextureID id) const
{
    const TextureIDMap& map = GetTextureIDMap();
    auto it = map.find(id);
    return it != map.end() ? static_cast<MetalTextureRecord*>(it->second) : nullptr;
}

MetalTextureRecord* MetalCreateTextureRecord(const MTLRef<MTLTexture>& texture)
{
    // The record is not entered in the texture map; whoever receives it has to register or free
    // it.
    MetalTextureRecord* r = GetMetalTextureRecordPool().Allocate();
    r->texture = texture;
    return r;
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID id)
{
    // The result is the texture itself, not the pointer to a reference that SetTextureForID
    // expects, so it can't be passed back there.
    MetalTextureRecord* r = FindTextureRecord(id);
    return r != nullptr ? r->texture.get() : nullptr;
}

// The native texture of SetTextureForID is a pointer to an MTLRef<MTLTexture>.
void GfxDeviceMetal::SetTextureForID(TextureID tid, void* nativeTex)
{
    MetalSetTextureForID(tid, nativeTex != nullptr ? *static_cast<MTLRef<MTLTexture>*>(nativeTex) : nullptr, false);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* record) { SetTextureForID(texture, record); }

void MetalSetTextureForID(TextureID id, const MTLRef<MTLTexture>& texture, bool external)
{
    TextureIDMap& map = GetTextureIDMap();
    auto it = map.find(id);
    if (it != map.end() && it->second != nullptr)
    {
        // An existing record stays and just its texture changes, so filter, wrap and flags
        // survive. The external argument counts only when a record is created.
        static_cast<MetalTextureRecord*>(it->second)->texture = texture;
        return;
    }
    MetalTextureRecord* r = GetMetalTextureRecordPool().Allocate();
    r->texture = texture;
    // Bit 2 marks an external texture and bit 1 one with mipmaps; SetTextureParams rewrites bit 1
    // and keeps bit 2.
    r->flags = external ? 2 : 0;
    // Assigning by index covers both an ID that is new and one whose entry is null.
    map[id] = r;
}

void MetalReleaseTextureForID(TextureID id)
{
    TextureIDMap& map = GetTextureIDMap();
    auto it = map.find(id);
    if (it == map.end())
        return;
    GetMetalTextureRecordPool().Free(static_cast<MetalTextureRecord*>(it->second));
    map.erase(it);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    MetalTextureRecord* r = FindTextureRecord(texture);
    // The allocation is registered under the texture's address, so it has to be unregistered while
    // the record still holds the texture.
    if (r != nullptr && r->texture)
        UnregisterExternalAllocation(r->texture.get());
    ForgetTextureMemoryBytes(texture);
    MetalReleaseTextureForID(texture);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode filter, TextureWrapMode wrap,
    int32_t anisoLevel, bool hasMipMap, int32_t)
{
    MetalTextureRecord* r = FindTextureRecord(texture);
    if (r == nullptr)
        return;
    // The values are clamped to fit their bytes in the sampler key. Every wrap mode other than
    // repeat is stored as 1, which GetSamplerState turns into clamp to edge.
    r->filter = UInt8(std::clamp<int32_t>(filter, 0, 2));
    r->wrap = UInt8(wrap == kTexWrapRepeat ? 0 : 1);
    r->aniso = UInt8(std::clamp<int32_t>(anisoLevel, 0, 255));
    r->flags = UInt8((r->flags & 2) | (hasMipMap ? 1 : 0));
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    MetalTextureRecord* r = FindTextureRecord(texture);
    if (r != nullptr && r->texture && name != nullptr)
        r->texture->setLabel(name);
}

MTLRef<MTLSamplerState> GfxDeviceMetal::GetSamplerState(UInt32 key)
{
    auto it = m_SamplerCache.find(key);
    if (it != m_SamplerCache.end())
        return it->second;
    // The key holds filter, wrap and anisotropy in its three low bytes. Key 0x040002 means filter
    // 2, wrap 0 and anisotropy 4: linear filtering within and between mip levels, repeating, with
    // up to 4 samples.
    const int filter = int(key & 0xFF), wrap = int((key >> 8) & 0xFF), aniso = int((key >> 16) & 0xFF);
    MTLSamplerDescriptor d;
    d.minFilter = d.magFilter = filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
    d.mipFilter = filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest;
    // Metal accepts an anisotropy from 1 to 16, so 0 keeps the descriptor's default and larger
    // values become 16.
    if (aniso != 0)
        d.maxAnisotropy = uint64_t(std::min(aniso, 16));
    d.rAddressMode = d.sAddressMode = d.tAddressMode = wrap == 0 ? MTLSamplerAddressModeRepeat : MTLSamplerAddressModeClampToEdge;
    char label[64];
    snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", filter, wrap);
    d.label = label;
    MTLRef<MTLSamplerState> state = GetMTLDevice().newSamplerStateWithDescriptor(d);
    m_SamplerCache[key] = state;
    return state;
}

bool GfxDeviceMetal::BindTexture(ShaderType kind, int32_t unit, int32_t samplerUnit, TextureID id)
{
    MetalTextureRecord* r = FindTextureRecord(id);
    // EnsureRenderPass comes before the encoder is fetched, since bindings belong to an open
    // encoder. A false result tells SetTexture that nothing was bound.
    if (r == nullptr || !EnsureRenderPass())
        return false;
    MTLRenderCommandEncoder* encoder = GetEncoder();
    if (encoder == nullptr)
        return false;
    MTLRef<MTLSamplerState> sampler = GetSamplerState(r->SamplerKey());
    if (kind == kShaderFragment)
    {
        encoder->setFragmentTexture(r->texture, uint64_t(unit));
        encoder->setFragmentSamplerState(sampler, uint64_t(samplerUnit));
    }
    else
    {
        encoder->setVertexTexture(r->texture, uint64_t(unit));
        encoder->setVertexSamplerState(sampler, uint64_t(samplerUnit));
    }
    return true;
}

void GfxDeviceMetal::SetTexture(ShaderType kind, int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension, float)
{
    // Units come from shader text: the binding cache has 32 per kind and
    // the argument tables 31.
    if (kind < 0 || kind >= kShaderTypeCount || unit < 0 || unit >= kMTLMaxBindIndex || samplerUnit < 0 || samplerUnit >= kMTLMaxBindIndex)
    {
        ErrorString("Metal: texture unit out of range");
        return;
    }
    // Skips the encoder call when the unit already holds this ID. The cache must be dropped
    // whenever a new encoder starts, as that one has no bindings.
    if (m_BoundTextures[kind][unit] == texture)
        return;
    // The cache is updated after a successful bind only, so a texture whose record does not exist
    // yet is tried again on the next call.
    if (BindTexture(kind, unit, samplerUnit, texture))
        m_BoundTextures[kind][unit] = texture;
}

void GfxDeviceMetal::SetTextureTransform(int32_t unit, TextureDimension dim, int32_t texGen, bool identity, const float matrix[16])
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnits)
        return;
    MetalTextureUnitState& u = m_TextureUnits[unit];
    u.texGen = UInt8(texGen);
    // Modes 2 and 3 compute coordinates from the vertex position and modes 1, 4 and 5 from the
    // normal. Other modes need neither.
    u.needsPosition = texGen == 2 || texGen == 3;
    u.needsNormal = texGen == 1 || texGen == 4 || texGen == 5;
    if (identity || matrix == nullptr)
    {
        for (int i = 0; i < 16; ++i)
            u.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    else
        std::memcpy(u.matrix, matrix, sizeof(u.matrix));
    u.identity = identity ? 1 : 0;
    // Elements 3, 7, 11 and 15 form the matrix's last row. If it is 0, 0, 0, 1, the fourth
    // coordinate stays 1 and no divide is needed; any other row marks a 2D texture as projected.
    u.projected = dim == kTexDim2D && !identity &&
        !(u.matrix[3] == 0.0f && u.matrix[7] == 0.0f && u.matrix[11] == 0.0f && u.matrix[15] == 1.0f);
    // The masks hold one bit per unit. Mode 2 on unit 3 sets bit 3, value 8, in the position mask
    // and clears it in the normal mask.
    const UInt32 bit = 1u << unit;
    m_TexGenPositionMask = u.needsPosition ? (m_TexGenPositionMask | bit) : (m_TexGenPositionMask & ~bit);
    m_TexGenNormalMask = u.needsNormal ? (m_TexGenNormalMask | bit) : (m_TexGenNormalMask & ~bit);
}

TextureCombinersHandle GfxDeviceMetal::CreateTextureCombiners(int32_t count, const TextureCombinerDesc* texEnvs,
    const Prismcode::PropertySheet* props, bool, bool)
{
    MetalTextureCombiners* c = TEVLO_NEW(MetalTextureCombiners, kMemGfxDevice)();
    c->count = std::clamp(count, 0, 8);
    // Only the pointer is kept, and SetTextureCombiners reads through it later, so the
    // descriptions must outlive the handle. The stage headers below are real copies.
    c->descs = texEnvs;
    // Stage descriptions are 56-byte records that begin with the texture
    // name, the matrix name and the two combiner words.
    const UInt8* bytes = reinterpret_cast<const UInt8*>(texEnvs);
    for (int i = 0; i < c->count && bytes != nullptr; ++i)
        std::memcpy(&c->stages[i], bytes + size_t(i) * 56, sizeof(MetalTextureCombiners::Stage));
    // With a sheet, each stage keeps the tex-gen mode its texture property
    // had when the combiners were made; 15 leaves the binding's own.
    const TextureCombinerStageReader* reader = GetTextureCombinerStageReader();
    if (props != nullptr && texEnvs != nullptr && reader != nullptr && reader->stageTexGen != nullptr)
        for (int i = 0; i < c->count; ++i)
        {
            const int32_t texGen = reader->stageTexGen(texEnvs, i, props);
            // Each stage has four bits. Mode 3 on stage 2 puts 3 into bits 8 to 11, and a mode
            // outside 0 to 14 is stored as 15.
            const UInt32 nibble = texGen >= 0 && texGen < 15 ? UInt32(texGen) : 0xFu;
            c->texGenOverrides = (c->texGenOverrides & ~(0xFu << (4 * i))) | (nibble << (4 * i));
        }
    return c;
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (textureCombiners != nullptr)
        TEVLO_DELETE(static_cast<MetalTextureCombiners*>(textureCombiners), kMemGfxDevice);
    textureCombiners = nullptr;
}

void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle handle, const Prismcode::PropertySheet* props)
{
    const auto* c = static_cast<const MetalTextureCombiners*>(handle);
    if (c == nullptr)
        return;
    static const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Prismcode::TextureBinding bindings[8];
    float colors[8][4];
    const TextureCombinerStageReader* reader = GetTextureCombinerStageReader();
    const int count = std::min(c->count, 8);
    for (int i = 0; i < count; ++i)
    {
        // Each stage starts as a plain 2D binding with an identity matrix and a zero colour, so it
        // is well defined even if no reader fills it in.
        std::memset(&bindings[i], 0, sizeof(bindings[i]));
        bindings[i].flags = UInt32(kTexDim2D) | UInt32(Prismcode::TextureBinding::kIdentityMatrixFlag);
        std::memcpy(bindings[i].matrix, kIdentityMatrix, sizeof(kIdentityMatrix));
        for (float& v : colors[i])
            v = 0.0f;
        // The shader system reads the stage's texture environment and colour
        // from the sheet; the device knows neither.
        if (reader != nullptr && reader->resolve != nullptr && c->descs != nullptr)
            reader->resolve(c->descs, i, props, bindings[i], colors[i]);
        // The override is applied after the reader has run, because the reader writes the same
        // flags.
        const UInt32 texGen = (c->texGenOverrides >> (4 * i)) & 0xFu;
        if (texGen != 0xFu)
            bindings[i].flags = (bindings[i].flags & ~UInt32(Prismcode::TextureBinding::kTexGenMask)) |
                (texGen << Prismcode::TextureBinding::kTexGenShift);
    }
    // The arrays live on this stack frame, so they are valid only until this call returns.
    SetTextureCombinersThreadable(handle, bindings, colors);
}

void GfxDeviceMetal::SetTextureCombinersThreadable(const TextureCombinersHandle& handle, const Prismcode::TextureBinding* texEnvData,
    const float texColors[][4])
{
    const MetalTextureCombiners* c = static_cast<const MetalTextureCombiners*>(handle);
    if (c == nullptr)
        return;
    m_TextureStageCount = std::min(c->count, 8);
    for (int i = 0; i < m_TextureStageCount; ++i)
    {
        // Textures go first, then the combiner fields of the same unit. Null bindings leave the
        // unit's texture and matrix as they are and set its dimension to 2D.
        if (texEnvData != nullptr)
            SetTextureFromTexEnv(i, i, texEnvData[i]);
        MetalTextureUnitState& u = m_TextureUnits[i];
        if (texColors != nullptr)
            std::memcpy(u.combinerColor, texColors[i], sizeof(u.combinerColor));
        u.colorCombiner = int32_t(c->stages[i].colorCombiner);
        u.alphaCombiner = int32_t(c->stages[i].alphaCombiner);
        u.dimension = texEnvData != nullptr ? UInt8(texEnvData[i].GetDimension()) : UInt8(kTexDim2D);
    }
    // Units past the last stage may still have bits from an earlier, longer setup. They have to
    // go, because the checks for any unit test the whole mask without looking at the stage count.
    for (int i = m_TextureStageCount; i < 8; ++i)
    {
        m_TexGenPositionMask &= ~(1u << i);
        m_TexGenNormalMask &= ~(1u << i);
    }
}

bool GfxDeviceMetal::IsPositionRequiredForTexGen(int32_t unit) const
{
    // Generated coordinates belong to the fixed-function path, so an active vertex program makes
    // the answer false whatever the unit's mode.
    return unit >= 0 && unit < m_TextureStageCount && unit < 8 && !m_ActivePrograms[kShaderVertex] && m_TextureUnits[unit].needsPosition;
}
bool GfxDeviceMetal::IsNormalRequiredForTexGen(int32_t unit) const
{
    return unit >= 0 && unit < m_TextureStageCount && unit < 8 && !m_ActivePrograms[kShaderVertex] && m_TextureUnits[unit].needsNormal;
}
bool GfxDeviceMetal::IsPositionRequiredForTexGenAny() const { return m_TexGenPositionMask != 0 && !m_ActivePrograms[kShaderVertex]; }
bool GfxDeviceMetal::IsNormalRequiredForTexGenAny() const { return m_TexGenNormalMask != 0 && !m_ActivePrograms[kShaderVertex]; }

// ---- Uploads

MetalTextureRecord* GfxDeviceMetal::PrepareTexture(TextureID id, MTLTextureType type, int32_t width, int32_t height, int32_t depth,
    int32_t format, int32_t levels, bool srgb, double memoryScale)
{
    int32_t upload;
    // The upload format is not needed here; callers ask for it themselves with the same format and
    // sRGB flag.
    const MTLPixelFormat pixelFormat = GetMetalTextureFormat(format, srgb, upload);
    MetalTextureRecord* r = FindTextureRecord(id);
    // A texture is reused only while it keeps its type, size, format and
    // level count; any other upload to the id gets a new one.
    if (r != nullptr && r->texture && r->texture->textureType() == type && r->texture->width() == uint64_t(width) &&
        r->texture->height() == uint64_t(height) && r->texture->depth() == uint64_t(depth) && r->texture->pixelFormat() == pixelFormat &&
        r->texture->mipmapLevelCount() == uint64_t(levels))
        return r;
    MTLTextureDescriptor d;
    d.textureType = type;
    d.width = uint64_t(width);
    d.height = uint64_t(height);
    d.depth = uint64_t(depth);
    d.pixelFormat = pixelFormat;
    d.mipmapLevelCount = uint64_t(levels);
    MTLRef<MTLTexture> texture = GetMTLDevice().newTextureWithDescriptor(d);
    // The old texture's accounting is removed before the record lets go of it, since the
    // registration is keyed by its address.
    if (r != nullptr && r->texture)
        UnregisterExternalAllocation(r->texture.get());
    if (r == nullptr)
    {
        MetalSetTextureForID(id, texture, false);
        r = FindTextureRecord(id);
    }
    else
        r->texture = texture;
    if (texture)
    {
        // A full mip chain adds 1/4 + 1/16 and so on, about a third. A 256 by 256 RGBA32 texture
        // is 262144 bytes, or 348651 with mips. The scale is 6 for a cube and the depth for a 3D
        // texture.
        const double size = double(CalculateImageSizeWith32BitRGB(width, height, format)) * (levels > 1 ? 1.33 : 1.0) * memoryScale;
        RegisterExternalAllocation(texture.get(), size_t(size), nullptr, __FILE__, __LINE__);
        RecordTextureMemoryBytes(id, uint64_t(size));
    }
    else
        ForgetTextureMemoryBytes(id);
    return r;
}

void GfxDeviceMetal::UploadTextureLevel(const UInt8* src, int32_t srcFormat, int32_t width, int32_t height, MTLTexture& texture,
    int32_t uploadFormat, int32_t level, int32_t slice, int32_t z)
{
    std::vector<UInt8, StlAllocatorWithLabel<UInt8, kMemTexture>> converted;
    if (srcFormat != uploadFormat)
    {
        // The margin leaves room behind the last pixel for the blitter, and the buffer lives until
        // replaceRegion has taken the data.
        converted.assign(size_t(CalculateImageSize(width, height, uploadFormat)) + GetImageMarginBytes(), 0);
        BlitImage from, to;
        from.width = to.width = width;
        from.height = to.height = height;
        from.rowBytes = GetRowBytesFromWidthAndFormat(width, srcFormat);
        to.rowBytes = GetRowBytesFromWidthAndFormat(width, uploadFormat);
        // The cast only satisfies the blit structure's type; the source image is read, not
        // written.
        from.pixels = const_cast<UInt8*>(src);
        to.pixels = converted.data();
        MakeBlitPixelFormat(from.format, srcFormat);
        MakeBlitPixelFormat(to.format, uploadFormat);
        Blit(to, from, 0);
        src = converted.data();
    }
    const bool pvrtc = IsPVRTC(uploadFormat);
    // Metal requires both sizes to be 0 for PVRTC data. For the others a row is the size of an
    // image one pixel high, so levels are packed without padding.
    const uint64_t rowBytes = pvrtc ? 0 : uint64_t(CalculateImageSize(width, 1, uploadFormat));
    const uint64_t imageBytes = pvrtc ? 0 : uint64_t(CalculateImageSize(width, height, uploadFormat));
    texture.replaceRegion(MTLRegionMake3D(0, 0, uint64_t(z), uint64_t(width), uint64_t(height), 1), uint64_t(level), uint64_t(slice), src,
        rowBytes, imageBytes);
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension, const UInt8* srcData, int32_t srcSize, int32_t width,
    int32_t height, int32_t format, int32_t mipCount, UInt32, int32_t skipMipLevels, int32_t, int32_t colorSpace)
{
    if (width <= 0 || height <= 0 || srcData == nullptr || srcSize <= 0)
        return;
    mipCount = std::max(mipCount, 1);
    // The cap of 30 keeps the shifts within an int, and the last level can't be skipped.
    int skip = std::clamp(skipMipLevels, 0, std::min(mipCount - 1, 30));
    // Skipping must not shrink either side below 8. With a width of 64 and a skip of 4 the side
    // would be 4, so the skip drops to 3.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    // The device limit outweighs the requested skip: a 4096 texture with a limit of 2048 starts at
    // level 1, if the data has one.
    while (skip < mipCount - 1 && skip < 30 && std::max(width >> skip, height >> skip) > gGraphicsCaps.textureSizeLimit)
        ++skip;
    uint64_t offset = 0;
    // The source still contains the skipped levels, so their bytes are stepped over to reach the
    // first one used.
    for (int i = 0; i < skip; ++i)
        offset += CalculateImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
    int32_t w = std::max(width >> skip, 1), h = std::max(height >> skip, 1);
    int32_t levels = mipCount - skip;
    // No level is small enough, so a single-pixel texture takes its place and the ID remains
    // usable. The nested call has one level of size 1 and does not come back here.
    if (std::max(w, h) > gGraphicsCaps.textureSizeLimit)
    {
        static const UInt8 kFallback[4] = {0xFF, 0x80, 0x80, 0xFF};
        UploadTexture2D(texture, kTexDim2D, kFallback, 4, 1, 1, kTexFormatARGB32, 1, 0, 0, 0, 0);
        return;
    }
    // Levels are uploaded while the data holds them; the first level that
    // does not fit ends the upload (and sets the level count).
    int32_t fitting = 0;
    for (uint64_t at = offset; fitting < levels; ++fitting)
    {
        // A 4 by 4 RGBA32 texture with three levels needs 64 + 16 + 4 bytes. With 80 bytes of data
        // two levels fit, and the texture is made with two. The overflow value is tested first, so
        // that it never enters the sum.
        const uint64_t size = CalculateImageSize(std::max(w >> fitting, 1), std::max(h >> fitting, 1), format);
        if (size == kImageSizeOverflow || at + size > uint64_t(srcSize))
            break;
        at += size;
    }
    if (fitting == 0)
    {
        ErrorString("Metal: texture data is smaller than its top level");
        return;
    }
    int32_t upload;
    GetMetalTextureFormat(format, colorSpace == 1, upload);
    // The texture gets exactly the fitting levels, so none is left without data.
    MetalTextureRecord* r = PrepareTexture(texture, MTLTextureType2D, w, h, 1, format, fitting, colorSpace == 1, 1.0);
    if (r == nullptr || !r->texture)
        return;
    for (int level = 0; level < fitting; ++level)
    {
        const int32_t lw = std::max(w >> level, 1), lh = std::max(h >> level, 1);
        UploadTextureLevel(srcData + offset, format, lw, lh, *r->texture, upload, level, 0, 0);
        // The step uses the source format, not the upload format, because the data is laid out in
        // the former. The sizes repeat those of the counting loop, so reads end inside srcSize.
        offset += CalculateImageSize(lw, lh, format);
    }
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t mipLevel, int32_t x,
    int32_t y, int32_t width, int32_t height, int32_t format, int32_t)
{
    MetalTextureRecord* r = FindTextureRecord(texture);
    if (r == nullptr || !r->texture || srcData == nullptr || mipLevel < 0 || uint64_t(mipLevel) >= r->texture->mipmapLevelCount())
        return;
    // Clip the rectangle to the level; the source rows keep their stride.
    const int64_t lw = int64_t(r->texture->levelWidth(uint64_t(mipLevel))), lh = int64_t(r->texture->levelHeight(uint64_t(mipLevel)));
    const int64_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, lw), y1 = std::min<int64_t>(int64_t(y) + height, lh);
    // The data must hold the whole unclipped rectangle, not merely the visible part. Compressed
    // formats are refused, as their blocks can't be cut at arbitrary pixels.
    if (x1 <= x0 || y1 <= y0 || rowBytes <= 0 || int64_t(height) * rowBytes > srcSize || IsCompressedTextureFormat(format))
        return;
    const int64_t bpp = GetBytesFromTextureFormat(format);
    // Skips the source rows and pixels that were clipped away. With x at -2 and y at -1 the copy
    // starts one row and two pixels into the data. The pixels are not converted, so they must
    // already have the texture's layout.
    const UInt8* first = srcData + (y0 - y) * rowBytes + (x0 - x) * bpp;
    r->texture->replaceRegion(MTLRegionMake2D(uint64_t(x0), uint64_t(y0), uint64_t(x1 - x0), uint64_t(y1 - y0)), uint64_t(mipLevel), first,
        uint64_t(rowBytes));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t faceDataSize, int32_t size,
    int32_t format, int32_t mipCount, UInt32, int32_t colorSpace)
{
    // Six faces of equal size must be present; the product is made in 64 bits so that it can't
    // wrap.
    if (size <= 0 || srcData == nullptr || faceDataSize <= 0 || int64_t(faceDataSize) * 6 > srcSize)
        return;
    // Levels below the format's smallest size are left out. For formats 32 and 33 that size is 16,
    // whose own chain has 5 levels, so a 256 cube with 9 levels keeps 5, from 256 down to 16. A
    // shorter chain keeps one level.
    const int minSize = (format == 32 || format == 33) ? 16 : std::max(GetTextureFormatMinMipSize(format), 1);
    const int minCount = CalculateMipMapCount3(minSize, minSize, 1);
    int32_t levels = mipCount >= minCount ? mipCount - minCount + 1 : 1;
    // Levels must fit the face data.
    uint64_t total = 0;
    int32_t fitting = 0;
    for (; fitting < levels; ++fitting)
    {
        const int32_t s = std::max(size >> fitting, 1);
        total += CalculateImageSize(s, s, format);
        // Each face has to hold its levels within faceDataSize, so one count serves all six.
        if (total > uint64_t(faceDataSize))
            break;
    }
    if (fitting == 0)
        return;
    int32_t upload;
    GetMetalTextureFormat(format, colorSpace == 1, upload);
    MetalTextureRecord* r = PrepareTexture(texture, MTLTextureTypeCube, size, size, 1, format, fitting, colorSpace == 1, 6.0);
    if (r == nullptr || !r->texture)
        return;
    for (int face = 0; face < 6; ++face)
    {
        // Faces are found by their fixed stride, not by the end of the previous one, since a face
        // may contain levels that are not uploaded.
        const UInt8* data = srcData + int64_t(face) * faceDataSize;
        for (int level = 0; level < fitting; ++level)
        {
            const int32_t s = std::max(size >> level, 1);
            UploadTextureLevel(data, format, s, s, *r->texture, upload, level, face, 0);
            data += CalculateImageSize(s, s, format);
        }
    }
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const UInt8* srcData, int32_t srcSize, int32_t width, int32_t height,
    int32_t depth, int32_t format, int32_t mipCount, UInt32)
{
    if (width <= 0 || height <= 0 || depth <= 0 || srcData == nullptr || IsCompressedTextureFormat(format))
        return;
    mipCount = std::max(mipCount, 1);
    uint64_t total = 0;
    int32_t fitting = 0;
    for (; fitting < mipCount; ++fitting)
    {
        // Depth halves with each level like width and height, but not below 1: an 8 by 8 by 4
        // texture is followed by 4 by 4 by 2, 2 by 2 by 1 and 1 by 1 by 1.
        total += CalculateImageSize(std::max(width >> fitting, 1), std::max(height >> fitting, 1), format) *
            uint64_t(std::max(depth >> fitting, 1));
        if (total > uint64_t(srcSize))
            break;
    }
    if (fitting == 0)
        return;
    int32_t upload;
    GetMetalTextureFormat(format, false, upload);
    MetalTextureRecord* r = PrepareTexture(texture, MTLTextureType3D, width, height, depth, format, fitting, false, double(depth));
    if (r == nullptr || !r->texture)
        return;
    const UInt8* data = srcData;
    for (int level = 0; level < fitting; ++level)
    {
        const int32_t w = std::max(width >> level, 1), h = std::max(height >> level, 1), d = std::max(depth >> level, 1);
        // The slices of one level lie next to each other before the next level begins, and each is
        // uploaded as a 2D image at depth z.
        for (int z = 0; z < d; ++z)
        {
            UploadTextureLevel(data, format, w, h, *r->texture, upload, level, 0, z);
            data += CalculateImageSize(w, h, format);
        }
    }
}

void MetalInstallDefaultTexture(TextureID id)
{
    static MTLRef<MTLTexture>* defaultTexture = nullptr;
    MetalContext& context = GetMetalContext();
    // One small texture is made on the first call that finds a device and is then shared by all
    // IDs installed here. Without a device the call does nothing, and a later one tries again.
    if (defaultTexture == nullptr && context.device)
    {
        defaultTexture = TEVLO_NEW(MTLRef<MTLTexture>, kMemGfxDevice)();
        *defaultTexture = context.device->newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false));
    }
    if (defaultTexture == nullptr)
        return;
    MetalSetTextureForID(id, *defaultTexture, false);
    // The entry exists now, since the line above creates it when needed.
    MetalTextureRecord* r = static_cast<MetalTextureRecord*>(GetTextureIDMap()[id]);
    // Samples linearly without blending mip levels and clamps to the edge. The mask clears the
    // mipmap bit and keeps the external one.
    r->filter = 1;
    r->wrap = 1;
    r->aniso = 1;
    r->flags &= 2;
}

void MetalSetPlaceholderTexture(TextureID id) { MetalInstallDefaultTexture(id); }
