/*
 * Converts a material's saved properties between three maps keyed by name ID and their file form,
 * and copies them to and from a shader's run-time sheet. Writing turns IDs into names and sorts
 * them; reading turns the names back into IDs of the current process. AddMissingDefaults fills
 * gaps from a shader's defaults, and ApplyToSheet pushes saved values into the properties a sheet
 * has. Texture references go through one process-wide resolver, which must be set before any of
 * them can be found.
 */
#include "Runtime/Shaders/TevloPropertySheet.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Both pointers start null, so until a resolver is set every ID resolves to no texture and every
// texture reports ID 0.
SavedTextureResolver g_TextureResolver;

// Small values the editor shows on one line.
constexpr uint32_t kCompactValueMetaFlag = 0x200000;

// The forms the maps take in a file. A property name is stored as its text:
// ids are only valid in the process that assigned them.
struct SavedName
{
    std::string name;
    // Gives the name of the stored type, not of the C++ struct; the other structs here do the
    // same.
    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class T>
    void Transfer(T& transfer) { transfer.Transfer(name, "name"); }
};

struct SavedTextureRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Texture>"; }
    template<class T>
    void Transfer(T& transfer) { transfer.TransferPPtrID(instanceID); }
};

struct SavedVector2
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // The order of these calls is the order of the stored fields. One template serves every
        // kind of transfer, so reading and writing cannot drift apart.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct SavedTexEnv
{
    SavedTextureRef texture;
    // Starts at 1 because a scale of 0 would collapse the texture coordinates; the offset starts
    // at 0.
    SavedVector2 scale{1, 1};
    SavedVector2 offset;
    static const char* GetTypeString() { return "TevloTexEnv"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(scale, "m_Scale", kCompactValueMetaFlag);
        transfer.Transfer(offset, "m_Offset", kCompactValueMetaFlag);
    }
    // 8 bytes for the texture reference and 16 for the four floats of scale and offset. ReadMap
    // relies on this in its count check, so a new field must be added here as well.
    static constexpr size_t kBytes = 8 + 16;
};

struct SavedColor
{
    float r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
    static constexpr size_t kBytes = 16;
};

template<class V>
struct SavedPair
{
    SavedName first;
    // The braces make a plain float start at 0 instead of holding an undefined value.
    V second{};
    static const char* GetTypeString() { return "pair"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        // Colours carry the compact flag on their own node.
        if constexpr (std::is_same_v<V, SavedColor>)
            transfer.Transfer(second, "second", kCompactValueMetaFlag);
        else
            transfer.Transfer(second, "second");
    }
};

// A type of its own, not a bare vector, so that the SerializeTraits specialisation below can
// present it as a map while the pairs keep their sorted order.
template<class V>
struct SavedMap
{
    std::vector<SavedPair<V>> pairs;
};

// The ToSaved and FromSaved overloads are picked by value type, which lets SortedByName and
// ReadMap work for all three maps.
SavedTexEnv ToSaved(const TevloTexEnv& e)
{
    SavedTexEnv s;
    s.texture.instanceID = e.m_Texture;
    s.scale = SavedVector2{e.m_Scale.x, e.m_Scale.y};
    s.offset = SavedVector2{e.m_Offset.x, e.m_Offset.y};
    return s;
}
float ToSaved(float f) { return f; }
SavedColor ToSaved(const ColorRGBAf& c) { return SavedColor{c.r, c.g, c.b, c.a}; }

TevloTexEnv FromSaved(const SavedTexEnv& s)
{
    TevloTexEnv e;
    e.m_Texture = s.texture.instanceID;
    e.m_Scale = Vector2f(s.scale.x, s.scale.y);
    e.m_Offset = Vector2f(s.offset.x, s.offset.y);
    return e;
}
float FromSaved(float f) { return f; }
ColorRGBAf FromSaved(const SavedColor& s) { return ColorRGBAf(s.r, s.g, s.b, s.a); }

template<class V>
constexpr size_t SavedValueBytes()
{
    if constexpr (std::is_same_v<V, float>)
        return 4;
    else
        return V::kBytes;
}

// A file lists properties by name whatever ids the writing process gave
// them, so that files do not change with the order names were first seen.
template<class V, class Map>
SavedMap<V> SortedByName(const Map& map)
{
    SavedMap<V> saved;
    saved.pairs.reserve(map.size());
    for (const auto& entry : map)
    {
        SavedPair<V> pair;
        // An ID with no known name yields null, which becomes an empty name, since a std::string
        // must not be built from null.
        const char* name = FastPropertyName::GetName(entry.first);
        pair.first.name = name != nullptr ? name : "";
        pair.second = ToSaved(entry.second);
        saved.pairs.push_back(std::move(pair));
    }
    // The comparison is by byte, so case matters: "_Zoom" comes before "_alpha" because 'Z' is 90
    // and 'a' is 97. Equal names keep the ID order of the source map, which makes the result
    // repeatable.
    std::stable_sort(saved.pairs.begin(), saved.pairs.end(), [](const SavedPair<V>& a, const SavedPair<V>& b) {
        return std::strcmp(a.first.name.c_str(), b.first.name.c_str()) < 0;
    });
    return saved;
}

// The count is checked against the bytes left before anything is read for
// it; a name seen twice keeps its first value.
template<class V, class Map>
void ReadMap(BinaryReadTransfer& transfer, Map& map)
{
    // Cleared before the count is checked, so a refused count leaves an empty map and not the old
    // values.
    map.clear();
    int32_t count = 0;
    transfer.Transfer(count, "size");
    // The size passed is the smallest an entry can take: a 4-byte name length with no text, plus
    // the value. That is 8 bytes for a float, 20 for a colour and 28 for a texture, so 100 floats
    // need at least 800 bytes.
    if (!transfer.CheckCount(count, sizeof(int32_t) + SavedValueBytes<V>()))
        return;
    CachedReader& reader = transfer.GetCachedReader();
    for (int32_t i = 0; i < count && !reader.IsOutOfBounds(); ++i)
    {
        SavedPair<V> pair;
        transfer.Transfer(pair, "data");
        // Checked again after the read, so an entry cut off by the end of the data is dropped
        // while the complete ones before it stay.
        if (reader.IsOutOfBounds())
            break;
        // Looks up or assigns this process's ID for the text, so the map's keys can differ from
        // those of the process that wrote the file.
        const int32_t id = FastPropertyName().Init(pair.first.name.c_str());
        map.emplace(id, FromSaved(pair.second));
    }
}
}

// Has to come before the Transfer methods that use it, and outside the unnamed namespace, because
// a specialisation belongs to the namespace of its primary template.
template<class V>
struct SerializeTraits<SavedMap<V>>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "map"; }
    // ReadMap does not go through here: it reads the count and the pairs itself, so its layout has
    // to match what TransferVector produces.
    template<class TransferFunction>
    static void Transfer(SavedMap<V>& data, TransferFunction& transfer) { transfer.TransferVector(data.pairs); }
};

void SetSavedTextureResolver(const SavedTextureResolver& resolver) { g_TextureResolver = resolver; }

ShaderTexture* ResolveSavedTexture(int32_t instanceID)
{
    // ID 0 means no texture and is answered here, so the registered function is never called with
    // it.
    if (instanceID == 0 || g_TextureResolver.resolve == nullptr)
        return nullptr;
    return g_TextureResolver.resolve(instanceID);
}

int32_t GetSavedTextureInstanceID(const ShaderTexture* texture)
{
    if (texture == nullptr || g_TextureResolver.instanceIDOf == nullptr)
        return 0;
    return g_TextureResolver.instanceIDOf(texture);
}

void TevloPropertySheet::Transfer(BinaryWriteTransfer& transfer)
{
    // Sorted copies are written, so the live maps keep their ID order and are not modified.
    SavedMap<SavedTexEnv> texEnvs = SortedByName<SavedTexEnv>(m_TexEnvs);
    SavedMap<float> floats = SortedByName<float>(m_Floats);
    SavedMap<SavedColor> colors = SortedByName<SavedColor>(m_Colors);
    transfer.Transfer(texEnvs, "m_TexEnvs");
    transfer.Transfer(floats, "m_Floats");
    transfer.Transfer(colors, "m_Colors");
}

void TevloPropertySheet::Transfer(BinaryReadTransfer& transfer)
{
    // The maps are told apart by position alone, so this order must match the one used for
    // writing.
    ReadMap<SavedTexEnv>(transfer, m_TexEnvs);
    ReadMap<float>(transfer, m_Floats);
    ReadMap<SavedColor>(transfer, m_Colors);
}

void TevloPropertySheet::Transfer(ReferenceRemapTransfer& transfer)
{
    // Textures are the only saved values that refer to other objects. Each ID is passed by
    // reference, so a remap changes the entry in place.
    for (auto& entry : m_TexEnvs)
        transfer.TransferPPtrID(entry.second.m_Texture);
}

void TevloPropertySheet::Transfer(TypeTreeTransfer& transfer)
{
    transfer.SetVersion(kTypeTreeVersion);
    // The maps are left empty because only the layout is described; this object's own values play
    // no part.
    SavedMap<SavedTexEnv> texEnvs;
    SavedMap<float> floats;
    SavedMap<SavedColor> colors;
    transfer.Transfer(texEnvs, "m_TexEnvs");
    transfer.Transfer(floats, "m_Floats");
    transfer.Transfer(colors, "m_Colors");
}

void TevloPropertySheet::AddMissingDefaults(const Prismcode::PropertySheet& defaults)
{
    // emplace does nothing when the key exists, which is what protects values already saved.
    for (const auto& entry : defaults.GetFloats())
        m_Floats.emplace(entry.first, entry.second);

    // A texture's tiling and texel-size vectors follow the texture; saving
    // them as colours would let a stale copy override the texture's own.
    std::set<const float*> companions;
    for (const auto& entry : defaults.GetTexEnvs())
    {
        companions.insert(entry.second.tilingCompanion);
        companions.insert(entry.second.texelSizeCompanion);
    }
    for (const auto& entry : defaults.GetVectors())
    {
        // Companions are recognised by the address of their floats, not by name, so the texture
        // entries and the vectors must come from the same sheet.
        if (companions.count(entry.second.v) != 0)
            continue;
        const float* v = entry.second.v;
        m_Colors.emplace(entry.first, ColorRGBAf(v[0], v[1], v[2], v[3]));
    }

    for (const auto& entry : defaults.GetTexEnvs())
    {
        // Without a texEnv there is no matrix to take the tiling from, so no entry is made.
        if (m_TexEnvs.count(entry.first) != 0 || entry.second.texEnv == nullptr)
            continue;
        // The matrix is stored by columns: scale sits on the diagonal at 0 and 5, translation at
        // 12 and 13. A tiling of 2, 3 with an offset of 0.5, 0 reads as m[0] = 2, m[5] = 3, m[12]
        // = 0.5 and m[13] = 0.
        const float* m = entry.second.texEnv->GetMatrix();
        // m_Texture stays 0, so ApplyToSheet later keeps the shader's declared default texture and
        // applies just the tiling.
        TevloTexEnv saved;
        saved.m_Scale = Vector2f(m[0], m[5]);
        saved.m_Offset = Vector2f(m[12], m[13]);
        m_TexEnvs.emplace(entry.first, saved);
    }
}

void TevloPropertySheet::ApplyToSheet(Prismcode::PropertySheet& sheet) const
{
    // IDs are collected first so that no setter runs while the sheet's own map is being iterated.
    // Saved properties the sheet lacks are skipped but stay saved, ready for a shader that has
    // them.
    std::vector<int32_t> ids;
    ids.reserve(sheet.GetFloats().size());
    for (const auto& entry : sheet.GetFloats())
        ids.push_back(entry.first);
    for (int32_t id : ids)
    {
        auto it = m_Floats.find(id);
        if (it != m_Floats.end())
            sheet.SetFloat(id, it->second);
    }

    const bool linear = IsActiveColorSpaceLinear();
    ids.clear();
    for (const auto& entry : sheet.GetVectors())
        ids.push_back(entry.first);
    for (int32_t id : ids)
    {
        auto it = m_Colors.find(id);
        if (it == m_Colors.end())
            continue;
        // Converted in a copy: the saved colour stays in gamma space, so applying it again does
        // not convert it twice.
        ColorRGBAf c = it->second;
        // Only properties declared as colours are converted; other vectors are plain data and pass
        // through. In linear space a red of 0.5 becomes about 0.214.
        if (linear && sheet.IsColorProperty(id))
            c = GammaToLinearSpace(c);
        sheet.SetVector(id, c.GetPtr());
    }

    ids.clear();
    for (const auto& entry : sheet.GetTexEnvs())
        ids.push_back(entry.first);
    for (int32_t id : ids)
    {
        auto it = m_TexEnvs.find(id);
        if (it == m_TexEnvs.end())
            continue;
        const TevloTexEnv& saved = it->second;
        // Null covers three cases: no texture saved, no resolver set, or an ID the resolver does
        // not know.
        ShaderTexture* texture = ResolveSavedTexture(saved.m_Texture);
        if (texture != nullptr)
            sheet.SetTextureWithScaleOffset(id, texture, saved.m_Scale.x, saved.m_Scale.y, saved.m_Offset.x, saved.m_Offset.y);
        else
        {
            // No texture: the declared default stays bound with its declared
            // dimension and the saved tiling; clearing the texture would drop
            // the dimension and bind a cube default as a 2D texture.
            sheet.SetTextureScale(id, saved.m_Scale.x, saved.m_Scale.y);
            sheet.SetTextureOffset(id, saved.m_Offset.x, saved.m_Offset.y);
        }
    }
}

// Existing entries win, so when several sheets are merged in turn the first to supply a property
// decides it: with 1 here and 5 in other, the value stays 1.
void TevloPropertySheet::Merge(const TevloPropertySheet& other)
{
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_Floats)
        m_Floats.emplace(entry.first, entry.second);
    for (const auto& entry : other.m_Colors)
        m_Colors.emplace(entry.first, entry.second);
}

void TevloPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
