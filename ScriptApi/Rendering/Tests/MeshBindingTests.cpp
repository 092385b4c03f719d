// Scripts build meshes, read them back and give them to mesh filters, all
// through the internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "Tools/TestMain/LogCapture.h"

bool MeshBindingModulesInstalled();

namespace
{
using TevloEngine::BoneWeight;

class MeshBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Checks that the renderer classes were installed during static initialization, before any
        // test runs.
        ASSERT_TRUE(MeshBindingModulesInstalled());
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    }
    void TearDown() override
    {
        // Holding IDs rather than pointers means that an object already gone, for instance along
        // with its owner, is simply not found.
        for (int id : m_Objects)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        SetGfxDevice(nullptr);
    }
    TevloEngine::Mesh* NewMesh()
    {
        auto* mesh = static_cast<TevloEngine::Mesh*>(ScriptingObjectNew(GetTestClass("TevloEngine", "Mesh")));
        // Construct creates the native mesh. Before it there is no instance ID to record.
        mesh->Construct();
        if (::Mesh* native = ScriptingObjectToObjectOrNull<::Mesh>(mesh))
            m_Objects.push_back(native->GetInstanceID());
        return mesh;
    }
    template<class T>
    static ScriptArrayOf<T>* Array(ScriptingClassPtr klass, const std::vector<T>& values)
    {
        // The element size comes from T and the cast is unchecked, so T must have the same layout
        // as the elements of klass.
        auto* array = static_cast<ScriptArrayOf<T>*>(ScriptingArrayNew(klass, int(sizeof(T)), int(values.size())));
        for (size_t i = 0; i < values.size(); ++i)
            array->Data()[i] = values[i];
        return array;
    }
    // The points zigzag: four of them are (0,0), (1,1), (2,0), (3,1). No three neighbours lie on a
    // line, so triangles built from them have an area and a normal.
    static ScriptArrayOf<TevloEngine::Vector3>* Positions(int n)
    {
        std::vector<TevloEngine::Vector3> p;
        for (int i = 0; i < n; ++i)
            p.push_back({float(i), float(i % 2), 0.0f});
        return Array(GetCommonScriptingClasses().vector3, p);
    }
    static ScriptArrayOf<int32_t>* Ints(const std::vector<int32_t>& values) { return Array(GetCommonScriptingClasses().systemInt32, values); }
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(MeshBindingTest, EveryMeshCallResolves)
{
    const InternalCallGroup group = TevloEngine::GetMeshBindings();
    const int count = group.slotCount;
    ScriptInternalCallSlot* const* slots = group.slots;
    // The exact count means that adding or removing a mesh call requires a change here too.
    ASSERT_EQ(count, 32);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

TEST_F(MeshBindingTest, AScriptBuildsAMeshAndReadsItBack)
{
    TevloEngine::Mesh* mesh = NewMesh();
    ::Mesh* native = ScriptingObjectToObjectOrNull<::Mesh>(mesh);
    ASSERT_NE(native, nullptr);
    // A mesh without data returns an empty array, not null, so scripts can read its length
    // directly.
    EXPECT_EQ(mesh->get_vertices()->length, 0);
    // Vertices come first because triangle indices are checked against the vertex count.
    mesh->set_vertices(Positions(4));
    mesh->set_subMeshCount(2);
    mesh->set_triangles(Ints({0, 1, 2}));
    EXPECT_EQ(mesh->get_subMeshCount(), 1) << "triangles replace every sub-mesh";
    EXPECT_EQ(mesh->get_triangles()->length, 3);
    EXPECT_EQ(mesh->get_vertices()->Data()[3].x, 3.0f);
    EXPECT_EQ(mesh->get_uv2()->length, 0);
    TevloEngine::Bounds b = mesh->get_bounds();
    // The x values run from 0 to 3, so the centre is at 1.5.
    EXPECT_FLOAT_EQ(b.m_Center.x, 1.5f);
    {
        LogCapture log;
        // A negative count is logged and ignored: the mesh keeps its one sub-mesh.
        mesh->set_subMeshCount(-1);
        EXPECT_TRUE(log.Contains("subMeshCount can't be set to negative value"));
        EXPECT_EQ(mesh->get_subMeshCount(), 1);
        // With four vertices the last valid index is 3, so 4 is just past the end.
        mesh->set_triangles(Ints({0, 1, 4}));
        EXPECT_TRUE(log.Contains("referencing out of bounds vertices"));
    }
    EXPECT_EQ(mesh->get_boneWeights()->length, 0);
    // Weights come first, then bone indices: here full weight on bone 0. The array has one entry
    // for each of the four vertices.
    std::vector<BoneWeight> weights(4, BoneWeight{1, 0, 0, 0, 0, 0, 0, 0});
    mesh->set_boneWeights(Array(GetEngineScriptingClass("BoneWeight"), weights));
    EXPECT_EQ(mesh->get_boneWeights()->length, 4);
    EXPECT_EQ(native->GetSkin().size(), 4u);
    mesh->RecalculateNormals();
    EXPECT_EQ(mesh->get_normals()->length, 4);
}

TEST_F(MeshBindingTest, AnUnreadableMeshIsRefusedWithItsName)
{
    TevloEngine::Mesh* mesh = NewMesh();
    mesh->set_vertices(Positions(3));
    mesh->set_triangles(Ints({0, 1, 2}));
    ::Mesh* native = ScriptingObjectToObjectOrNull<::Mesh>(mesh);
    native->SetName("Locked");
    // Must follow the setup above, because an unreadable mesh refuses writes as well as reads.
    native->SetIsReadable(false);
    LogCapture log;
    EXPECT_EQ(mesh->get_vertices()->length, 0);
    EXPECT_TRUE(log.Contains("Not allowed to access vertices on mesh 'Locked'"));
    // Sub-mesh 1 does not exist either, but the refusal to read must be what gets logged.
    EXPECT_EQ(mesh->GetTriangles(1)->length, 0);
    EXPECT_TRUE(log.Contains("Not allowed to call GetTriangles() on mesh 'Locked'"));
    mesh->set_vertices(Positions(5));
    // The five new positions were refused, so the original three remain.
    EXPECT_EQ(native->GetVertexCount(), 3u);
}

TEST_F(MeshBindingTest, AFilterHandsOutItsOwnCopyOnce)
{
    TevloEngine::Mesh* shared = NewMesh();
    shared->set_vertices(Positions(3));
    shared->set_triangles(Ints({0, 1, 2}));
    GameObject& go = CreateGameObject("Shown", "Transform", "MeshRenderer", "MeshFilter", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    auto* filter = static_cast<TevloEngine::MeshFilter*>(ObjectToScriptingObject(go.QueryComponentExactType(::MeshFilter::kClassID)));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->get_sharedMesh(), nullptr);
    filter->set_mesh(shared);
    EXPECT_EQ(filter->get_sharedMesh(), shared);
    // The first read of mesh makes a copy and puts it into the filter, so sharedMesh returns the
    // copy from then on. A second read returns the same copy rather than making another.
    TevloEngine::Mesh* own = filter->get_mesh();
    ASSERT_NE(own, shared);
    EXPECT_EQ(filter->get_mesh(), own);
    EXPECT_EQ(filter->get_sharedMesh(), own);
    ::Mesh* native = ScriptingObjectToObjectOrNull<::Mesh>(own);
    ASSERT_NE(native, nullptr);
    // The filter made this mesh, not NewMesh, so it has to be recorded by hand.
    m_Objects.push_back(native->GetInstanceID());
    EXPECT_EQ(native->GetVertexCount(), 3u);
    auto* renderer = static_cast<::MeshRenderer*>(go.QueryComponentExactType(::MeshRenderer::kClassID));
    // The renderer on the same object must have followed the switch to the copy.
    EXPECT_EQ(renderer->GetCachedMesh(), native);
}

TEST_F(MeshBindingTest, BoneWeightEqualityIsExactButTheOperatorIsNot)
{
    BoneWeight zero{};
    EXPECT_EQ(zero.GetHashCode(), 0);
    BoneWeight a{0.5f, 0.5f, 0, 0, 1, 2, 0, 0};
    BoneWeight b = a;
    // Floats near 0.5 are about 6e-8 apart, so adding 1e-6 really changes the stored value. The
    // operator tolerates that difference, while Equals does not.
    b.m_Weight1 += 1e-6f;
    EXPECT_TRUE(BoneWeight::op_Equality(a, b));
    ScriptObject* boxed = ScriptValueBox(static_cast<ScriptClass*>(GetEngineScriptingClass("BoneWeight")), &b);
    EXPECT_FALSE(a.Equals(boxed));
    // The third weight is zero in both, yet a different bone index there still makes them unequal.
    b.m_BoneIndex2 = 3;
    EXPECT_TRUE(BoneWeight::op_Inequality(a, b));
}
