/*
 * Checks that an AnimatorOverrideController plays its base controller with some clips swapped. The
 * fixture's four clips each hold the body at their own x, so the position after one frame tells
 * which clip played. Override() builds a controller from pairs of clips; the tests compare its
 * effective clips, stack overrides on overrides, play them through an Animator, and pass one
 * through a binary write and read. Objects the fixture makes itself are listed by instance ID and
 * destroyed in TearDown, while the clips and the shared base come from the data builder.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"

using namespace kinetra;

namespace
{

// The result is not registered for clean-up; the caller adds its instance ID to m_Objects.
AnimatorOverrideController* NewOverride()
{
    return static_cast<AnimatorOverrideController*>(
        Object::Produce(AnimatorOverrideController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// Clips that each hold the figure's body at one x, a base controller of
// one layer whose single state plays clip 0 (and a second, unused state
// playing clip 1), and a figure of Root / Body with an animator.
class OverrideScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRendererScene(&m_Scene);
        // Clip i holds x = i + 1, so a body at 3 means clips[2] played and a body at 4 means
        // clips[3].
        for (int i = 0; i < 4; ++i)
            clips.push_back(HoldAt("clip" + std::to_string(i), float(i + 1)));
        AnimatorControllerDescription d;
        d.name = "base";
        d.clips = {clips[0], clips[1]};
        StateMachineDescription machine;
        machine.states = {MakeClipState(NameToID("A"), 1, 0, true), MakeClipState(NameToID("B"), 2, 1, true)};
        d.controller.stateMachines = {machine};
        d.controller.layers = {LayerDescription()};
        // The full path is listed so that LookupName() can turn its ID back into text.
        d.names = {"Base Layer.A"};
        base = AddAnimatorController(m_Builder, kFile, d);
        ASSERT_NE(base, nullptr);
        // One the test may destroy: the builder owns the other.
        ownBase = static_cast<AnimatorController*>(Object::Produce(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(ownBase->GetInstanceID());
        ASSERT_TRUE(BuildAnimatorController(*ownBase, d));
        root = &Make("Root", nullptr);
        body = &Make("Body", root);
        std::string error;
        animator = static_cast<Animator*>(AddComponentFromName(*root, "Animator", &error));
        ASSERT_NE(animator, nullptr) << error;
    }
    void TearDown() override
    {
        // Newest first, so overrides go before the figure and ownBase, and Body before Root. IDs
        // are kept instead of pointers because a test may already have destroyed an object, as one
        // does with ownBase; its ID then finds nothing and is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        // m_Scene dies with the fixture, so the global pointer to it must not outlive the test.
        SetRendererScene(nullptr);
    }

    // Two equal keys one second apart give the same x at whatever time the clip is sampled, so
    // tests need not track playback time. The curve path must match the name of the child object.
    AnimationClip* HoldAt(const std::string& name, float x)
    {
        AnimationClipDescription d;
        d.name = name;
        d.loopTime = true;
        ClipVector3Curve hold;
        hold.path = "Body";
        hold.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(x, 0, 0)));
        hold.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(x, 0, 0)));
        d.positions = {hold};
        return AddAnimationClip(m_Builder, kFile, d);
    }
    GameObject& Make(const char* name, GameObject* parent)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.QueryComponentOfType<Transform>()->SetParent(parent->QueryComponentOfType<Transform>());
        return go;
    }
    // The pairs go straight into the list that GetClips() exposes, so ClipsChanged() must follow
    // the last one. A null replacement is allowed and stands for an empty reference.
    AnimatorOverrideController* Override(RuntimeAnimatorController* of, std::vector<std::pair<AnimationClip*, AnimationClip*>> pairs)
    {
        AnimatorOverrideController* o = NewOverride();
        m_Objects.push_back(o->GetInstanceID());
        o->SetController(of);
        for (auto& [original, replacement] : pairs)
            o->GetClips().push_back({original, replacement});
        o->ClipsChanged();
        return o;
    }
    float BodyX() const { return body->QueryComponentOfType<Transform>()->GetLocalPosition().x; }
    float PlayFrame()
    {
        GetAnimatorManager()->Update(kFrame30);
        return BodyX();
    }
    // Tells an empty reference (-2) from a clip that is not one of the fixture's (-1), so a wrong
    // clip cannot pass for a missing one.
    int Index(AnimationClip* clip) const
    {
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i] == clip)
                return int(i);
        return clip == nullptr ? -2 : -1;
    }
    std::vector<int> Effective(RuntimeAnimatorController& controller)
    {
        std::vector<int> indices;
        for (AnimationClip* clip : controller.GetEffectiveClips())
            indices.push_back(Index(clip));
        return indices;
    }

    std::vector<AnimationClip*> clips;
    AnimatorController* base = nullptr;
    AnimatorController* ownBase = nullptr;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    std::vector<int> m_Objects;

private:
    RendererScene m_Scene;
    DataFolderBuilder m_Builder;
};
} // namespace

TEST_F(OverrideScene, EffectiveClipsApplyThePairsInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> pairs; // -1: an empty reference
        std::vector<int> effective;
        std::vector<int> dependencies; // -2: an empty reference
    };
    const Case cases[] = {
        {"no pairs", {}, {0, 1}, {0, 1}},
        {"one replaced", {{1, 3}}, {0, 3}, {0, 3}},
        {"the first of two pairs wins", {{0, 2}, {0, 3}}, {2, 1}, {2, 1}},
        {"an empty override keeps the original", {{0, -1}}, {0, 1}, {-2, 1}},
        {"a pair for a clip the base does not play", {{2, 3}}, {0, 1}, {0, 1}},
    };
    // The base slots are {0, 1}. With pairs {0, 2} and {0, 3}, slot 0 takes the first match and
    // the list becomes {2, 1}. With {0, -1} the effective list falls back to clip 0, while the
    // dependency list shows the empty reference itself as -2. A pair for clip 2 matches no slot
    // and adds to neither list.
    for (const Case& c : cases)
    {
        std::vector<std::pair<AnimationClip*, AnimationClip*>> pairs;
        for (auto [from, to] : c.pairs)
            pairs.push_back({clips[size_t(from)], to < 0 ? nullptr : clips[size_t(to)]});
        AnimatorOverrideController* o = Override(base, pairs);
        EXPECT_EQ(Effective(*o), c.effective) << c.name;
        std::vector<int> dependencies;
        for (const PPtr<AnimationClip>& clip : o->GetDependencyClips())
            dependencies.push_back(Index(clip.Get()));
        EXPECT_EQ(dependencies, c.dependencies) << c.name;
        // Pointer equality: the override hands out the base's own constant, since swapping clips
        // leaves the state machines as they are.
        EXPECT_EQ(o->GetControllerConstant(), base->GetControllerConstant()) << c.name;
        EXPECT_EQ(o->LookupName(NameToID("Base Layer.A")), "Base Layer.A") << c.name;
    }
}

TEST_F(OverrideScene, ABaseThatPlaysOneClipTwiceHasBothReplaced)
{
    // Both slots now hold clips[0]. Pairs match by clip and not by slot, so the single pair below
    // replaces both.
    base->GetAnimationClips()[1] = clips[0];
    AnimatorOverrideController* o = Override(base, {{clips[0], clips[2]}});
    EXPECT_EQ(Effective(*o), (std::vector<int>{2, 2}));
}

TEST_F(OverrideScene, AnOverrideOfAnOverrideAppliesTheInnerPairsFirst)
{
    AnimatorOverrideController* inner = Override(base, {{clips[0], clips[2]}});
    // The outer pair names the inner result; a pair for the base's own clip
    // no longer matches anything.
    AnimatorOverrideController* outer = Override(inner, {{clips[2], clips[3]}, {clips[0], clips[1]}});
    // The inner override turns {0, 1} into {2, 1}; the outer one then turns 2 into 3 and leaves 1
    // alone.
    EXPECT_EQ(Effective(*outer), (std::vector<int>{3, 1}));
    EXPECT_EQ(outer->GetControllerConstant(), base->GetControllerConstant());
}

TEST_F(OverrideScene, ChainsDeeperThanTheLimitAndLoopsPlayNothing)
{
    RuntimeAnimatorController* link = base;
    std::vector<AnimatorOverrideController*> chain;
    for (int i = 0; i < AnimatorOverrideController::kMaxChainDepth; ++i)
    {
        // Links without pairs add depth and nothing else.
        chain.push_back(Override(link, {}));
        link = chain.back();
    }
    // Eight overrides above the base still reach it.
    EXPECT_EQ(chain.back()->GetControllerConstant(), base->GetControllerConstant());
    {
        LogCapture log;
        AnimatorOverrideController* ninth = Override(link, {});
        // One link past the limit, the lookups answer with null or an empty list and the log says
        // why.
        EXPECT_EQ(ninth->GetControllerConstant(), nullptr);
        EXPECT_TRUE(ninth->GetEffectiveClips().empty());
        EXPECT_EQ(ninth->GetBindingSet(), nullptr);
        EXPECT_TRUE(log.Contains("loop of them")) << log.AllText();
    }
    {
        LogCapture log;
        AnimatorOverrideController* a = Override(base, {});
        AnimatorOverrideController* b = Override(a, {});
        // Replaces base as the controller of a, which closes the loop a, b, a. The base can no
        // longer be reached from either, so both must give up instead of following the links
        // forever.
        a->SetController(b);
        EXPECT_EQ(a->GetControllerConstant(), nullptr);
        EXPECT_EQ(b->GetControllerConstant(), nullptr);
        EXPECT_EQ(a->LookupName(NameToID("Base Layer.A")), "");
        EXPECT_TRUE(log.Contains("plays nothing")) << log.AllText();
    }
}

TEST_F(OverrideScene, AnimatorsPlayTheOverrideClipsAndRebindWhenTheBaseGoes)
{
    // Built on ownBase because this test destroys its base, and the other one belongs to the
    // builder.
    AnimatorOverrideController* o = Override(ownBase, {{clips[0], clips[2]}});
    animator->SetRuntimeAnimatorController(o);
    EXPECT_FLOAT_EQ(PlayFrame(), 3.0f);
    // Changing the pairs rebinds on the next frame.
    o->GetClips()[0].m_OverrideClip = clips[3];
    // Makes the in-place edit take effect: the animator's output values go at once, and the next
    // update binds again and shows clips[3] at x = 4.
    o->ClipsChanged();
    EXPECT_FALSE(animator->GetOutputValues() != nullptr);
    EXPECT_FLOAT_EQ(PlayFrame(), 4.0f);
    // A base that is missing for a while: nothing plays and the pairs stay.
    const int baseID = ownBase->GetInstanceID();
    o->SetController(nullptr);
    EXPECT_FALSE(animator->IsBound());
    EXPECT_EQ(o->GetBindingSet(), nullptr);
    ASSERT_EQ(o->GetClips().size(), 1u);
    o->SetController(ownBase);
    EXPECT_FLOAT_EQ(PlayFrame(), 4.0f);
    // Destroying the base clears the animator's bindings at once.
    ASSERT_TRUE(animator->IsBound());
    DestroyObjectChecked(ownBase, true);
    ASSERT_EQ(Object::FindObjectByInstanceID(baseID), nullptr);
    EXPECT_EQ(animator->GetOutputValues(), nullptr);
    EXPECT_FALSE(animator->IsBound());
    // The animator still has the override assigned, so a frame must also pass with no base behind
    // it.
    GetAnimatorManager()->Update(kFrame30);
}

TEST_F(OverrideScene, AClipChangeDropsTheSetAndTheAnimatorsRebind)
{
    AnimatorOverrideController* o = Override(base, {{clips[0], clips[2]}});
    animator->SetRuntimeAnimatorController(o);
    EXPECT_FLOAT_EQ(PlayFrame(), 3.0f);
    ASSERT_NE(o->GetBindingSet(), nullptr);
    // The override clip tells its users (the override controller) it changed.
    clips[2]->NotifyObjectUsers(kOnDidModifyMotion);
    // The values are dropped during the notification itself, before another frame runs. The pairs
    // have not changed, so the rebound animator shows x = 3 again.
    EXPECT_EQ(animator->GetOutputValues(), nullptr);
    EXPECT_FLOAT_EQ(PlayFrame(), 3.0f);
}

TEST_F(OverrideScene, TheSerializedFormRoundTrips)
{
    // The second pair has no replacement, so the round trip also covers an empty reference.
    AnimatorOverrideController* o = Override(base, {{clips[0], clips[2]}, {clips[1], nullptr}});
    o->SetName("figure override");
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        o->Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    // Name, base reference, the count and two pairs of references.
    AnimatorOverrideController* back = NewOverride();
    m_Objects.push_back(back->GetInstanceID());
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(storage, 0, bytes.size());
        back->Transfer(read);
        read.GetCachedReader().EndRead();
    }
    // Runs after the fields are read, as in a load from disk; the checks below look at the object
    // in that state.
    back->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_STREQ(back->GetName(), "figure override");
    EXPECT_EQ(back->GetController(), base);
    ASSERT_EQ(back->GetClips().size(), 2u);
    EXPECT_EQ(back->GetClips()[0].m_OverrideClip.GetInstanceID(), clips[2]->GetInstanceID());
    EXPECT_EQ(back->GetClips()[1].m_OverrideClip.GetInstanceID(), 0);
    // Slot 0 takes clips[2]; the pair for slot 1 is empty, so clip 1 stays.
    EXPECT_EQ(Effective(*back), (std::vector<int>{2, 1}));
    // Loaded, it is one of the base's users: a base change reaches it.
    animator->SetRuntimeAnimatorController(back);
    EXPECT_FLOAT_EQ(PlayFrame(), 3.0f);
    // The message travels from the base through the loaded override to the animator, which drops
    // its values.
    base->NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_EQ(animator->GetOutputValues(), nullptr);
}
