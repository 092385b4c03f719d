/*
 * Packs a mesh's channels, indices and skin into bit vectors and rebuilds the mesh from them.
 * Compress takes its bit counts from the level and drops what can be rebuilt: the z of normals and
 * tangents, kept as a sign, and the fourth skin weight of a vertex. Decompress first checks counts
 * and decodes into temporaries, and then writes the mesh. Both sides rely on the same layouts,
 * such as the second UV set following the first and weights counted in steps of 1/31, so a change
 * to one needs the same change in the other.
 */
#include "Runtime/Meshes/CompressedMesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

struct LevelBits
{
    int positions, uvs, normals;
};

// At level 1 a position takes 3 x 20 = 60 bits where three floats take 96; at level 3 it takes 30.
// Tangents use the bit count of the normals.
LevelBits BitsForLevel(int level)
{
    switch (level)
    {
        case 1: return {20, 16, 8};
        case 2: return {16, 10, 8};
        case 3: return {10, 8, 6};
        default: return {0, 0, 0};
    }
}

// A full weight is 31 steps, the most five bits can hold. The packed lists have no marks between
// vertices: a running sum that reaches 31 is what ends one, so packer and unpacker must agree on
// this number.
constexpr int kWeightSteps = 31;

// Only float channels can be packed straight from the vertex block.
bool HasFloatChannel(const VertexData& vd, int channel)
{
    return vd.HasChannel(channel) && vd.GetChannel(channel).format == kChannelFormatFloat && vd.GetDataPtr() != nullptr;
}

// Writes up to three weights per vertex and one bone for each. A fourth influence adds just its
// bone, since its weight is whatever the first three leave of 31.
void PackSkin(CompressedMesh& out, const std::vector<BoneInfluence>& skin)
{
    TempVector<uint32_t> weights, bones;
    weights.reserve(skin.size() * 3);
    bones.reserve(skin.size() * 4);
    for (const BoneInfluence& b : skin)
    {
        // Index of the last non-zero influence. Zeros before it are still written, because the
        // decoder fills the slots in order. With all four weights zero it stays 0, and the first
        // bone ends up with the full weight.
        int last = 0;
        for (int j = 3; j >= 1; --j)
            if (b.weight[j] != 0.0f)
            {
                last = j;
                break;
            }
        int sum = 0;
        const size_t firstOfVertex = weights.size();
        // Stops once the sum reaches 31: the decoder then moves to the next vertex and would read
        // a further weight as that vertex's first.
        for (int j = 0; j < 3 && j <= last && sum <= kWeightSteps - 1; ++j)
        {
            const int w = FloatToIntSaturated(b.weight[j] * float(kWeightSteps), 0, kWeightSteps, 0);
            weights.push_back(uint32_t(w));
            bones.push_back(uint32_t(b.boneIndex[j]));
            sum += w;
        }
        // The decoder reads a fourth bone in just this case: three weights that sum to less than
        // 31.
        if (last == 3 && sum <= kWeightSteps - 1)
            bones.push_back(uint32_t(b.boneIndex[3]));
        // Conversion to steps can leave the sum short, and the decoder would then take the next
        // vertex's weights for this one. The last weight takes up the rest: steps 20 and 10 become
        // 20 and 11.
        if (last < 3 && sum <= kWeightSteps - 1 && weights.size() > firstOfVertex)
            weights.back() += uint32_t(kWeightSteps - sum);
    }
    out.m_Weights.PackInts(weights.data(), weights.size());
    out.m_BoneIndices.PackInts(bones.data(), bones.size());
}

// The weight walk of the decoder; false when it would run past the last
// vertex, runs out of bone indices or meets a weight above 31.
bool UnpackSkin(const CompressedMesh& in, uint32_t vertexCount, std::vector<BoneInfluence>& skin, std::string& reason)
{
    // A vertex has at most four influences: a longer list is damage, and is
    // refused before its count sizes anything.
    const uint64_t most = uint64_t(vertexCount) * 4;
    if (!in.m_Weights.IsConsistent() || !in.m_BoneIndices.IsConsistent() || in.m_Weights.m_NumItems > most ||
        in.m_BoneIndices.m_NumItems > most)
    {
        reason = "its compressed skin is damaged";
        return false;
    }
    TempVector<uint32_t> weights(in.m_Weights.m_NumItems), bones(in.m_BoneIndices.m_NumItems);
    if (!in.m_Weights.UnpackInts(weights.data()) || !in.m_BoneIndices.UnpackInts(bones.data()))
    {
        reason = "its compressed skin is damaged";
        return false;
    }
    skin.assign(vertexCount, BoneInfluence());
    size_t bone = 0;
    uint32_t vertex = 0;
    int slot = 0;
    uint32_t sum = 0;
    // Weights 31, 10, 21 with bones 4, 7, 2 decode to a first vertex wholly on bone 4 and a second
    // with 10/31 on bone 7 and 21/31 on bone 2.
    for (uint32_t w : weights)
    {
        if (vertex >= vertexCount || w > uint32_t(kWeightSteps) || bone >= bones.size())
        {
            reason = "its compressed skin does not match its vertices";
            return false;
        }
        BoneInfluence& b = skin[vertex];
        b.weight[slot] = float(w) / float(kWeightSteps);
        b.boneIndex[slot] = int32_t(bones[bone++]);
        sum += w;
        if (sum < uint32_t(kWeightSteps))
        {
            // A third weight that still leaves the sum short means a fourth influence, whose
            // weight is the remainder: steps 20, 5 and 3 give it 3/31.
            if (slot == 2)
            {
                if (bone >= bones.size())
                {
                    reason = "its compressed skin does not match its vertices";
                    return false;
                }
                b.weight[3] = float(kWeightSteps - sum) / float(kWeightSteps);
                b.boneIndex[3] = int32_t(bones[bone++]);
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else
                ++slot;
        }
        else
        {
            for (int k = slot + 1; k < 4; ++k)
            {
                b.weight[k] = 0.0f;
                b.boneIndex[k] = 0;
            }
            ++vertex;
            slot = 0;
            sum = 0;
        }
    }
    return true;
}

// x and y stored, z rebuilt from the unit length.
Vector3f RebuildUnit(float x, float y, bool positiveZ)
{
    // For x 0.6 and y 0 this is 0.64, so z is 0.8. Quantising can push x and y just outside the
    // unit circle, which makes it negative; a square root would then give NaN, so z stays 0 and x
    // and y are scaled back to unit length.
    const float t = 1.0f - x * x - y * y;
    float z = 0.0f;
    if (t >= 0.0f)
        z = std::sqrt(t);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }
    return Vector3f(x, y, positiveZ ? z : -z);
}

bool Sized(const PackedBitVector& v, uint64_t items) { return v.m_NumItems == items && v.IsConsistent(); }
bool Sized(const PackedIntVector& v, uint64_t items) { return v.m_NumItems == items && v.IsConsistent(); }
} // namespace

void CompressedMesh::Compress(CompressedMesh& out, const Mesh& mesh, int level)
{
    // Starting from empty vectors leaves a channel the mesh lacks with no items, which is how
    // Decompress sees that it is absent.
    out = CompressedMesh();
    const LevelBits bits = BitsForLevel(level);
    const VertexData& vd = mesh.GetVertexData();
    const uint32_t n = mesh.GetVertexCount();

    if (HasFloatChannel(vd, kChannelVertex))
    {
        const ChannelInfo& c = vd.GetChannel(kChannelVertex);
        const StreamInfo& s = vd.GetStream(c.stream);
        out.m_Vertices.PackFloats(reinterpret_cast<const float*>(vd.GetDataPtr() + s.offset + c.offset), 3, s.stride, n, bits.positions, false);
    }

    const std::vector<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    TempVector<uint16_t> indices(indexBytes.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    out.m_Triangles.PackInts16(indices.data(), indices.size());

    // Channels already laid out in half floats or bytes cannot be packed
    // from here; dropping them silently would lose data unnoticed.
    for (int channel : {kChannelVertex, kChannelNormal, kChannelTexCoord0, kChannelTexCoord1, kChannelTangent})
        if (vd.HasChannel(channel) && !HasFloatChannel(vd, channel))
        {
            ErrorString("Mesh compression needs float vertex channels: channels in other formats are dropped.");
            break;
        }

    const bool uv0 = HasFloatChannel(vd, kChannelTexCoord0);
    const bool uv1 = HasFloatChannel(vd, kChannelTexCoord1);
    if (uv0)
    {
        // Both sets go into one vector, all of set 0 and then all of set 1, so set 1 of vertex i
        // sits at n + i. A lone set 1 would have the same item count as a lone set 0, and the
        // decoder has just the count to go by.
        TempVector<Vector2f> uvs(size_t(n) * (uv1 ? 2 : 1));
        mesh.GetUv(0, uvs.data());
        if (uv1)
            mesh.GetUv(1, uvs.data() + n);
        out.m_UV.PackFloats(reinterpret_cast<const float*>(uvs.data()), 2, sizeof(Vector2f), uvs.size(), bits.uvs, true);
    }
    else if (uv1)
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    if (HasFloatChannel(vd, kChannelNormal))
    {
        TempVector<Vector3f> normals(n);
        mesh.GetNormals(normals.data());
        // Two floats are taken from each three-float stride, so z is skipped; its sign goes into
        // m_NormalSigns.
        out.m_Normals.PackFloats(reinterpret_cast<const float*>(normals.data()), 2, sizeof(Vector3f), n, bits.normals, false);
        TempVector<uint32_t> signs(n);
        for (uint32_t i = 0; i < n; ++i)
            signs[i] = normals[i].z > 0.0f ? 1u : 0u;
        out.m_NormalSigns.PackInts(signs.data(), signs.size());
    }

    if (HasFloatChannel(vd, kChannelTangent))
    {
        TempVector<Vector4f> tangents(n);
        mesh.GetTangents(tangents.data());
        out.m_Tangents.PackFloats(reinterpret_cast<const float*>(tangents.data()), 2, sizeof(Vector4f), n, bits.normals, false);
        // Two signs per tangent: z at i * 2 and w right behind it. Just the sign of w survives, so
        // it decodes as 1 or -1.
        TempVector<uint32_t> signs(size_t(n) * 2);
        for (uint32_t i = 0; i < n; ++i)
        {
            signs[i * 2] = tangents[i].z > 0.0f ? 1u : 0u;
            signs[i * 2 + 1] = tangents[i].w > 0.0f ? 1u : 0u;
        }
        out.m_TangentSigns.PackInts(signs.data(), signs.size());
    }

    // Colours need no float format: GetColors32 hands them over as four bytes, which are kept as
    // one 32-bit integer whatever the level.
    if (vd.HasChannel(kChannelColor) && vd.GetDataPtr() != nullptr)
    {
        TempVector<ColorRGBA32> colors(n);
        mesh.GetColors32(colors.data());
        TempVector<uint32_t> packed(n);
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(&packed[i], &colors[i], 4);
        out.m_Colors.PackInts(packed.data(), packed.size());
    }

    if (!mesh.GetSkin().empty())
        PackSkin(out, mesh.GetSkin());
}

bool CompressedMesh::Decompress(const CompressedMesh& in, Mesh& mesh, std::string& reason)
{
    // Set ahead for the exits that give no reason of their own; steps with a more exact cause
    // overwrite it, and success clears it.
    reason = "its compressed block does not match its vertex count";
    if (!in.m_Vertices.IsConsistent() || in.m_Vertices.m_NumItems % 3 != 0 || in.m_Vertices.m_NumItems / 3 > kMeshMaxVertices)
        return false;
    const uint32_t n = in.m_Vertices.m_NumItems / 3;
    const bool hasNormals = in.m_Normals.m_NumItems != 0;
    const bool hasTangents = in.m_Tangents.m_NumItems != 0;
    const bool hasColors = in.m_Colors.m_NumItems != 0;
    const bool hasUv0 = in.m_UV.m_NumItems != 0;
    // The count alone tells the UV sets apart: for 10 vertices, 20 items are one set and 40 are
    // two.
    const bool hasUv1 = uint64_t(in.m_UV.m_NumItems) == uint64_t(n) * 4 && n != 0;
    // With no positions n is 0, so stored normals, tangents, colours or UVs are refused here too.
    // These checks come before the counts size the buffers below.
    if (!in.m_Triangles.IsConsistent() || (hasUv0 && !hasUv1 && !Sized(in.m_UV, uint64_t(n) * 2)) || (hasUv1 && !in.m_UV.IsConsistent()) ||
        (hasNormals && (!Sized(in.m_Normals, uint64_t(n) * 2) || !Sized(in.m_NormalSigns, n))) ||
        (hasTangents && (!Sized(in.m_Tangents, uint64_t(n) * 2) || !Sized(in.m_TangentSigns, uint64_t(n) * 2))) ||
        (hasColors && !Sized(in.m_Colors, n)) ||
        (in.m_BindPoses.m_NumItems != 0 && (in.m_BindPoses.m_NumItems % 16 != 0 || !in.m_BindPoses.IsConsistent())))
        return false;

    // Items of zero bits take no bytes, so the file bounds none of their
    // count: a list of nothing but zeros (every index 0, every bind-pose
    // value the start) longer than any real mesh holds is damage, and would
    // only ask for gigabytes.
    constexpr uint32_t kMaxZeroBitItems = 1u << 20;
    if ((in.m_Triangles.m_BitSize == 0 && in.m_Triangles.m_NumItems > kMaxZeroBitItems) ||
        (in.m_BindPoses.m_BitSize == 0 && in.m_BindPoses.m_NumItems > kMaxZeroBitItems))
        return false;

    // Everything is decoded into temporaries first, so a refusal leaves the
    // mesh untouched.
    TempVector<uint16_t> indices(in.m_Triangles.m_NumItems);
    if (!in.m_Triangles.UnpackInts16(indices.data()))
    {
        reason = "its compressed indices are damaged";
        return false;
    }
    std::vector<BoneInfluence> skin;
    if (in.m_Weights.m_NumItems != 0 && !UnpackSkin(in, n, skin, reason))
        return false;

    TempVector<Vector3f> positions(n);
    TempVector<Vector2f> uvs(hasUv0 ? size_t(n) * (hasUv1 ? 2 : 1) : 0);
    TempVector<float> normalXY(hasNormals ? size_t(n) * 2 : 0), tangentXY(hasTangents ? size_t(n) * 2 : 0);
    TempVector<uint32_t> normalSigns(hasNormals ? n : 0), tangentSigns(hasTangents ? size_t(n) * 2 : 0), colors(hasColors ? n : 0);
    TempVector<float> poses(in.m_BindPoses.m_NumItems);
    // The presence tests must come first in each condition: an absent channel has an empty buffer,
    // whose element 0 may not be touched.
    if ((n != 0 && !in.m_Vertices.UnpackFloats(&positions[0].x, 3, sizeof(Vector3f), 0, n)) ||
        (hasUv0 && !in.m_UV.UnpackFloats(&uvs[0].x, 2, sizeof(Vector2f), 0, int64_t(uvs.size()))) ||
        (hasNormals && (!in.m_Normals.UnpackFloats(normalXY.data(), 2, 2 * sizeof(float), 0, n) || !in.m_NormalSigns.UnpackInts(normalSigns.data()))) ||
        (hasTangents &&
            (!in.m_Tangents.UnpackFloats(tangentXY.data(), 2, 2 * sizeof(float), 0, n) || !in.m_TangentSigns.UnpackInts(tangentSigns.data()))) ||
        (hasColors && !in.m_Colors.UnpackInts(colors.data())) ||
        (!poses.empty() && !in.m_BindPoses.UnpackFloats(poses.data(), 16, 16 * sizeof(float), 0, -1)))
        return false;

    uint32_t channels = 0;
    if (n != 0)
        channels |= ChannelBit(kChannelVertex);
    if (hasNormals)
        channels |= ChannelBit(kChannelNormal);
    if (hasColors)
        channels |= ChannelBit(kChannelColor);
    if (hasUv0)
        channels |= ChannelBit(kChannelTexCoord0);
    if (hasUv1)
        channels |= ChannelBit(kChannelTexCoord1);
    if (hasTangents)
        channels |= ChannelBit(kChannelTangent);

    // The packed data has passed its checks by now; from here on the mesh itself is written.
    mesh.m_IndexBuffer.resize(indices.size() * 2);
    if (!indices.empty())
        std::memcpy(mesh.m_IndexBuffer.data(), indices.data(), mesh.m_IndexBuffer.size());
    mesh.m_Skin.clear();
    // Decoded as floats; the awake lays the channels out as the mesh asks.
    const StreamsLayout& streams = !skin.empty() || !mesh.m_Shapes.channels.empty() ? kStreamsLayoutSkinned : kStreamsLayoutDefault;
    // The old vertices go first, and Resize then lays out a block with just the channels found
    // above. A null data pointer counts as failure only when there are vertices to store.
    mesh.m_VertexData.Deallocate();
    if (!mesh.m_VertexData.Resize(n, channels, streams, kChannelsLayoutFloat) || (n != 0 && mesh.m_VertexData.GetDataPtr() == nullptr))
    {
        reason = "its vertices could not be allocated";
        return false;
    }
    mesh.m_Skin = std::move(skin);
    const VertexData& vd = mesh.m_VertexData;
    if (n != 0)
    {
        StrideIterator<Vector3f> p = vd.MakeStrideIterator<Vector3f>(kChannelVertex);
        for (uint32_t i = 0; i < n; ++i)
            p[i] = positions[i];
    }
    if (hasUv0)
    {
        StrideIterator<Vector2f> t0 = vd.MakeStrideIterator<Vector2f>(kChannelTexCoord0);
        for (uint32_t i = 0; i < n; ++i)
            t0[i] = uvs[i];
        if (hasUv1)
        {
            StrideIterator<Vector2f> t1 = vd.MakeStrideIterator<Vector2f>(kChannelTexCoord1);
            for (uint32_t i = 0; i < n; ++i)
                t1[i] = uvs[n + i];
        }
    }
    // Without stored poses the mesh keeps the bind poses it has, which matters because Compress
    // packs none. With them, 32 floats make two matrices.
    if (!poses.empty())
    {
        mesh.m_BindPose.resize(poses.size() / 16);
        for (size_t m = 0; m < mesh.m_BindPose.size(); ++m)
            std::memcpy(mesh.m_BindPose[m].GetPtr(), &poses[m * 16], 16 * sizeof(float));
    }
    if (hasNormals)
    {
        StrideIterator<Vector3f> out = vd.MakeStrideIterator<Vector3f>(kChannelNormal);
        for (uint32_t i = 0; i < n; ++i)
            out[i] = RebuildUnit(normalXY[i * 2], normalXY[i * 2 + 1], normalSigns[i] != 0);
    }
    if (hasTangents)
    {
        StrideIterator<Vector4f> out = vd.MakeStrideIterator<Vector4f>(kChannelTangent);
        for (uint32_t i = 0; i < n; ++i)
        {
            // The first sign of the pair restores z, the second becomes w, where 0 gives -1.
            const Vector3f t = RebuildUnit(tangentXY[i * 2], tangentXY[i * 2 + 1], tangentSigns[i * 2] != 0);
            out[i] = Vector4f(t.x, t.y, t.z, tangentSigns[i * 2 + 1] != 0 ? 1.0f : -1.0f);
        }
    }
    if (hasColors)
    {
        StrideIterator<ColorRGBA32> out = vd.MakeStrideIterator<ColorRGBA32>(kChannelColor);
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(static_cast<void*>(&out[i]), &colors[i], 4);
    }
    reason.clear();
    return true;
}
