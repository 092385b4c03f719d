#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/VectorKernels.h"
#include "Runtime/GfxDevice/Skinning/BlendShapeData.h"
#include "Runtime/Meshes/MeshCollisionCache.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/NamedObject.h"

class VBO;
class MessageDescriptor;
class Object;

enum MeshTopology : int32_t
{
    kTopologyTriangles = 0,
    kTopologyTriangleStrip = 1,
    kTopologyQuads = 2,
    kTopologyLines = 3,
    kTopologyLineStrip = 4,
    kTopologyPoints = 5,
};

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;
};

// Bone influences (BoneInfluence, BoneInfluence2) are the vector kernels'
// records and the blend-shape data the skinning job's, so that a mesh hands
// both to the device as they are.
// Options of Mesh::SetIndicesWithFlags.
enum
{
    kMeshIndices16Bit = 1,
    kMeshMarkCollisionDirty = 4,
    kMeshOnlySizeRange = 8,
    kMeshWholeRangeToFirstSubMesh = 16,
    kMeshLeaveSubMeshBounds = 32,
};

constexpr uint32_t kMeshMaxVertices = 65535;

// Geometry: vertex channels, 16-bit indices cut into sub-meshes, bounds,
// skinning and blend-shape data, and one device buffer filled lazily from
// the CPU copy.
class IntermediateRenderer;

class Mesh : public NamedObject
{
public:
    TEVLO_CLASS(Mesh, NamedObject)
    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;
    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    bool ReleaseMainThreadResources() override;
    bool IsCollectorLeaf() const override { return true; }
    // The path hash of the bone the skin hangs from (0 when none).
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    // One path hash per bind pose: the skeleton node each bone is when an
    // animator's skeleton drives the skin instead of bone transforms.
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    TEVLO_DECLARE_TRANSFERS();

    void MainThreadCleanup();
    void WaitOnRenderThreadUse();

    // ---- vertices
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    const VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const StreamsLayout& streams, const ChannelsLayout& layout);
    uint32_t ResizeVertices(uint32_t count, uint32_t channels);
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetUv(int set, Vector2f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    bool SetVertices(const Vector3f* data, uint32_t count);
    void SetNormals(const Vector3f* data, uint32_t count);
    void SetTangents(const Vector4f* data, uint32_t count);
    void SetUv(int set, const Vector2f* data, uint32_t count);
    void SetColors32(const ColorRGBA32* data, uint32_t count);
    void RecalculateNormals();
    StreamsLayout GetStreamsLayout() const;
    ChannelsLayout GetChannelsLayout() const;

    // ---- indices
    int GetSubMeshCount() const { return int(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[size_t(index)]; }
    const std::vector<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    void SetSubMeshCount(uint32_t count, bool updateBounds = true);
    uint32_t GetTotalIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    const UInt16* GetSubMeshBuffer16(int index) const;
    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    bool SetTriangles(const int32_t* indices, uint32_t count, int subMesh, int topology = kTopologyTriangles);
    bool SetIndicesWithFlags(const void* indices, uint32_t count, int subMesh, int topology, int options);
    void GetTriangles(std::vector<int32_t>& out) const;
    void GetTrianglesForSubMesh(std::vector<int32_t>& out, int subMesh) const;
    uint32_t GetPrimitiveCount() const;

    // ---- bounds
    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& box);
    void RecalculateBounds();
    void RecalculateBoundsInternal();
    void UpdateSubMeshVertexRange(int subMesh);

    // ---- skinning
    void SetBindposes(const Matrix4x4f* poses, uint32_t count);
    const std::vector<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    bool SetBoneWeights(const BoneInfluence* influences, uint32_t count);
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    int GetMaxBoneIndex();
    const void* GetSkinInfluence(int bonesPerVertex);
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }

    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // Empties the mesh to a fresh one: no vertices, one empty sub-mesh.
    void Clear(bool keepVertexLayout = false);

    // ---- device buffer
    VBO* GetSharedVBO(uint32_t channels);
    void CreateSharedVBO(uint32_t wanted);
    void FillVertexDataView(uint32_t channels, VertexBufferData& out);
    void AddDefaultColorsIfRequested(uint32_t channels);
    void FillIndexDataView(IndexBufferData& out) const;
    void CopyToVBO(uint32_t channels, VBO& buffer);
    void MarkDynamic() { m_Dynamic = true; }
    // Copied into the device buffer when it is made (the text-mesh generator
    // sets it on its meshes).
    void SetBufferFlag(bool flag) { m_BufferFlag = flag; }
    bool GetBufferFlag() const { return m_BufferFlag; }
    bool IsDynamic() const { return m_Dynamic; }
    void UploadMeshData();
    uint32_t GetBufferChannels() const { return m_BufferChannels; }
    bool HasVertexBlock() const { return m_VertexData.GetDataPtr() != nullptr; }
    void SetChannelsDirty(uint32_t channels, bool indices);

    // ---- flags and users
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t mode) { m_StreamCompression = mode; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    int GetInternalMeshID() const { return m_InternalMeshID; }
    MeshCollisionCache& GetCollisionCache() { return m_CollisionCache; }
    int GetOwner() const { return m_Owner; }
    void SetOwner(int instanceID) { m_Owner = instanceID; }
    void SetPendingFence(uint32_t fence)
    {
        m_Fence = fence;
        m_FencePending = true;
    }

    using UserList = List<ListNode<Object>>;
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.PushBack(node); }
    // One-frame renderers drawing this mesh: told when it changes or goes.
    void AddIntermediateUser(ListNode<IntermediateRenderer>& node) { m_IntermediateUsers.PushBack(node); }

    // The one check of a whole mesh after a read or a script-side change:
    // sub-mesh ranges inside the index buffer, indices below the vertex
    // count, a skin of 0 or vertex-count entries, bone indices below the
    // bind-pose count, blend-shape vertices and ranges. Answers why not.
    bool ValidateMeshData(std::string& reason) const;

    // A mesh owned by `owner`: the mesh itself when it already is, a copy of
    // it, or a fresh one.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

private:
    // Rebuilds the mesh from its stored compressed form.
    friend struct CompressedMesh;
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void NotifyUsers(const MessageDescriptor& message);
    void DropSkinCaches();
    bool SetChannel(int channel, const void* data, uint32_t count, size_t elementSize, const char* name);
    void ComputeSubMeshBounds(SubMesh& sub) const;
    void RefuseAndEmpty(const std::string& reason);

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    int32_t m_InternalMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_CachedBonesBounds;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_CachedSkin2;
    std::vector<int32_t> m_CachedSkin1;
    int32_t m_MaxBoneIndex = -1;
    AABB m_LocalAABB = AABB::zero;
    MeshCollisionCache m_CollisionCache;
    UserList m_ObjectUsers;
    List<ListNode<IntermediateRenderer>> m_IntermediateUsers;
    uint32_t m_Fence = 0;
    bool m_FencePending = false;
    int32_t m_Owner = 0;
    VBO* m_VBO = nullptr;
    uint32_t m_BufferChannels = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_Dynamic = false;
    bool m_BufferFlag = false;
    // Indices freed after upload of a non-readable mesh: the buffer still
    // holds them, so a later refresh must not take the mesh for one without
    // indices.
    bool m_IndicesOnlyOnDevice = false;
};
