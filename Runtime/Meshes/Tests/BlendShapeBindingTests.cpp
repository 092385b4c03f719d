/*
 * Checks how animation curves reach blend shape weights: a property name is hashed to an
 * attribute, the attribute is resolved to a channel index on a renderer, and reads and writes go
 * through that index. The reverse direction, between array property paths and names, is covered as
 * well.
 */
#include <gtest/gtest.h>
#include "Runtime/Meshes/BlendShapeBinding.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

namespace
{
TEST(BlendShapeNameHash, IsTheCommonReflectedCrc32)
{
    EXPECT_EQ(BlendShapeNameHash(""), 0u);
    // This is the published check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(BlendShapeNameHash("123456789"), 0xCBF43926u);
    EXPECT_EQ(BlendShapeNameHash("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

class BlendShapeBindingTest : public MeshTest
{
};

TEST_F(BlendShapeBindingTest, CurvesFindChannelsByNameAndDriveTheWeights)
{
    Mesh& m = GridMesh(1, 1);
    // The repeated "smile" sits at channels 0 and 2, so that lookups can show which one is found.
    for (const char* name : {"smile", "blink", "smile"})
    {
        MeshBlendShapeChannel c;
        c.name = name;
        c.nameHash = BlendShapeNameHash(c.name);
        m.GetBlendShapeData().channels.push_back(c);
    }
    EXPECT_EQ(m.GetBlendShapeData().GetChannelIndex("smile"), 0);
    EXPECT_EQ(m.GetBlendShapeData().GetChannelIndex("frown"), -1);
    EXPECT_STREQ(m.GetBlendShapeData().GetChannelName(1), "blink");
    // Indices on both sides of the valid range 0 to 2 give an empty name.
    EXPECT_STREQ(m.GetBlendShapeData().GetChannelName(-1), "");
    EXPECT_STREQ(m.GetBlendShapeData().GetChannelName(3), "");
    GameObject& go = MakeObject("Face");
    SkinnedMeshRenderer& r = AddTo<SkinnedMeshRenderer>(go, "SkinnedMeshRenderer");
    r.SetMesh(PPtr<Mesh>(&m));
    const BlendshapePropertyBinding binding;
    uint32_t attribute = 0;
    // Refused because of the flag in the second argument; the next line is refused because the
    // prefix is case-sensitive.
    EXPECT_FALSE(binding.GenerateBinding("blendShape.blink", true, attribute));
    EXPECT_FALSE(binding.GenerateBinding("blendshape.blink", false, attribute));
    ASSERT_TRUE(binding.GenerateBinding("blendShape.blink", false, attribute));
    EXPECT_EQ(attribute, BlendShapeNameHash("blink"));
    BlendShapeBoundCurve bound;
    ASSERT_EQ(binding.GetValueClassID(r, attribute, bound), 100002);
    // After resolving, the attribute holds the channel index and no longer the name hash.
    EXPECT_EQ(bound.attribute, 1u);
    binding.SetFloatValue(bound, 60.0f);
    EXPECT_EQ(r.GetBlendShapeWeight(1), 60.0f);
    EXPECT_EQ(binding.GetFloatValue(bound), 60.0f);
    // The first of two equal names wins; an unknown name binds nothing.
    ASSERT_TRUE(binding.GenerateBinding("blendShape.smile", false, attribute));
    ASSERT_EQ(binding.GetValueClassID(r, attribute, bound), 100002);
    EXPECT_EQ(bound.attribute, 0u);
    // Making a binding needs only the name, so it succeeds for an unknown shape; the miss shows
    // when the renderer is searched.
    ASSERT_TRUE(binding.GenerateBinding("blendShape.frown", false, attribute));
    EXPECT_EQ(binding.GetValueClassID(r, attribute, bound), -1);

    EXPECT_EQ(binding.AttributeNameFromPropertyPath("m_BlendShapeWeights.Array.data[1]", &r), "blendShape.blink");
    // Index 3 is one past the end. A negative index, one too large for an integer and an object
    // that is no skinned renderer give an empty name too.
    EXPECT_EQ(binding.AttributeNameFromPropertyPath("m_BlendShapeWeights.Array.data[3]", &r), "");
    EXPECT_EQ(binding.AttributeNameFromPropertyPath("m_BlendShapeWeights.Array.data[-1]", &r), "");
    EXPECT_EQ(binding.AttributeNameFromPropertyPath("m_BlendShapeWeights.Array.data[99999999999999999999]", &r), "");
    EXPECT_EQ(binding.AttributeNameFromPropertyPath("m_BlendShapeWeights.Array.data[0]", &m), "");
    EXPECT_EQ(binding.PropertyPathFromBinding(2), "m_BlendShapeWeights.Array.data[2]");
}
} // namespace
