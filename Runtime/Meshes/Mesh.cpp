/*
 * Holds a mesh's vertices, 16-bit indices, sub-meshes, skin and blend shapes on the CPU and keeps
 * a device buffer in step with them. Setters of vertices and indices wait for the render thread,
 * change the CPU data, set dirty flags and notify the users; GetSharedVBO later uploads what is
 * dirty or newly asked for. Loaded data is validated first, and an invalid mesh is emptied.
 * Sub-meshes lie back to back in one index buffer, so resizing one shifts those after it. A mesh
 * that is not readable may lose its CPU copies after upload, so code that touches vertices checks
 * for the block.
 */
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/IntermediateRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Meshes/MeshSerialization.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Objects/MessageDescriptor.h"

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Starting with one empty sub-mesh lets SetTriangles on sub-mesh 0 pass its range check
    // without a call to SetSubMeshCount.
    m_SubMeshes.resize(1);
}

Mesh::~Mesh()
{
    // This has to run before the user list is cleared, because it sends the delete message to the
    // objects in that list.
    MainThreadCleanup();
    m_ObjectUsers.Clear();
    NotifyAllIntermediateRenderers(m_IntermediateUsers, 0);
    m_CollisionCache.Cleanup();
}

bool Mesh::ReleaseMainThreadResources()
{
    MainThreadCleanup();
    return true;
}

// Blocks until the render thread has passed the fence, if one is pending. The flag is cleared
// afterwards, so further calls return at once. Call it before changing or freeing memory that a
// queued draw may still read.
void Mesh::WaitOnRenderThreadUse()
{
    if (!m_FencePending)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(m_Fence);
    m_FencePending = false;
}

// Tells intermediate renderers and object users about a change. The delete message is recognised
// by the address of its descriptor, so callers must pass the global kOnDidModifyMeshDelete itself;
// a copy would be treated as an ordinary change.
void Mesh::NotifyUsers(const MessageDescriptor& message)
{
    // A receiver may leave the list while it is told (a renderer switching
    // meshes), so the walk takes the nodes one at a time.
    NotifyAllIntermediateRenderers(m_IntermediateUsers, &message == &kOnDidModifyMeshDelete ? 0 : 1);
    ListWalker<ListNode<Object>> walker(m_ObjectUsers);
    while (ListNode<Object>* node = walker.Next())
    {
        MessageData data(Mesh::kClassID, intptr_t(this));
        SendMessageToObject(**node, message, data);
    }
}

// Waits for the render thread, tells the users while the buffer and ID still exist, and then
// releases both. The fields are reset to null and zero, so a second call, such as the destructor's
// after ReleaseMainThreadResources, does not release them twice.
void Mesh::MainThreadCleanup()
{
    WaitOnRenderThreadUse();
    if (!m_ObjectUsers.empty() || !m_IntermediateUsers.empty())
        NotifyUsers(kOnDidModifyMeshDelete);
    m_CollisionCache.Cleanup();
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
    m_BufferChannels = 0;
    if (m_InternalMeshID != 0)
        GetMeshIDFreeList().Release(m_InternalMeshID);
    m_InternalMeshID = 0;
}

void Mesh::AwakeOnLoadingThread()
{
    NamedObject::AwakeOnLoadingThread();
    m_CollisionCache.PrecookOnLoadingThread(*this, m_MeshUsageFlags);
}

// Validation comes first so that the later steps never work on indices or skin data that failed
// it. A refused mesh carries on through the same steps as an empty one.
void Mesh::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    std::string reason;
    if (!ValidateMeshData(reason))
        RefuseAndEmpty(reason);
    // The upload below may free the CPU vertices and indices, so the collision cache is woken
    // while they are still there.
    m_CollisionCache.AwakeFromLoad(awakeMode);
    UploadMeshData();
    // An ID of 0 means none is held. Waking the mesh again keeps the one it has.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = GetMeshIDFreeList().Allocate();
}

void Mesh::RefuseAndEmpty(const std::string& reason)
{
    ErrorStringObject(FormatString("The mesh '%s' cannot be used: %s.", GetName(), reason.c_str()), GetInstanceID());
    Clear();
}

// Empties the mesh down to a single empty sub-mesh. With keepVertexLayout the channel mask stays,
// so vertices added later get the same channels; otherwise the channels go as well.
void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    if (!keepVertexLayout)
    {
        // The swap moves the old vertex data into the local, which releases it at the end of this
        // block.
        VertexData empty;
        m_VertexData.Swap(empty);
    }
    else
        ResizeVertices(0, m_VertexData.GetChannelMask());
    m_IndexBuffer.clear();
    m_SubMeshes.assign(1, SubMesh());
    m_Skin.clear();
    m_BindPose.clear();
    m_Shapes = BlendShapeData();
    m_LocalAABB = AABB::zero;
    m_IndicesOnlyOnDevice = false;
    DropSkinCaches();
    // The position bit is added even if no channel is left, so the vertices are marked dirty
    // whatever the mask holds.
    SetChannelsDirty(m_VertexData.GetChannelMask() | ChannelBit(kChannelVertex), true);
}

// ---- validation

bool Mesh::ValidateMeshData(std::string& reason) const
{
    // Checks run from the vertex block outwards and stop at the first failure. The reason is
    // written only when the result is false.
    const uint32_t n = m_VertexData.GetVertexCount();
    const char* vertexReason = nullptr;
    if (!m_VertexData.IsValidAfterRead(vertexReason))
    {
        reason = vertexReason;
        return false;
    }
    if (n > kMeshMaxVertices)
    {
        reason = "it has more vertices than 16-bit indices can address";
        return false;
    }
    // A missing block is accepted when the indices live only on the device, as UploadMeshData
    // leaves a mesh that gave up its CPU copies.
    if (n > 0 && m_VertexData.GetDataPtr() == nullptr && !m_IndicesOnlyOnDevice)
    {
        reason = "its vertex data is missing";
        return false;
    }
    if ((m_IndexBuffer.size() & 1) != 0)
    {
        reason = "its index buffer has an odd number of bytes";
        return false;
    }
    // Sub-meshes must follow one another without gaps or overlaps. If the first has 6 indices it
    // ends at byte 12, and the second has to start at exactly 12. SetSubMeshCount and
    // SetIndicesWithFlags depend on this. The sums are 64-bit so that large counts cannot wrap
    // past the size test.
    uint64_t expected = 0;
    for (const SubMesh& s : m_SubMeshes)
    {
        const uint64_t end = uint64_t(s.firstByte) + 2ull * s.indexCount;
        if (s.firstByte != expected || end > m_IndexBuffer.size())
        {
            reason = "a sub-mesh lies outside the index buffer";
            return false;
        }
        expected = end;
    }
    // The whole buffer is checked, including indices that no sub-mesh covers.
    const UInt16* indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data());
    for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
        if (indices[i] >= n)
        {
            reason = "an index refers to a vertex past the vertex count";
            return false;
        }
    // An empty skin is valid; otherwise there is one influence per vertex, which lets the skinning
    // code use a vertex number as an index into m_Skin.
    if (!m_Skin.empty() && m_Skin.size() != n)
    {
        reason = "its bone weights do not match its vertex count";
        return false;
    }
    // An unused slot with index 0 and weight 0 passes even when there are no bind poses. The
    // unsigned cast turns a negative index into a huge one, so it fails the same comparison.
    for (const BoneInfluence& b : m_Skin)
        for (int k = 0; k < 4; ++k)
            if (uint32_t(b.boneIndex[k]) >= m_BindPose.size() && (b.weight[k] != 0.0f || b.boneIndex[k] != 0))
            {
                reason = "a bone index is outside the bind poses";
                return false;
            }
    for (const BlendShapeVertex& v : m_Shapes.vertices)
        if (v.index >= n)
        {
            reason = "a blend-shape vertex refers to a vertex past the vertex count";
            return false;
        }
    for (const MeshBlendShape& s : m_Shapes.shapes)
        if (uint64_t(s.firstVertex) + s.vertexCount > m_Shapes.vertices.size())
        {
            reason = "a blend shape lies outside the blend-shape vertices";
            return false;
        }
    // Frames are positions in the shapes array. Negative values are rejected first, and the sum is
    // widened so that two large ints cannot overflow.
    for (const MeshBlendShapeChannel& c : m_Shapes.channels)
        if (c.frameIndex < 0 || c.frameCount < 0 || int64_t(c.frameIndex) + c.frameCount > int64_t(m_Shapes.shapes.size()))
        {
            reason = "a blend-shape channel lies outside the blend shapes";
            return false;
        }
    if (!m_Shapes.fullWeights.empty() && m_Shapes.fullWeights.size() != m_Shapes.shapes.size())
    {
        reason = "its blend-shape weights do not match its blend shapes";
        return false;
    }
    return true;
}

// ---- vertices

StreamsLayout Mesh::GetStreamsLayout() const
{
    // The answer depends on m_Skin and the blend-shape channels, so the vertices need another
    // ResizeVertices after either goes from empty to filled or back.
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? kStreamsLayoutSkinned : kStreamsLayoutDefault;
}

ChannelsLayout Mesh::GetChannelsLayout() const
{
    // Without half-float support on the device the compression setting is ignored and the channels
    // are stored as floats.
    const int mode = gGraphicsCaps.hasHalfFloatVertex ? m_StreamCompression : 0;
    if (mode == 2)
        return kChannelsLayoutByte;
    if (mode == 1)
        return kChannelsLayoutHalf;
    return kChannelsLayoutFloat;
}

// Brings the vertex block to the given count, channels and layout, reallocating only if something
// differs or the block is missing. Returns the channels that were not there before, whose contents
// the caller must fill: a mesh with positions that is resized to positions and normals returns the
// normal bit. A failed allocation is only logged, so callers test HasVertexBlock before writing.
uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels, const StreamsLayout& streams, const ChannelsLayout& layout)
{
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    if (count != m_VertexData.GetVertexCount() || channels != oldChannels || !m_VertexData.ConformsToStreamsLayout(streams) ||
        !m_VertexData.ConformsToChannelsLayout(layout) || (m_VertexData.GetDataPtr() == nullptr && count > 0))
    {
        WaitOnRenderThreadUse();
        if (!m_VertexData.Resize(count, channels, streams, layout))
            ErrorString("Could not allocate memory for the mesh's vertices");
        // Keeps one influence per vertex, as ValidateMeshData demands. A mesh without a skin stays
        // without one.
        if (!m_Skin.empty())
            m_Skin.resize(count);
        DropSkinCaches();
    }
    return m_VertexData.GetChannelMask() & ~oldChannels;
}

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    return ResizeVertices(count, channels, GetStreamsLayout(), GetChannelsLayout());
}

// Writes defaults into vertices first to first + count - 1 for those requested channels that
// exist. Colours get 0xff in each byte, the second texture set copies the first when the formats
// match, and the rest become zero.
void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
    const VertexData& vd = m_VertexData;
    for (int ch = 0; ch < kVertexChannelCount; ++ch)
    {
        if ((channels & ChannelBit(ch)) == 0 || !vd.HasChannel(ch))
            continue;
        const ChannelInfo& info = vd.GetChannel(ch);
        const StreamInfo& s = vd.GetStream(info.stream);
        uint8_t* base = vd.GetDataPtr() + s.offset + info.offset;
        const size_t bytes = size_t(GetChannelFormatSize(info.format)) * info.dimension;
        for (uint32_t v = first; v < first + count; ++v)
        {
            // Channels may share an interleaved stream, so the step from one vertex to the next is
            // the stream's stride, not the element size.
            uint8_t* e = base + size_t(v) * s.stride;
            if (ch == kChannelColor)
                std::memset(e, 0xff, bytes);
            else if (ch == kChannelTexCoord1 && vd.HasChannel(kChannelTexCoord0) && info.format == vd.GetChannel(kChannelTexCoord0).format)
            {
                const ChannelInfo& uv0 = vd.GetChannel(kChannelTexCoord0);
                const StreamInfo& s0 = vd.GetStream(uv0.stream);
                std::memcpy(e, vd.GetDataPtr() + s0.offset + uv0.offset + size_t(v) * s0.stride, bytes);
            }
            else
                std::memset(e, 0, bytes);
        }
    }
}

namespace
{
// The output must have room for GetVertexCount() elements. If the iterator has no pointer for the
// channel, nothing is written and the caller's array keeps its contents.
template<class T>
void CopyOut(const VertexData& vd, int channel, T* out)
{
    StrideIterator<T> it = vd.MakeStrideIterator<T>(channel);
    if (it.GetPointer() == nullptr)
        return;
    for (uint32_t v = 0; v < vd.GetVertexCount(); ++v)
        out[v] = it[v];
}
} // namespace

void Mesh::GetVertices(Vector3f* out) const { CopyOut(m_VertexData, kChannelVertex, out); }
void Mesh::GetNormals(Vector3f* out) const { CopyOut(m_VertexData, kChannelNormal, out); }
void Mesh::GetTangents(Vector4f* out) const { CopyOut(m_VertexData, kChannelTangent, out); }
// Set 0 is the first set and any other number reads the second.
void Mesh::GetUv(int set, Vector2f* out) const { CopyOut(m_VertexData, set == 0 ? kChannelTexCoord0 : kChannelTexCoord1, out); }
void Mesh::GetColors32(ColorRGBA32* out) const { CopyOut(m_VertexData, kChannelColor, out); }

// Replaces the positions and, if the count differs, resizes the other channels with them. The size
// and index checks come before any change, so a refused call leaves the vertices as they were.
bool Mesh::SetVertices(const Vector3f* data, uint32_t count)
{
    // Compressed streams keep their own formats: positions are not written
    // into them.
    if (m_StreamCompression != 0)
        return false;
    if (count > kMeshMaxVertices)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return false;
    }
    // Shrinking must not strand an index. With 10 vertices and a highest index of 7, a count of 8
    // is accepted and a count of 7 is refused.
    if (count < GetVertexCount())
    {
        const UInt16* indices = reinterpret_cast<const UInt16*>(m_IndexBuffer.data());
        for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
            if (indices[i] >= count)
            {
                ErrorString("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                            "triangles array.");
                return false;
            }
    }
    WaitOnRenderThreadUse();
    if (m_IndicesOnlyOnDevice || (GetVertexCount() > 0 && !HasVertexBlock()))
    {
        // The CPU copy went away after the upload; there is nothing to write
        // the other channels' values into.
        ErrorString("Mesh.vertices cannot be set: the mesh is not readable");
        return false;
    }
    const uint32_t oldCount = GetVertexCount();
    // Existing channels survive a new count, but a count of 0 drops them all.
    uint32_t channels = GetAvailableChannels() | ChannelBit(kChannelVertex);
    if (count == 0)
        channels = 0;
    const uint32_t added = ResizeVertices(count, channels);
    if (count > 0 && !HasVertexBlock())
        return false;
    // Channels that existed before need defaults only in the new tail: growing from 4 to 6
    // vertices fills vertices 4 and 5. Channels that were just added are handled by the next call,
    // over the full range.
    if (count > oldCount)
        InitChannelsToDefault(oldCount, count - oldCount, GetAvailableChannels() & ~added);
    // Positions are left out because the loop below writes each one of them.
    InitChannelsToDefault(0, count, added & ~ChannelBit(kChannelVertex));
    StrideIterator<Vector3f> it = m_VertexData.MakeStrideIteratorVector3f(kChannelVertex);
    for (uint32_t v = 0; v < count; ++v)
        it[v] = data[v];
    m_CollisionCache.VertexDataHasChanged();
    SetChannelsDirty(ChannelBit(kChannelVertex) | added, false);
    // Rewriting as many positions as before keeps the bounds the caller may
    // have set; a new count always gets bounds of its own.
    if (count != oldCount)
        RecalculateBounds();
    return true;
}

// Shared by the normal, tangent, texture and colour setters. Null or empty data removes the
// channel, an array of exactly the vertex count replaces it, and another size is refused with an
// error that uses name.
bool Mesh::SetChannel(int channel, const void* data, uint32_t count, size_t elementSize, const char* name)
{
    if (m_StreamCompression != 0)
        return false;
    WaitOnRenderThreadUse();
    const uint32_t bit = ChannelBit(channel);
    if (count == 0 || data == nullptr)
    {
        if ((GetAvailableChannels() & bit) != 0)
            ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~bit);
    }
    else if (count == GetVertexCount() && HasVertexBlock())
    {
        // The new channel needs no defaults, since the copy below overwrites it for each vertex.
        if ((GetAvailableChannels() & bit) == 0)
            ResizeVertices(GetVertexCount(), GetAvailableChannels() | bit);
        if (!HasVertexBlock())
            return false;
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        const StreamInfo& s = m_VertexData.GetStream(info.stream);
        uint8_t* base = m_VertexData.GetDataPtr() + s.offset + info.offset;
        // Bytes are copied as they come, so elementSize has to match the stored element.
        // Compressed meshes, whose formats differ, were turned away at the top.
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(base + size_t(v) * s.stride, static_cast<const uint8_t*>(data) + size_t(v) * elementSize, elementSize);
    }
    else
    {
        ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name));
        return false;
    }
    // Both branches mark the vertices for upload and notify the users. Neither tells the collision
    // cache, because these channels do not change the shape.
    if (channel == kChannelTexCoord0 || channel == kChannelTexCoord1)
        SetChannelsDirty(bit, false);
    else
    {
        m_VerticesDirty = true;
        NotifyUsers(kOnDidModifyMesh);
    }
    return true;
}

void Mesh::SetNormals(const Vector3f* data, uint32_t count) { SetChannel(kChannelNormal, data, count, sizeof(Vector3f), "normals"); }
void Mesh::SetTangents(const Vector4f* data, uint32_t count) { SetChannel(kChannelTangent, data, count, sizeof(Vector4f), "tangents"); }
void Mesh::SetUv(int set, const Vector2f* data, uint32_t count)
{
    SetChannel(set == 0 ? kChannelTexCoord0 : kChannelTexCoord1, data, count, sizeof(Vector2f), set == 0 ? "uv" : "uv2");
}
void Mesh::SetColors32(const ColorRGBA32* data, uint32_t count) { SetChannel(kChannelColor, data, count, sizeof(ColorRGBA32), "colors"); }

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    const uint32_t n = GetVertexCount();
    if (n == 0 || !HasVertexBlock())
        return;
    // The channel may be added without defaults because the calculation is given it as its output.
    if (!m_VertexData.HasChannel(kChannelNormal))
        ResizeVertices(n, GetAvailableChannels() | ChannelBit(kChannelNormal));
    // GetTriangles turns quads and strips into plain triangles, so the calculation needs to handle
    // one topology only. The values were widened from 16 bits and cannot be negative, which makes
    // the cast to unsigned harmless.
    std::vector<int32_t> triangles;
    GetTriangles(triangles);
    CalculateNormals(m_VertexData.MakeStrideIteratorVector3f(kChannelVertex), reinterpret_cast<const uint32_t*>(triangles.data()), n,
        uint32_t(triangles.size() / 3), m_VertexData.MakeStrideIteratorVector3f(kChannelNormal));
    m_VerticesDirty = true;
    NotifyUsers(kOnDidModifyMesh);
}

// ---- indices

void Mesh::SetSubMeshCount(uint32_t count, bool updateBounds)
{
    WaitOnRenderThreadUse();
    // Zero leaves no sub-mesh at all, unlike Clear, which leaves one. SetIndicesWithFlags refuses
    // every sub-mesh number until the count is raised again.
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        SetChannelsDirty(0, true);
        return;
    }
    if (count < m_SubMeshes.size())
    {
        // Because sub-meshes are contiguous, cutting the buffer where the first removed one starts
        // drops exactly the tail. With starts at bytes 0, 12 and 36, a count of 2 leaves 36 bytes.
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
        SetChannelsDirty(0, true);
    }
    else if (count > m_SubMeshes.size())
    {
        // New sub-meshes start at the end of the buffer, which keeps the back-to-back order that
        // ValidateMeshData checks.
        SubMesh s;
        s.firstByte = uint32_t(m_IndexBuffer.size());
        m_SubMeshes.resize(count, s);
        if (updateBounds)
            RecalculateBounds();
    }
}

// Returns null for a bad sub-mesh number, when there are no CPU indices, or when the sub-mesh
// starts at the end of the buffer, as an empty last one does. The index count is not checked here,
// so callers compare the end with the buffer size themselves.
const UInt16* Mesh::GetSubMeshBuffer16(int index) const
{
    if (m_IndexBuffer.empty() || index < 0 || size_t(index) >= m_SubMeshes.size() ||
        m_SubMeshes[size_t(index)].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + m_SubMeshes[size_t(index)].firstByte);
}

bool Mesh::SetTriangles(const int32_t* indices, uint32_t count, int subMesh, int topology)
{
    return SetIndicesWithFlags(indices, count, subMesh, topology, kMeshMarkCollisionDirty);
}

// Replaces one sub-mesh's indices by resizing its slice of the shared buffer and shifting the
// sub-meshes behind it. The arguments are checked before the buffer is touched, so a false result
// leaves the indices unchanged. With kMeshOnlySizeRange the slice is resized but no indices are
// read or written.
bool Mesh::SetIndicesWithFlags(const void* indices, uint32_t count, int subMesh, int topology, int options)
{
    WaitOnRenderThreadUse();
    const bool onlySize = (options & kMeshOnlySizeRange) != 0;
    const bool is16 = (options & kMeshIndices16Bit) != 0;
    if (indices == nullptr && count != 0 && !onlySize)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kTopologyTriangles && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!onlySize)
    {
        // Compared unsigned: -1 is a huge index, not a small one.
        const uint32_t n = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t v = is16 ? uint32_t(static_cast<const UInt16*>(indices)[i]) : uint32_t(static_cast<const int32_t*>(indices)[i]);
            if (v >= n)
            {
                ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
                return false;
            }
        }
    }
    SubMesh& sub = m_SubMeshes[size_t(subMesh)];
    const size_t oldBytes = size_t(sub.indexCount) * 2;
    const size_t newBytes = size_t(count) * 2;
    const size_t begin = std::min<size_t>(sub.firstByte, m_IndexBuffer.size());
    // Only the difference is removed or inserted, at the end of the slice. Going from 3 to 6
    // indices inserts 6 zero bytes, and later sub-meshes then start 6 bytes further on.
    if (newBytes < oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + ptrdiff_t(begin + newBytes), m_IndexBuffer.begin() + ptrdiff_t(std::min(begin + oldBytes, m_IndexBuffer.size())));
    else if (newBytes > oldBytes)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + ptrdiff_t(std::min(begin + oldBytes, m_IndexBuffer.size())), newBytes - oldBytes, uint8_t(0));
    // Signed, because a shrinking sub-mesh moves the later ones back.
    const int64_t delta = int64_t(newBytes) - int64_t(oldBytes);
    sub.indexCount = count;
    sub.topology = topology;
    for (size_t i = size_t(subMesh) + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = uint32_t(int64_t(m_SubMeshes[i].firstByte) + delta);
    if (!onlySize)
    {
        // The pointer is taken after the erase or insert, which may have moved the buffer.
        // Narrowing to 16 bits loses nothing, since the values were checked against a vertex count
        // that is itself limited to what 16 bits can address.
        UInt16* dst = reinterpret_cast<UInt16*>(m_IndexBuffer.data() + begin);
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = is16 ? static_cast<const UInt16*>(indices)[i] : UInt16(static_cast<const int32_t*>(indices)[i]);
    }
    // The mesh has its own indices again, so CreateSharedVBO may once more treat an empty buffer
    // as having nothing to draw.
    m_IndicesOnlyOnDevice = false;
    // This path takes the vertex range and bounds from the whole mesh and so avoids scanning the
    // indices. It writes to sub-mesh 0 whichever one was passed.
    if ((options & kMeshWholeRangeToFirstSubMesh) != 0)
    {
        m_SubMeshes[0].firstVertex = 0;
        m_SubMeshes[0].vertexCount = GetVertexCount();
        m_SubMeshes[0].localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        if ((options & kMeshLeaveSubMeshBounds) == 0)
        {
            ComputeSubMeshBounds(m_SubMeshes[size_t(subMesh)]);
            NotifyUsers(kOnDidModifyMeshBounds);
        }
    }
    if ((options & kMeshMarkCollisionDirty) != 0)
        m_CollisionCache.VertexDataHasChanged();
    SetChannelsDirty(0, true);
    return true;
}

// Produces a plain triangle list for one sub-mesh. The output is cleared first, so it is empty
// after an error or when the indices are not on the CPU.
void Mesh::GetTrianglesForSubMesh(std::vector<int32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size())
    {
        ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& s = m_SubMeshes[size_t(subMesh)];
    const UInt16* idx = GetSubMeshBuffer16(subMesh);
    if (idx == nullptr || uint64_t(s.firstByte) + 2ull * s.indexCount > m_IndexBuffer.size())
        return;
    const uint32_t n = s.indexCount;
    switch (s.topology)
    {
        case kTopologyTriangles:
            out.insert(out.end(), idx, idx + n);
            break;
        case kTopologyQuads:
            // The quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. Writing the test as q + 3 < n
            // avoids an unsigned wrap for small n and ignores an incomplete last quad: 6 indices
            // give one quad.
            for (uint32_t q = 0; q + 3 < n; q += 4)
            {
                const int32_t a = idx[q], b = idx[q + 1], c = idx[q + 2], d = idx[q + 3];
                out.insert(out.end(), {a, b, c, a, c, d});
            }
            break;
        case kTopologyTriangleStrip:
            AppendStripAsTriangles(reinterpret_cast<const uint16_t*>(idx), n, out);
            break;
        default:
            ErrorString("Failed getting triangles. Submesh topology is lines or points.");
            break;
    }
}

void Mesh::GetTriangles(std::vector<int32_t>& out) const
{
    out.clear();
    // One scratch vector is enough, because GetTrianglesForSubMesh clears it on each pass. The
    // indices refer to the whole mesh's vertices and need no offset when joined.
    std::vector<int32_t> one;
    for (int i = 0; i < GetSubMeshCount(); ++i)
    {
        GetTrianglesForSubMesh(one, i);
        out.insert(out.end(), one.begin(), one.end());
    }
}

// Counts what each topology draws, with a quad counted as two triangles. Twelve indices give 4
// triangles, 10 strip triangles, 6 triangles from quads or 6 lines. The guards on the strips keep
// the unsigned subtraction from wrapping for very short ones.
uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& s : m_SubMeshes)
    {
        const uint32_t n = s.indexCount;
        switch (s.topology)
        {
            case kTopologyTriangles: total += n / 3; break;
            case kTopologyTriangleStrip: total += n >= 2 ? n - 2 : 0; break;
            case kTopologyQuads: total += (n / 4) * 2; break;
            case kTopologyLines: total += n / 2; break;
            case kTopologyLineStrip: total += n >= 1 ? n - 1 : 0; break;
            case kTopologyPoints: total += n; break;
            default: break;
        }
    }
    return total;
}

// ---- bounds

void Mesh::ComputeSubMeshBounds(SubMesh& sub) const
{
    const UInt16* idx = sub.indexCount > 0 && uint64_t(sub.firstByte) + 2ull * sub.indexCount <= m_IndexBuffer.size()
                            ? reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + sub.firstByte)
                            : nullptr;
    StrideIterator<Vector3f> p = m_VertexData.MakeStrideIteratorVector3f(kChannelVertex);
    if (idx == nullptr || p.GetPointer() == nullptr)
    {
        sub.localAABB = AABB::zero;
        return;
    }
    MinMaxAABB box;
    const uint32_t n = GetVertexCount();
    for (uint32_t i = 0; i < sub.indexCount; ++i)
        if (idx[i] < n)
            box.Encapsulate(p[idx[i]]);
    sub.localAABB = box.IsEmpty() ? AABB::zero : box.ToAABB();
}

// Recomputes the mesh and sub-mesh boxes without telling anyone; RecalculateBounds adds the
// notification.
void Mesh::RecalculateBoundsInternal()
{
    const uint32_t n = GetVertexCount();
    StrideIterator<Vector3f> p = m_VertexData.MakeStrideIteratorVector3f(kChannelVertex);
    MinMaxAABB box;
    if (p.GetPointer() != nullptr)
    {
        for (uint32_t v = 0; v < n; ++v)
            box.Encapsulate(p[v]);
        // Blend-shape vertices hold offsets, so the moved point is base plus offset: (1, 0, 0)
        // with offset (0, 2, 0) grows the box to take in (1, 2, 0).
        for (const BlendShapeVertex& bv : m_Shapes.vertices)
            if (bv.index < n)
                box.Encapsulate(p[bv.index] + bv.vertex);
    }
    m_LocalAABB = n > 0 && !box.IsEmpty() ? box.ToAABB() : AABB::zero;
    for (SubMesh& s : m_SubMeshes)
        ComputeSubMeshBounds(s);
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyUsers(kOnDidModifyMeshBounds);
}

// Sets the mesh's box as given and leaves the sub-mesh boxes alone. A later RecalculateBounds
// overwrites it.
void Mesh::SetBounds(const AABB& box)
{
    m_LocalAABB = box;
    NotifyUsers(kOnDidModifyMeshBounds);
}

// Stores the span of vertices the indices touch: 4, 7, 5 gives a first vertex of 4 and a count of
// 4, including the unused 6. The caller must pass a valid sub-mesh number.
void Mesh::UpdateSubMeshVertexRange(int subMesh)
{
    SubMesh& s = m_SubMeshes[size_t(subMesh)];
    const UInt16* idx = s.indexCount > 0 && uint64_t(s.firstByte) + 2ull * s.indexCount <= m_IndexBuffer.size()
                            ? reinterpret_cast<const UInt16*>(m_IndexBuffer.data() + s.firstByte)
                            : nullptr;
    if (idx == nullptr)
    {
        s.firstVertex = 0;
        s.vertexCount = 0;
        return;
    }
    const auto [lo, hi] = std::minmax_element(idx, idx + s.indexCount);
    s.firstVertex = *lo;
    s.vertexCount = uint32_t(*hi) - *lo + 1;
}

// ---- skinning

void Mesh::DropSkinCaches()
{
    m_CachedBonesBounds.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    m_BindPose.assign(poses, poses + count);
    // GetCachedBonesBounds compares only the number of poses, so replacing them with equally many
    // has to empty the cache by hand.
    m_CachedBonesBounds.clear();
}

// Sets one influence per vertex, or removes the skin when count is 0. Another count is refused and
// the old skin stays; the caches dropped beforehand are rebuilt on demand.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    WaitOnRenderThreadUse();
    DropSkinCaches();
    if (count == 0)
        m_Skin.clear();
    else if (count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    else
    {
        m_Skin.assign(influences, influences + count);
        NotifyUsers(kOnDidModifyMesh);
    }
    // The count and channels are unchanged, but gaining or losing a skin changes what
    // GetStreamsLayout returns, so the streams may have to be rearranged.
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    m_VerticesDirty = true;
    return true;
}

// The result is cached until DropSkinCaches resets it to -1. Slots count whatever their weight,
// and a mesh without a skin gives 0.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex;
    int32_t highest = 0;
    // A negative index (possible from code) is past every bone count: the
    // skinning and the bounds refuse such a mesh rather than read before the
    // first bone matrix.
    for (const BoneInfluence& b : m_Skin)
        for (int k = 0; k < 4; ++k)
            highest = b.boneIndex[k] < 0 ? std::numeric_limits<int32_t>::max() : std::max(highest, b.boneIndex[k]);
    m_MaxBoneIndex = highest;
    return highest;
}

// Returns the skin in the form for 4, 2 or 1 bones per vertex, and null for another number or
// without a skin. The element type differs per form, so the caller must read it accordingly. The
// memory belongs to the mesh and is lost when the skin or its caches change.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.size() != m_Skin.size())
        {
            m_CachedSkin2.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& b = m_Skin[i];
                // The two kept weights are scaled to add up to 1 again: 0.6 and 0.2 become 0.75
                // and 0.25.
                const float sum = b.weight[0] + b.weight[1];
                BoneInfluence2& o = m_CachedSkin2[i];
                // Two zero weights would divide to NaN: the first bone takes
                // the vertex whole.
                if (sum > 0.0f)
                {
                    o.weight[0] = b.weight[0] / sum;
                    o.weight[1] = b.weight[1] / sum;
                }
                else
                {
                    o.weight[0] = 1.0f;
                    o.weight[1] = 0.0f;
                }
                o.boneIndex[0] = b.boneIndex[0];
                o.boneIndex[1] = b.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.size() != m_Skin.size())
        {
            m_CachedSkin1.resize(m_Skin.size());
            // With a single bone no weight is stored; the first slot's bone takes the whole
            // vertex.
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

// Builds one box per bind pose, in that bone's space, from the vertices the bone influences. A
// bone that moves no vertex keeps an empty box, which callers have to expect. SetChannelsDirty
// clears the cache when positions or indices change.
const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    if (m_CachedBonesBounds.size() == m_BindPose.size())
        return m_CachedBonesBounds;
    m_CachedBonesBounds.assign(m_BindPose.size(), MinMaxAABB());
    const uint32_t n = GetVertexCount();
    StrideIterator<Vector3f> p = m_VertexData.MakeStrideIteratorVector3f(kChannelVertex);
    if (p.GetPointer() == nullptr || m_Skin.size() != n)
        return m_CachedBonesBounds;
    // Each vertex first gets a box of its own that covers its base position and the positions its
    // blend shapes move it to.
    std::vector<MinMaxAABB> boxes(n);
    for (uint32_t v = 0; v < n; ++v)
        boxes[v].Encapsulate(p[v]);
    for (const BlendShapeVertex& bv : m_Shapes.vertices)
        if (bv.index < n)
            boxes[bv.index].Encapsulate(p[bv.index] + bv.vertex);
    for (uint32_t v = 0; v < n; ++v)
        for (int k = 0; k < 4; ++k)
        {
            // Slots without weight are skipped, and the unsigned cast lets the range test catch
            // negative indices too.
            const uint32_t bone = uint32_t(m_Skin[v].boneIndex[k]);
            if (m_Skin[v].weight[k] <= 0.0f || bone >= m_BindPose.size())
                continue;
            m_CachedBonesBounds[bone].Encapsulate(m_BindPose[bone].MultiplyPoint3(boxes[v].m_Min));
            m_CachedBonesBounds[bone].Encapsulate(m_BindPose[bone].MultiplyPoint3(boxes[v].m_Max));
        }
    return m_CachedBonesBounds;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    WaitOnRenderThreadUse();
    const uint32_t n = source.GetVertexCount();
    // This mesh still has its old skin here, so the stream layout comes from the source. The
    // channels are stored as floats even when the source is compressed.
    ResizeVertices(n, source.GetAvailableChannels(), source.GetStreamsLayout(), kChannelsLayoutFloat);
    const VertexData& sv = source.m_VertexData;
    if (n > 0 && (!HasVertexBlock() || sv.GetDataPtr() == nullptr))
        return;
    // Normals need the inverse transpose to stay perpendicular to a surface that is scaled
    // unevenly. Stretching x by 2 turns the normal (1, 1, 0) into the direction (0.5, 1, 0).
    Matrix3x3f normalMatrix = Matrix3x3f(matrix);
    normalMatrix.InvertTranspose();
    auto copyRaw = [&](int ch) {
        if (!sv.HasChannel(ch) || !m_VertexData.HasChannel(ch))
            return;
        const ChannelInfo& a = sv.GetChannel(ch);
        const ChannelInfo& b = m_VertexData.GetChannel(ch);
        const StreamInfo& as = sv.GetStream(a.stream);
        const StreamInfo& bs = m_VertexData.GetStream(b.stream);
        // The smaller of the two element sizes is used, so the copy neither reads past the source
        // element nor writes past the target's.
        const size_t bytes = std::min(size_t(GetChannelFormatSize(a.format)) * a.dimension, size_t(GetChannelFormatSize(b.format)) * b.dimension);
        for (uint32_t v = 0; v < n; ++v)
            std::memcpy(m_VertexData.GetDataPtr() + bs.offset + b.offset + size_t(v) * bs.stride,
                sv.GetDataPtr() + as.offset + a.offset + size_t(v) * as.stride, bytes);
    };
    for (int ch : {kChannelColor, kChannelTexCoord0, kChannelTexCoord1})
        copyRaw(ch);
    StrideIterator<Vector3f> sp = sv.MakeStrideIteratorVector3f(kChannelVertex), dp = m_VertexData.MakeStrideIteratorVector3f(kChannelVertex);
    if (sp.GetPointer() != nullptr)
        for (uint32_t v = 0; v < n; ++v)
            dp[v] = matrix.MultiplyPoint3(sp[v]);
    auto transformNormal = [&](const Vector3f& in) {
        const Vector3f t = normalMatrix.MultiplyVector3(in);
        const float len = Magnitude(t);
        // A vector that has almost no length after the transform becomes zero instead of being
        // divided by a tiny number.
        return len > 0.00001f ? t / len : Vector3f(0.0f, 0.0f, 0.0f);
    };
    if (sv.HasChannel(kChannelNormal) && sv.GetChannel(kChannelNormal).format == kChannelFormatFloat)
    {
        StrideIterator<Vector3f> sn = sv.MakeStrideIteratorVector3f(kChannelNormal), dn = m_VertexData.MakeStrideIteratorVector3f(kChannelNormal);
        for (uint32_t v = 0; v < n; ++v)
            dn[v] = transformNormal(sn[v]);
    }
    if (sv.HasChannel(kChannelTangent) && sv.GetChannel(kChannelTangent).format == kChannelFormatFloat)
    {
        StrideIterator<Vector4f> st = sv.MakeStrideIteratorVector4f(kChannelTangent), dt = m_VertexData.MakeStrideIteratorVector4f(kChannelTangent);
        for (uint32_t v = 0; v < n; ++v)
        {
            const Vector3f t = transformNormal(Vector3f(st[v].x, st[v].y, st[v].z));
            // Only the direction is transformed; w is carried over as it is.
            dt[v] = Vector4f(t.x, t.y, t.z, st[v].w);
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    m_LocalAABB = source.m_LocalAABB;
    m_IndicesOnlyOnDevice = false;
    SetChannelsDirty(source.GetAvailableChannels(), true);
    DropSkinCaches();
}

// The common end of most changes. It sets the flags CreateSharedVBO reads, drops the caches that
// depend on shape, and notifies the users. Changes to positions or indices affect collision data
// and bone boxes; texture coordinates, for example, do not.
void Mesh::SetChannelsDirty(uint32_t channels, bool indices)
{
    if (channels != 0)
        m_VerticesDirty = true;
    if (indices)
        m_IndicesDirty = true;
    if ((channels & ChannelBit(kChannelVertex)) != 0 || indices)
    {
        m_CollisionCache.VertexDataHasChanged();
        m_CachedBonesBounds.clear();
    }
    NotifyUsers(kOnDidModifyMesh);
}

// ---- device buffer

void Mesh::AddDefaultColorsIfRequested(uint32_t channels)
{
    if (!HasVertexBlock() || (channels & ChannelBit(kChannelColor)) == 0 || m_VertexData.HasChannel(kChannelColor))
        return;
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | ChannelBit(kChannelColor));
    InitChannelsToDefault(0, GetVertexCount(), ChannelBit(kChannelColor));
}

// Fills a view that points into the mesh's own memory; nothing is copied, so it holds only until
// the vertices are next resized.
void Mesh::FillVertexDataView(uint32_t channels, VertexBufferData& out)
{
    // This may reallocate the vertex block, so it has to come before the layout and the data
    // pointer are read.
    AddDefaultColorsIfRequested(channels);
    for (int j = 0; j < kVertexChannelCount; ++j)
        out.channels[j] = m_VertexData.GetChannel(j);
    for (int i = 0; i < kMaxVertexStreams; ++i)
        out.streams[i] = m_VertexData.GetStream(i);
    if (!m_VertexData.HasChannel(kChannelTexCoord1) && m_VertexData.HasChannel(kChannelTexCoord0))
    {
        // Shaders reading the second set read the first.
        out.channels[kChannelTexCoord1] = out.channels[kChannelTexCoord0];
        out.streams[out.channels[kChannelTexCoord0].stream].channelMask |= ChannelBit(kChannelTexCoord1);
    }
    out.buffer = m_VertexData.GetDataPtr();
    out.bufferSize = int32_t(m_VertexData.GetDataSize());
    out.vertexCount = int32_t(GetVertexCount());
}

void Mesh::FillIndexDataView(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : const_cast<uint8_t*>(m_IndexBuffer.data());
    // The count is in indices, not bytes: a 12-byte buffer gives 6.
    out.count = int32_t(m_IndexBuffer.size() / 2);
    out.hasTopologies = 0;
    // Collects one bit per topology in use. Values outside 0 to 31 are skipped, since shifting a
    // 32-bit value that far is undefined.
    for (const SubMesh& s : m_SubMeshes)
        if (s.topology >= 0 && s.topology < 32)
            out.hasTopologies |= 1u << unsigned(s.topology);
}

// Creates or refreshes the device buffer with the wanted channels. Without a device it returns
// early and leaves the dirty flags set, so the upload still happens on a later call.
void Mesh::CreateSharedVBO(uint32_t wanted)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // With no indices there is nothing to draw and the buffer goes. If the indices were handed
    // over to the device, an empty CPU buffer is expected and the device buffer must be kept.
    if (m_IndexBuffer.empty() && !m_IndicesOnlyOnDevice)
    {
        if (m_VBO != nullptr)
            device.DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_BufferChannels = 0;
        return;
    }
    if (m_VBO == nullptr)
    {
        m_VBO = device.CreateVBO();
        if (m_VBO != nullptr)
            m_VBO->SetBufferFlag(m_BufferFlag);
        // A new buffer holds nothing yet, so both halves are marked dirty for upload below.
        m_BufferChannels = 0;
        m_VerticesDirty = true;
        m_IndicesDirty = true;
    }
    // Channels already in the buffer are sent again along with the new ones, so a request for
    // normals does not lose colours that an earlier request put there.
    const uint32_t all = wanted | m_BufferChannels;
    if ((m_VerticesDirty || (wanted & ~m_BufferChannels) != 0) && HasVertexBlock())
    {
        if (m_Dynamic)
            m_VBO->SetVertexStreamMode(0, kStreamModeWritePersist);
        VertexBufferData view;
        FillVertexDataView(all, view);
        m_VBO->UpdateVertexData(view);
    }
    if (m_IndicesDirty && !m_IndexBuffer.empty())
    {
        if (m_Dynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData view;
        FillIndexDataView(view);
        m_VBO->UpdateIndexData(view);
    }
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    // Records only channels the mesh really has, plus the second texture set, which can stand on
    // the first. Without that exception a mesh lacking the set would be uploaded again on each
    // request for it.
    m_BufferChannels = all & (GetAvailableChannels() | ChannelBit(kChannelTexCoord1));
}

// Returns the device buffer with at least the requested channels the mesh can supply, uploading if
// needed. The result can be null, for instance when there is no device or the mesh has no indices.
VBO* Mesh::GetSharedVBO(uint32_t channels)
{
    // This mesh does not keep its vertices on the CPU, so the existing buffer is returned as it
    // stands and not rebuilt.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    // A dynamic buffer whose contents the device has lost must be filled again even though the
    // mesh did not change.
    if (m_Dynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    const uint32_t wanted = channels != 0 ? channels : ChannelBit(kChannelVertex);
    // Channels the mesh lacks are dropped, or they would force an upload on each call. Colours and
    // the second texture set stay, because FillVertexDataView can provide them.
    const uint32_t usable = wanted & (GetAvailableChannels() | ChannelBit(kChannelColor) | ChannelBit(kChannelTexCoord1));
    if (m_VBO == nullptr || (usable & ~m_BufferChannels) != 0 || m_VerticesDirty || m_IndicesDirty)
        CreateSharedVBO(usable);
    return m_VBO;
}

// Fills a buffer that the caller owns and leaves the shared buffer and its dirty flags alone.
// Without CPU indices the target is not touched.
void Mesh::CopyToVBO(uint32_t channels, VBO& buffer)
{
    if (m_IndexBuffer.empty())
        return;
    VertexBufferData vertices;
    FillVertexDataView(channels, vertices);
    buffer.UpdateVertexData(vertices);
    IndexBufferData indices;
    FillIndexDataView(indices);
    buffer.UpdateIndexData(indices);
}

void Mesh::UploadMeshData()
{
    DropSkinCaches();
    // Count and channels stay the same; the call converts loaded vertices to the stream and format
    // layout this mesh should use on this device.
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    if (!m_IsReadable)
    {
        // Skinned meshes get no shared buffer here and keep their vertices and indices on the CPU.
        if (!m_Skin.empty())
            return;
        // White colours have to be added now if the vertices are about to be freed, since they
        // cannot be made up afterwards.
        CreateSharedVBO(GetAvailableChannels() | (m_KeepVertices ? 0u : ChannelBit(kChannelColor)));
        // The CPU copy may go only if the device buffer does not read from it directly. The layout
        // stays, so the vertex count and channels can still be asked for.
        if (!m_KeepVertices && m_VBO != nullptr && !m_VBO->IsUsingSourceVertices())
        {
            m_VertexData.FreeDataKeepLayout();
            m_VBO->UnbufferVertexData();
        }
        if (!m_KeepIndices && m_VBO != nullptr && !m_VBO->IsUsingSourceIndices())
        {
            // The sub-meshes still describe the indices in the buffer; the
            // mesh remembers it had them so the buffer survives refreshes.
            m_IndicesOnlyOnDevice = !m_IndexBuffer.empty();
            // Swapping with a temporary gives the memory back, where clear() would keep the
            // capacity. The flag above has to be read from the buffer before it is emptied.
            std::vector<uint8_t>().swap(m_IndexBuffer);
        }
        return;
    }
    if (m_Skin.empty())
        CreateSharedVBO(GetAvailableChannels());
}

// ---- instancing

Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    // The owner already has its own instance, so repeated calls return it and do not pile up
    // copies.
    if (mesh != nullptr && mesh->m_Owner == owner.GetInstanceID())
        return mesh;
    if (mesh != nullptr && mesh->HasVertexBlock())
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        CopyMeshSerialized(*mesh, *copy);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        // Recording the owner is what lets the test at the top recognise this copy next time.
        copy->m_Owner = owner.GetInstanceID();
        return copy;
    }
    // With no mesh given, the owner gets a new empty one that takes its name. AwakeFromLoad below
    // gives it an internal mesh ID.
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName(owner.GetName());
    mesh->m_Owner = owner.GetInstanceID();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}
