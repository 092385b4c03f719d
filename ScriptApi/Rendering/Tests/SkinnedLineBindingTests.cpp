// Scripts give skinned mesh renderers their bones, mesh, quality, bounds and
// blend-shape weights, and shape line and trail renderers, through the
// internal calls of "TevloEngine.dll".
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/TrailRenderer.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Drives the script classes of skinned, line and trail renderers and checks the outcome on the
// engine components behind them. The two component tests make a game object, add the component by
// class name and keep both the engine pointer and the script wrapper, so a value written through
// one side can be read on the other. Refused input is checked through captured log text and
// through state that must stay as it was. The flag here runs InstallRendererModule during static
// initialisation, ahead of the test bodies, and the comma expression then makes it true.
const bool g_RenderersInstalled = (InstallRendererModule(), true);

class SkinnedLineBindingTest : public ScriptComponentFixture
{
protected:
    // Hands out one component in two forms: the engine pointer through the reference parameter and
    // its wrapper as the result. The dynamic_cast gives null when no component was made or it has
    // another type, and the wrapper is then null too. EXPECT does not stop a test, so callers
    // assert on the result before they use it.
    template<class Script, class Native>
    Script* Add(GameObject& go, const char* className, Native*& native)
    {
        native = dynamic_cast<Native*>(AddComponentFromName(go, className, nullptr));
        EXPECT_NE(native, nullptr) << className;
        return native != nullptr ? reinterpret_cast<Script*>(ObjectToScriptingObject(native)) : nullptr;
    }
};
} // namespace

TEST_F(SkinnedLineBindingTest, EveryCallResolves)
{
    ASSERT_TRUE(g_RenderersInstalled);
    size_t count = 0;
    ScriptInternalCallSlot* const* slots = TevloEngine::GetSkinnedLineInternalCallSlots(count);
    // The exact count makes this test fail when a call joins or leaves the group, so the number
    // has to move with the member lists.
    ASSERT_EQ(count, 26u);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(slots[i]->name);
        // Lookup goes by name alone and resolution by the slot, so both ways to reach a call are
        // covered.
        EXPECT_NE(ScriptLookupInternalCall(slots[i]->name), nullptr);
        EXPECT_NE(ScriptResolveInternalCall(*slots[i]), nullptr);
    }
}

TEST_F(SkinnedLineBindingTest, ASkinnedRendererTakesBonesMeshQualityBoundsAndWeights)
{
    GameObject& go = Make("skinned");
    GameObject& bone = Make("bone");
    ::SkinnedMeshRenderer* native = nullptr;
    auto* renderer = Add<TevloEngine::SkinnedMeshRenderer>(go, "SkinnedMeshRenderer", native);
    ASSERT_NE(renderer, nullptr);

    auto* boneWrapper = reinterpret_cast<TevloEngine::Transform*>(ObjectToScriptingObject(bone.QueryTransform()));
    // Two elements but only the first is filled, so the test covers a set bone and an unset one,
    // and the length must still be 2.
    ScriptingArrayPtr bones = ScriptingArrayNew(ClassIDToScriptingClass(Transform::kClassID), int(sizeof(ScriptingObjectPtr)), 2);
    ScriptingArraySetPointerElement(bones, 0, boneWrapper);
    renderer->set_bones(static_cast<ScriptArrayOf<TevloEngine::Transform*>*>(bones));
    ASSERT_EQ(native->GetBones().size(), 2u);
    EXPECT_EQ(static_cast<Transform*>(native->GetBones()[0]), bone.QueryTransform());
    ScriptArrayOf<TevloEngine::Transform*>* back = renderer->get_bones();
    EXPECT_EQ(ScriptArrayLength(back), 2u);
    // Compares pointers: the script gets back the very wrapper it put in, not a second one for the
    // same transform.
    EXPECT_EQ(ScriptingArrayGetPointerElement(back, 0), boneWrapper);
    EXPECT_EQ(ScriptingArrayGetPointerElement(back, 1), nullptr); // unset bones read as null
    // Null stands for no bones.
    renderer->set_bones(nullptr);
    EXPECT_TRUE(native->GetBones().empty());

    renderer->set_quality(TevloEngine::SkinQuality::Bone2);
    EXPECT_EQ(native->GetQuality(), 2);
    EXPECT_EQ(renderer->get_quality(), TevloEngine::SkinQuality::Bone2);
    renderer->set_updateWhenOffscreen(true);
    EXPECT_TRUE(renderer->get_updateWhenOffscreen());
    renderer->set_updateWhenOffscreen(false);

    // The first triple is the centre and the second the extents, so the extents' y read back below
    // is 5.
    renderer->set_localBounds(TevloEngine::Bounds{{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(native->GetStoredAABB().m_Center, Vector3f(1, 2, 3));
    EXPECT_FALSE(native->IsAABBDirty());
    EXPECT_EQ(renderer->get_localBounds().m_Extents.y, 5.0f);

    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Three channels make 0 to 2 the valid weight indices. The calls with -1 and 3 further down
    // fall just outside either end.
    for (int c = 0; c < 3; ++c)
    {
        MeshBlendShapeChannel channel;
        channel.name = "c";
        mesh->GetBlendShapeData().channels.push_back(channel);
    }
    renderer->set_sharedMesh(reinterpret_cast<TevloEngine::Mesh*>(ObjectToScriptingObject(mesh)));
    EXPECT_EQ(native->GetMesh(), mesh);
    EXPECT_EQ(renderer->get_sharedMesh(), reinterpret_cast<TevloEngine::Mesh*>(ObjectToScriptingObject(mesh)));
    renderer->SetBlendShapeWeight(2, 40.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 40.0f);
    {
        LogCapture log;
        // A bad index on a write is logged and does not raise; a bad index on a read gives 0.
        renderer->SetBlendShapeWeight(-1, 1.0f);
        renderer->SetBlendShapeWeight(3, 1.0f);
        EXPECT_TRUE(log.Contains("Array index (-1) is out of bounds (size=3)"));
        EXPECT_TRUE(log.Contains("Array index (3) is out of bounds (size=3)"));
    }
    EXPECT_EQ(renderer->GetBlendShapeWeight(-1), 0.0f);
    // The renderer lets go of the mesh first, so it holds no pointer to it when the mesh is
    // destroyed.
    renderer->set_sharedMesh(nullptr);
    EXPECT_EQ(native->GetMesh(), nullptr);
    Object::DestroyImmediate(mesh);
}

TEST_F(SkinnedLineBindingTest, LinesAndTrailsTakeTheirShape)
{
    GameObject& go = Make("line");
    ::LineRenderer* line = nullptr;
    auto* script = Add<TevloEngine::LineRenderer>(go, "LineRenderer", line);
    ASSERT_NE(script, nullptr);
    script->SetVertexCount(3);
    script->SetPosition(2, TevloEngine::Vector3{1, 2, 3});
    script->SetWidth(0.5f, 2.0f);
    script->SetColors(TevloEngine::Color{1, 0, 0, 1}, TevloEngine::Color{0, 0, 1, 0.5f});
    script->set_useWorldSpace(false);
    ASSERT_EQ(line->GetVertexCount(), 3);
    EXPECT_EQ(line->GetPositions()[2], Vector3f(1, 2, 3));
    EXPECT_EQ(line->GetParameters().endWidth, 2.0f);
    EXPECT_EQ(line->GetParameters().m_StartColor, ColorRGBA32(255, 0, 0, 255));
    // Alpha 0.5 times 255 is 127.5, which is stored as 128.
    EXPECT_EQ(line->GetParameters().m_EndColor.a, 128);
    EXPECT_FALSE(script->get_useWorldSpace());
    {
        LogCapture log;
        script->SetPosition(3, TevloEngine::Vector3{0, 0, 0});
        script->SetVertexCount(-2);
        // One message for position 3, which is past the last index 2, and one for the negative
        // count. Neither call may change the three vertices.
        EXPECT_EQ(log.Messages().size(), 2u);
    }
    EXPECT_EQ(line->GetVertexCount(), 3);

    GameObject& moving = Make("trail");
    ::TrailRenderer* trail = nullptr;
    auto* t = Add<TevloEngine::TrailRenderer>(moving, "TrailRenderer", trail);
    ASSERT_NE(t, nullptr);
    // The default time, read before anything sets it.
    EXPECT_EQ(t->get_time(), 5.0f);
    t->set_time(0.5f);
    t->set_startWidth(3.0f);
    t->set_endWidth(0.25f);
    t->set_autodestruct(true);
    EXPECT_EQ(trail->GetTime(), 0.5f);
    EXPECT_EQ(t->get_startWidth(), 3.0f);
    EXPECT_EQ(t->get_endWidth(), 0.25f);
    EXPECT_TRUE(trail->GetAutodestruct());
}
