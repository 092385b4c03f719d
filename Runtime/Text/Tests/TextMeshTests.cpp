// TextMesh: where anchors put the text, the world size of a font pixel, the
// built-in font as the default, unchanged settings doing nothing, and the
// hand-over to the mesh renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/Tests/TextTestFonts.h"

using namespace texttest;

namespace
{
class TextMeshTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        TextMeshGenerator::Flush();
    }
    TextMesh& MakeMesh(const char* text)
    {
        GameObject& go = CreateGameObject("text", "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        std::string error;
        auto* mesh = dynamic_cast<TextMesh*>(AddComponentFromName(go, "TextMesh", &error));
        EXPECT_NE(mesh, nullptr) << error;
        mesh->SetFont(PPtr<Font>(m_Font));
        mesh->SetText(text);
        return *mesh;
    }
    static void Extent(TextMesh& mesh, float& minX, float& maxX, float& minY, float& maxY)
    {
        std::vector<Vector3f> v(mesh.GetMesh()->GetVertexCount());
        mesh.GetMesh()->GetVertices(v.data());
        minX = minY = 1e9f;
        maxX = maxY = -1e9f;
        for (const Vector3f& p : v)
        {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    TextFonts m_Fonts;
    Font* m_Font = m_Fonts.MakeStatic();
    std::vector<int> m_Objects;
};
}

TEST_F(TextMeshTest, AnchorsAndCharacterSize)
{
    // Pixel scale 0.1 and character size 1: a font pixel is 0.1 units.
    TextMesh& mesh = MakeMesh("aa\na");
    float minX, maxX, minY, maxY;
    Extent(mesh, minX, maxX, minY, maxY);
    EXPECT_NEAR(minX, 0.0f, 1e-5f);
    EXPECT_NEAR(maxX, 2.0f, 1e-5f);
    EXPECT_NEAR(maxY, 0.0f, 1e-5f);
    EXPECT_NEAR(minY, -2.4f, 1e-5f);
    // Lower right: the widest line's right end at x 0, the bottom at y 0.
    mesh.SetAnchor(8);
    Extent(mesh, minX, maxX, minY, maxY);
    EXPECT_NEAR(maxX, 0.0f, 1e-5f);
    EXPECT_NEAR(minX, -2.0f, 1e-5f);
    EXPECT_NEAR(minY, 0.0f, 1e-5f);
    EXPECT_NEAR(maxY, 2.4f, 1e-5f);
    // Middle centre: centred on both axes.
    mesh.SetAnchor(4);
    Extent(mesh, minX, maxX, minY, maxY);
    EXPECT_NEAR(minX + maxX, 0.0f, 1e-5f);
    EXPECT_NEAR(minY + maxY, 0.0f, 1e-5f);
    // Character size 2: a font pixel is 0.2 units.
    mesh.SetAnchor(0);
    mesh.SetCharacterSize(2.0f);
    Extent(mesh, minX, maxX, minY, maxY);
    EXPECT_NEAR(maxX, 4.0f, 1e-5f);
    // The z offset moves every vertex.
    mesh.SetOffsetZ(3.0f);
    std::vector<Vector3f> v(mesh.GetMesh()->GetVertexCount());
    mesh.GetMesh()->GetVertices(v.data());
    EXPECT_FLOAT_EQ(v[0].z, 3.0f);
}

TEST_F(TextMeshTest, UnchangedSettingsDoNothingAndALaterRendererGetsTheMesh)
{
    TextMesh& mesh = MakeMesh("abc");
    const int applied = mesh.GetApplyCount();
    mesh.SetText("abc");
    mesh.SetAnchor(0);
    mesh.SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(mesh.GetApplyCount(), applied);
    mesh.SetColor(ColorRGBA32(255, 255, 255, 254));
    EXPECT_EQ(mesh.GetApplyCount(), applied + 1);
    // The text mesh brings its mesh renderer, which shows the text's mesh.
    auto* renderer = static_cast<MeshRenderer*>(mesh.GetGameObject().QueryComponentExactType(MeshRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMesh(), PPtr<Mesh>(mesh.GetMesh()));
    // Without a font (and no built-in font here) the getter has none.
    mesh.SetFont(PPtr<Font>());
    EXPECT_EQ(mesh.GetFont(), nullptr);
}

// Both text components describe themselves at version 3 with a colour typed
// as a colour; the stored bytes stay four bytes r, g, b, a, read back as
// written.
TEST_F(TextMeshTest, TextComponentsDescribeVersion3AndAColourOfFourBytes)
{
    TextMesh& mesh = MakeMesh("abc");
    mesh.SetColor(ColorRGBA32(1, 2, 3, 4));
    GameObject& go = CreateGameObject("label", "Transform", nullptr);
    m_Objects.push_back(go.GetInstanceID());
    std::string error;
    auto* label = dynamic_cast<GUIText*>(AddComponentFromName(go, "GUIText", &error));
    ASSERT_NE(label, nullptr) << error;
    label->SetColor(ColorRGBA32(1, 2, 3, 4));
    for (Component* component : {static_cast<Component*>(&mesh), static_cast<Component*>(label)})
    {
        SCOPED_TRACE(component->GetClassName());
        TypeTree tree;
        GenerateObjectTypeTree(*component, tree, 0);
        EXPECT_EQ(tree.m_Version, 3);
        const TypeTree* color = nullptr;
        for (const TypeTree& child : tree.m_Children)
            if (child.m_Name == "m_Color")
                color = &child;
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->m_Type, "ColorRGBA");
        EXPECT_EQ(color->m_ByteSize, 4);
        ASSERT_EQ(color->m_Children.size(), 1u);
        EXPECT_EQ(color->m_Children.front().m_Name, "rgba");
        EXPECT_EQ(color->m_Children.front().m_Type, "unsigned int");

        ByteVector bytes;
        WriteObjectToBuffer(*component, bytes, 0);
        const uint8_t rgba[] = {1, 2, 3, 4};
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(rgba), std::end(rgba)), bytes.end());
    }
    GameObject& copyObject = CreateGameObject("copy", "Transform", nullptr);
    m_Objects.push_back(copyObject.GetInstanceID());
    auto* copy = dynamic_cast<TextMesh*>(AddComponentFromName(copyObject, "TextMesh", &error));
    ASSERT_NE(copy, nullptr) << error;
    ByteVector bytes;
    WriteObjectToBuffer(mesh, bytes, 0);
    ReadObjectFromBuffer(*copy, bytes, 0);
    EXPECT_EQ(copy->GetColor(), ColorRGBA32(1, 2, 3, 4));
}
