/*
 * Plays a built scene and checks what its animation does to two renderers, then checks the binding
 * rules directly. The fixture loads the level and picks out the animator, the mesh renderer and
 * the skinned renderer, which the tests share. The first test steps the animator manager and reads
 * the results from the renderers; the second gives hand-made bindings to the binding cache and
 * looks at the returned codes.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Tests/LoadedLevelFixture.h"
#include "Runtime/Meshes/BlendShapeBinding.h"
#include "Runtime/Meshes/RendererAnimationBinding.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/AnimatedRendererSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"

namespace
{

// The data builder's scene, read back as the player reads a level; the
// animator drives the renderers through the renderer bindings registered
// with the binding cache.
class AnimatedRendererScene : public LoadedLevelFixture
{
protected:
    void SetUp() override
    {
        // The shaders in use name the built-in light colour.
        FastPropertyName("_LightColor0");
        LoadLevel("AnimatedRendererScene", [](DataFolderBuilder& builder) { AddAnimatedRendererScene(builder, "level0", "sharedassets0.assets"); });
        // A fatal assertion inside a called function returns from that function only, so SetUp has
        // to ask for it here before it uses the loaded objects.
        ASSERT_FALSE(HasFatalFailure());
        // The scene's own objects (the builder's may still be alive).
        for (int32_t id : levelIDs)
        {
            // Objects of other types fall through all three casts and are ignored.
            Object* o = Object::FindObjectByInstanceID(id);
            if (auto* a = dynamic_cast<Animator*>(o))
                animator = a;
            else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(o))
                face = s;
            else if (auto* m = dynamic_cast<MeshRenderer*>(o))
                panel = m;
        }
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(face, nullptr);
    }

    // The alpha in the renderer's own property block, or -1 when there is no block or no such
    // colour. No expected alpha is negative, so a missing value fails the comparison instead of
    // passing as 0.
    float PanelAlpha() const
    {
        const ShaderPropertyBlock* block = panel->GetCustomProperties();
        ColorRGBAf color;
        if (block == nullptr || !block->GetColor(FastPropertyName("_Color").index, color))
            return -1.0f;
        return color.a;
    }
    float PanelLightGreen() const
    {
        const ShaderPropertyBlock* block = panel->GetCustomProperties();
        const float* v = block != nullptr ? block->FindVector(FastPropertyName("_LightColor0").index) : nullptr;
        // Element 1 of the vector is the green component; -1 marks a missing value as in
        // PanelAlpha.
        return v != nullptr ? v[1] : -1.0f;
    }
    std::string PanelMaterial() const
    {
        const Material* m = panel->GetMaterial(0);
        return m != nullptr ? m->GetName() : "";
    }

    // Found by SetUp among the level's objects and not owned by the fixture. The asserts at the
    // end of SetUp stop a test from running with one of them null.
    Animator* animator = nullptr;
    MeshRenderer* panel = nullptr;
    SkinnedMeshRenderer* face = nullptr;
};
} // namespace

TEST_F(AnimatedRendererScene, TheClipFadesTheMaterialColourSwapsTheMaterialAndDrivesTheBlendShape)
{
    ASSERT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    EXPECT_EQ(PanelMaterial(), "Tinted");
    EXPECT_EQ(face->GetBlendShapeWeight(0), 0.0f);
    for (int frame = 0; frame < 9; ++frame)
        GetAnimatorManager()->Update(kFrame30);
    // 0.3 s in: the colour's alpha in the renderer's own block, the blend
    // shape 30 of 100, the first material still drawn.
    EXPECT_NEAR(PanelAlpha(), 0.7f, 1e-3f);
    // The built-in name keeps its kind tag through the bound curve: the
    // value lands under the built-in id and nowhere else.
    ASSERT_TRUE(IsBuiltinPropertyID(FastPropertyName("_LightColor0").index));
    EXPECT_NEAR(PanelLightGreen(), 0.3f, 1e-3f);
    // The two entries are the colour and the light colour. A third would mean that a curve had
    // also written under another id.
    EXPECT_EQ(panel->GetCustomProperties()->GetEntryCount(), 2u);
    EXPECT_NEAR(face->GetBlendShapeWeight(0), 30.0f, 0.1f);
    EXPECT_EQ(PanelMaterial(), "Tinted");
    // Kept to show that the block's hash follows its contents: by the next check the values have
    // changed, so the hash must differ.
    const uint32_t hash = panel->GetCustomPropertiesHash();
    // Nine more frames bring the time to 0.6 s. The alpha has fallen from 1 by 0.6 to 0.4, the
    // blend shape stands at 60, and the material swap at 0.5 s has passed.
    for (int frame = 0; frame < 9; ++frame)
        GetAnimatorManager()->Update(kFrame30);
    EXPECT_NEAR(PanelAlpha(), 0.4f, 1e-3f);
    EXPECT_NEAR(face->GetBlendShapeWeight(0), 60.0f, 0.1f);
    EXPECT_EQ(PanelMaterial(), "Other") << "swapped at 0.5 s";
    EXPECT_NE(panel->GetCustomPropertiesHash(), hash);
    // The shared material is untouched: only the renderer's block moved.
    const Material* tinted = nullptr;
    std::vector<Object*> materials;
    Object::FindObjectsOfType(Material::kClassID, &materials, false);
    for (Object* o : materials)
        if (static_cast<Material*>(o)->GetName() == std::string("Tinted"))
            tinted = static_cast<Material*>(o);
    ASSERT_NE(tinted, nullptr);
    const auto& colors = tinted->GetSavedProperties().m_Colors;
    const auto color = colors.find(FastPropertyName("_Color").index);
    ASSERT_NE(color, colors.end());
    // The shared material still has alpha 1 while the panel shows 0.4.
    EXPECT_EQ(color->second.a, 1.0f);
}

// The cache binds renderer curves only to components of the binding's kind
// and only with the curve kind the binding takes.
TEST_F(AnimatedRendererScene, RendererCurvesBindOnlyToTheirKindOfComponent)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(cache, nullptr);
    uint32_t color = 0, smile = 0, frown = 0, slot = 0;
    ASSERT_TRUE(RendererMaterialAnimationBinding().GenerateBinding("material._Color.a", false, color));
    ASSERT_TRUE(BlendshapePropertyBinding().GenerateBinding("blendShape.smile", false, smile));
    // Making the attribute succeeds although the face has no such channel; the failure is expected
    // only when the curve is bound to the renderer, in the table below.
    ASSERT_TRUE(BlendshapePropertyBinding().GenerateBinding("blendShape.frown", false, frown));
    ASSERT_TRUE(RendererAnimationBinding().GenerateBinding("m_Materials.Array.data[0]", true, slot));
    Transform& panelTransform = *panel->GetGameObject().QueryComponentOfType<Transform>();
    Transform& faceTransform = *face->GetGameObject().QueryComponentOfType<Transform>();
    // One binding attempt: where it is bound, the class, custom type and attribute that describe
    // it, the kind of curve, and the code expected back.
    struct Case
    {
        const char* name;
        Transform* on;
        int classID;
        uint8_t customType;
        uint32_t attribute;
        bool reference;
        int expected;
    };
    // Each group starts with a binding that works, and the rows after it spoil the curve kind, the
    // component or the channel. The material value, for example, binds with class 23 on a float
    // curve but fails as a reference curve or with class 4.
    const Case cases[] = {
        {"material value on a mesh renderer", &panelTransform, 23, 22, color, false, 100002},
        {"material value on an object-reference curve", &panelTransform, 23, 22, color, true, kBindFailed},
        {"material value on a transform", &panelTransform, 4, 22, color, false, kBindFailed},
        {"blend shape on a skinned renderer", &faceTransform, 137, 20, smile, false, 100002},
        {"blend shape of an unknown channel", &faceTransform, 137, 20, frown, false, kBindFailed},
        {"blend shape on a mesh renderer", &panelTransform, 23, 20, smile, false, kBindFailed},
        {"material slot", &panelTransform, 23, 21, slot, true, 21},
        {"material slot on a float curve", &panelTransform, 23, 21, slot, false, kBindFailed},
    };
    for (const Case& c : cases)
    {
        // Binding and target are made anew for each row, so a target filled by one row cannot make
        // the next look bound.
        GenericBinding binding;
        binding.classID = uint16_t(c.classID);
        binding.customType = c.customType;
        binding.attribute = c.attribute;
        binding.isPPtrCurve = c.reference ? 1 : 0;
        CurveTarget target;
        const int code = c.reference ? cache->BindReferenceCurve(binding, *c.on, target) : cache->BindFloatCurve(binding, *c.on, target);
        EXPECT_EQ(code, c.expected) << c.name;
        // The target must agree with the code: a custom binding is set on success and stays null
        // on failure.
        EXPECT_EQ(target.customBinding != nullptr, c.expected != kBindFailed) << c.name;
    }
    // Through a bound target the value reads back as written.
    GenericBinding binding;
    binding.classID = 137;
    binding.customType = 20;
    binding.attribute = smile;
    CurveTarget target;
    ASSERT_EQ(cache->BindFloatCurve(binding, faceTransform, target), 100002);
    // The write goes through the bound target and is checked twice, on the renderer itself and
    // through the target, so two matching mistakes in read and write would not cancel out.
    WriteCurveTargetFloat(target, 42.0f);
    EXPECT_EQ(face->GetBlendShapeWeight(0), 42.0f);
    EXPECT_EQ(ReadCurveTargetFloat(target), 42.0f);
}
