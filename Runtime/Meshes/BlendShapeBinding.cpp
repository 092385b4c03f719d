/*
 * Resolves animation curve names to blend-shape channels and passes values to a skinned renderer.
 * GenerateBinding turns a name into a hash, GetValueClassID turns that hash into a channel index
 * of the renderer's mesh, and only then do GetFloatValue and SetFloatValue have a target to work
 * on. Two further methods convert between channel indices and property paths.
 */
#include "Runtime/Meshes/BlendShapeBinding.h"

#include <charconv>
#include <cstring>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"

namespace
{
constexpr const char kPrefix[] = "blendShape.";
constexpr const char kPathPrefix[] = "m_BlendShapeWeights.Array.data[";

struct CrcTable
{
    uint32_t entries[256];
    CrcTable()
    {
        // Each entry is the CRC step for one byte value, done bit by bit: 128 shifts down to 1 in
        // seven rounds, and the eighth turns it into 0xEDB88320.
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
} // namespace

uint32_t BlendShapeNameHash(const char* text, size_t length)
{
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const CrcTable table;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = table.entries[(crc ^ uint8_t(text[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t BlendShapeNameHash(const std::string& text) { return BlendShapeNameHash(text.data(), text.size()); }

float BlendshapePropertyBinding::GetFloatValue(const BlendShapeBoundCurve& bound) const
{
    return bound.target != nullptr ? bound.target->GetBlendShapeWeight(int(bound.attribute)) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(const BlendShapeBoundCurve& bound, float value) const
{
    if (bound.target != nullptr)
        bound.target->SetBlendShapeWeight(int(bound.attribute), value);
}

bool BlendshapePropertyBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    const size_t prefix = sizeof(kPrefix) - 1;
    if (objectReferenceCurve || name == nullptr || std::strncmp(name, kPrefix, prefix) != 0)
        return false;
    // Just the part behind the prefix is hashed, so "blendShape.smile" stores the hash of "smile".
    // On the failing path above, attribute is left as it was.
    attribute = BlendShapeNameHash(name + prefix, std::strlen(name + prefix));
    return true;
}

int BlendshapePropertyBinding::GetValueClassID(SkinnedMeshRenderer& target, uint32_t attribute, BlendShapeBoundCurve& bound) const
{
    const Mesh* mesh = target.GetMesh();
    if (mesh == nullptr)
        return -1;
    const int index = mesh->GetBlendShapeData().GetChannelIndexByHash(attribute);
    if (index < 0)
        return -1;
    // The index belongs to the mesh the renderer has now. Both fields are written only once the
    // lookup has succeeded.
    bound.attribute = uint32_t(index);
    bound.target = &target;
    return kValueClassID;
}

std::string BlendshapePropertyBinding::AttributeNameFromPropertyPath(const char* path, Object* target) const
{
    const size_t prefix = sizeof(kPathPrefix) - 1;
    auto* renderer = dynamic_cast<SkinnedMeshRenderer*>(target);
    if (path == nullptr || renderer == nullptr || std::strncmp(path, kPathPrefix, prefix) != 0)
        return "";
    const Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return "";
    const char* begin = path + prefix;
    int index = -1;
    const std::from_chars_result r = std::from_chars(begin, begin + std::strlen(begin), index);
    const BlendShapeData& data = mesh->GetBlendShapeData();
    // from_chars accepts a minus sign and reports a number too large for int, so both are refused
    // here along with an index past the last channel.
    if (r.ec != std::errc() || r.ptr == begin || index < 0 || size_t(index) >= data.channels.size())
        return "";
    return std::string(kPrefix) + data.GetChannelName(index);
}

std::string BlendshapePropertyBinding::PropertyPathFromBinding(uint32_t channelIndex) const
{
    return std::string(kPathPrefix) + std::to_string(channelIndex) + "]";
}
