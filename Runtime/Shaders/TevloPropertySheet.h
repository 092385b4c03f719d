#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Vector2.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;
class ShaderTexture;

namespace Prismcode
{
class PropertySheet;
}

// A saved texture property: tiling, offset and the texture's instance ID
// (0 for none).
struct TevloTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    int32_t m_Texture = 0;

    bool operator==(const TevloTexEnv& o) const { return m_Scale == o.m_Scale && m_Offset == o.m_Offset && m_Texture == o.m_Texture; }
};

// Saved textures are object references; the texture classes (the texture
// module registers them) say which texture an instance ID names and which ID
// a texture has. Without them no reference resolves.
struct SavedTextureResolver
{
    ShaderTexture* (*resolve)(int32_t instanceID) = nullptr;
    int32_t (*instanceIDOf)(const ShaderTexture* texture) = nullptr;
};
void SetSavedTextureResolver(const SavedTextureResolver& resolver);
ShaderTexture* ResolveSavedTexture(int32_t instanceID);
int32_t GetSavedTextureInstanceID(const ShaderTexture* texture);

// The saved properties of a material: what its file stores, what survives a
// change of shader and what its run-time sheet is filled from. Keys are
// property name ids; files store the names' texts, in name order.
class TevloPropertySheet
{
public:
    template<class V>
    using PropertyMap = std::map<int32_t, V, std::less<int32_t>, StlAllocatorWithLabel<std::pair<const int32_t, V>, kMemShader>>;
    using TexEnvMap = PropertyMap<TevloTexEnv>;
    using FloatMap = PropertyMap<float>;
    using ColorMap = PropertyMap<ColorRGBAf>;

    enum { kTypeTreeVersion = 2 };
    static const char* GetTypeString() { return "TevloPropertySheet"; }

    void Transfer(BinaryWriteTransfer& transfer);
    void Transfer(BinaryReadTransfer& transfer);
    void Transfer(ReferenceRemapTransfer& transfer);
    void Transfer(TypeTreeTransfer& transfer);

    // Gives every property of a shader's default sheet a saved entry; saved
    // values are never changed.
    void AddMissingDefaults(const Prismcode::PropertySheet& defaults);
    // Writes the saved values of the properties the sheet has into it.
    void ApplyToSheet(Prismcode::PropertySheet& sheet) const;
    // Takes the entries of `other` that this sheet lacks.
    void Merge(const TevloPropertySheet& other);
    void Clear();

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
