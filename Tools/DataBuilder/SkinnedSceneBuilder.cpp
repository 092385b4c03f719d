/*
 * Builds a small test scene of two skinned meshes and a line, with numbers chosen to agree with
 * the rectangles the layout function returns. Mesh builders make the vertices, bone weights and
 * bind poses; the scene function then creates the renderers, bones and materials around them. A
 * bone's place in a renderer's list must match the vertex bone indices and the bind pose order.
 * The bent strip and the ribbon cover the listed rectangles, while the blended grid stands far
 * away from them.
 */
#include "Tools/DataBuilder/SkinnedSceneBuilder.h"

#include <cmath>
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Meshes/LineRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"

namespace
{
Mesh* NewNamedMesh(DataFolderBuilder& builder, const std::string& fileName, const char* name)
{
    Mesh* mesh = builder.Create<Mesh>(fileName);
    if (mesh != nullptr)
        mesh->SetName(name);
    return mesh;
}

// Two separate 4 x 8 quads, one per bone.
Mesh* AddBentStripMesh(DataFolderBuilder& builder, const std::string& fileName)
{
    Mesh* mesh = NewNamedMesh(builder, fileName, "Bent Strip");
    if (mesh == nullptr)
        return nullptr;
    std::vector<Vector3f> p, n;
    std::vector<int32_t> tris;
    std::vector<BoneInfluence> skin;
    for (int part = 0; part < 2; ++part)
    {
        const int base = int(p.size());
        const float y0 = 8.0f * float(part);
        // Part 0 spans y 0 to 8 and part 1 spans 8 to 16. The corners at y = 8 exist twice, once
        // for each bone, so the quads can come apart at the joint instead of stretching.
        for (const Vector3f& c : {Vector3f(0, y0, 0), Vector3f(4, y0, 0), Vector3f(4, y0 + 8, 0), Vector3f(0, y0 + 8, 0)})
        {
            p.push_back(c);
            n.emplace_back(0.0f, 0.0f, -1.0f);
            BoneInfluence b;
            b.weight[0] = 1.0f;
            b.boneIndex[0] = part;
            skin.push_back(b);
        }
        // Indices are offset by the vertices already stored: the second quad starts at 4 and gives
        // 4, 5, 6 and 4, 6, 7.
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetVertices(p.data(), uint32_t(p.size()));
    mesh->SetNormals(n.data(), uint32_t(n.size()));
    mesh->SetTriangles(tris.data(), uint32_t(tris.size()), 0);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    // Moves the second quad from y 8 to 16 down to 0 to 8, the space of a bone resting at y = 8.
    // It has to agree with the knee's local position in the scene.
    poses[1].SetTranslate(Vector3f(0, -8, 0));
    mesh->SetBindposes(poses, 2);
    mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    return mesh;
}

// A grid of 7 x 7 vertices and 72 triangles in which each vertex is blended from four bones.
// Height, normal and tangent vary over the grid, so the vertices do not all carry the same values.
Mesh* AddBlendGridMesh(DataFolderBuilder& builder, const std::string& fileName)
{
    Mesh* mesh = NewNamedMesh(builder, fileName, "Blend Grid");
    if (mesh == nullptr)
        return nullptr;
    constexpr int kCells = 6;
    std::vector<Vector3f> p, n;
    std::vector<Vector4f> t;
    std::vector<BoneInfluence> skin;
    for (int y = 0; y <= kCells; ++y)
        for (int x = 0; x <= kCells; ++x)
        {
            p.emplace_back(float(x), float(y), 0.1f * float(x * y));
            Vector3f normal(0.1f * float(x), 0.2f, -1.0f);
            n.push_back(normal / Magnitude(normal));
            t.emplace_back(1.0f, 0.0f, 0.1f * float(y), y % 2 == 0 ? 1.0f : -1.0f);
            BoneInfluence b;
            // The weights sum to 1 and the bone order rotates with x + y. Vertex (1, 2) uses bones
            // 3, 0, 1, 2 with weights 0.4, 0.3, 0.2, 0.1, so each bone leads somewhere.
            const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            for (int k = 0; k < 4; ++k)
            {
                b.boneIndex[k] = (x + y + k) % 4;
                b.weight[k] = w[k];
            }
            skin.push_back(b);
        }
    std::vector<int32_t> tris;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
        {
            // A row has kCells + 1 = 7 vertices, so the first cell gives the triangles 0, 1, 8 and
            // 0, 8, 7.
            const int a = y * (kCells + 1) + x;
            tris.insert(tris.end(), {a, a + 1, a + kCells + 2, a, a + kCells + 2, a + kCells + 1});
        }
    mesh->SetVertices(p.data(), uint32_t(p.size()));
    mesh->SetNormals(n.data(), uint32_t(n.size()));
    mesh->SetTangents(t.data(), uint32_t(t.size()));
    mesh->SetTriangles(tris.data(), uint32_t(tris.size()), 0);
    Matrix4x4f poses[4];
    // Undoes the x and y offsets that the scene gives its grid bones: bone 2 has (-3, -2, 0) here
    // and stands 3 and 2 units from the grid's object there. The bones' z offsets, rotations and
    // scales are not undone, and those deform the grid.
    for (int b = 0; b < 4; ++b)
        poses[b].SetTranslate(Vector3f(-1.5f * float(b), -float(b), 0));
    mesh->SetBindposes(poses, 4);
    mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
    return mesh;
}

// Makes a root object with a skinned renderer of one material, and returns null if either cannot
// be created. `bones` may be empty when the bones are to be children of this object, which has to
// exist before them.
SkinnedMeshRenderer* AddSkinnedObject(DataFolderBuilder& builder, const std::string& fileName, const char* name, Mesh& mesh,
                                      const Vector3f& position, Material* material, const std::vector<Transform*>& bones, int quality)
{
    Transform* t = AddSceneGameObject(builder, fileName, name, nullptr);
    auto* renderer = t != nullptr ? builder.Create<SkinnedMeshRenderer>(fileName) : nullptr;
    if (renderer == nullptr)
        return nullptr;
    t->SetLocalPosition(position);
    // Defaults are set before the setters below, so that the values given there are the ones that
    // stay.
    renderer->Reset();
    t->GetGameObjectPtr()->AppendComponentNoNotify(*renderer);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    renderer->SetMesh(PPtr<Mesh>(&mesh));
    std::vector<PPtr<Transform>> list;
    for (Transform* bone : bones)
        list.emplace_back(bone);
    renderer->SetBones(list);
    renderer->SetQuality(quality);
    return renderer;
}
} // namespace

SkinnedSceneLayout GetSkinnedSceneLayout()
{
    SkinnedSceneLayout layout;
    // Each row is x, y, width, height and an index into the materials AddSkinnedLineScene returns.
    // The rows are the strip's lower quad, its upper quad after the knee's turn, and the ribbon; a
    // change to their positions or sizes in the scene has to be repeated here.
    layout.rects = {{12, 2, 4, 8, 0}, {4, 10, 8, 4, 0}, {2, 19, 26, 2, 1}};
    return layout;
}

// Returns an empty list when the shader or a mesh cannot be made. Once the materials exist they
// are returned even if a later object fails, so a filled list does not prove that the scene is
// complete.
std::vector<Material*> AddSkinnedLineScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& skin,
                                           const ColorRGBAf& line)
{
    std::vector<Material*> materials;
    Shader* shader = AddFlatColorShader(builder, fileName);
    Mesh* strip = AddBentStripMesh(builder, fileName);
    Mesh* grid = AddBlendGridMesh(builder, fileName);
    if (shader == nullptr || strip == nullptr || grid == nullptr)
        return materials;
    // The order matters: "Skin" must be index 0 and "Line" index 1, for the uses below and for the
    // layout's rows.
    materials.push_back(AddFlatColorMaterial(builder, fileName, *shader, "Skin", skin));
    materials.push_back(AddFlatColorMaterial(builder, fileName, *shader, "Line", line));

    // The strip: bones under the renderer's object (the root).
    SkinnedMeshRenderer* bent = AddSkinnedObject(builder, fileName, "Bent Strip", *strip, Vector3f(12, 2, 0), materials[0], {}, 1);
    Transform* hip = bent != nullptr ? AddSceneGameObject(builder, fileName, "Hip", bent->GetGameObject().QueryTransform()) : nullptr;
    Transform* knee = hip != nullptr ? AddSceneGameObject(builder, fileName, "Knee", hip) : nullptr;
    if (knee == nullptr)
        return materials;
    knee->SetLocalPosition(Vector3f(0, 8, 0));
    // A quarter turn about z maps the upper quad's (x, y) in bone space to (-y, x). From the knee
    // at (12, 10) the 4 x 8 quad then covers x 4 to 12 and y 10 to 14, the layout's second
    // rectangle.
    knee->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(0, 0, float(M_PI / 2))));
    // Hip is bone 0 and knee is bone 1, as the strip's vertices and bind poses expect.
    bent->SetBones({PPtr<Transform>(hip), PPtr<Transform>(knee)});

    std::vector<Transform*> gridBones;
    for (int b = 0; b < 4; ++b)
    {
        Transform* bone = AddSceneGameObject(builder, fileName, "Grid Bone", nullptr);
        if (bone == nullptr)
            return materials;
        // These bones have no parent, so the position includes the grid object's own (100, 100).
        // Bone 2 stands at (103, 102, 0.4).
        bone->SetLocalPosition(Vector3f(100.0f + 1.5f * float(b), 100.0f + float(b), 0.2f * float(b)));
        bone->SetLocalRotation(EulerAnglesToQuaternion(Vector3f(0.3f * float(b), 0.2f, 0.5f * float(b))));
        bone->SetLocalScale(Vector3f(1.0f + 0.1f * float(b), 1.0f, 1.0f));
        gridBones.push_back(bone);
    }
    AddSkinnedObject(builder, fileName, "Blend Grid", *grid, Vector3f(100, 100, 0), materials[0], gridBones, 3);

    Transform* lineObject = AddSceneGameObject(builder, fileName, "Ribbon", nullptr);
    auto* ribbon = lineObject != nullptr ? builder.Create<LineRenderer>(fileName) : nullptr;
    if (ribbon == nullptr)
        return materials;
    ribbon->Reset();
    lineObject->GetGameObjectPtr()->AppendComponentNoNotify(*ribbon);
    ribbon->SetMaterialCount(1);
    ribbon->SetMaterial(PPtr<Material>(materials[1]), 0);
    // The count comes first, so that positions 0 and 1 exist when they are set.
    ribbon->SetVertexCount(2);
    ribbon->SetPosition(0, Vector3f(2, 20, 0));
    ribbon->SetPosition(1, Vector3f(28, 20, 0));
    // A width of 2 around y = 20 covers y 19 to 21, and the ends at x 2 and 28 make it 26 long:
    // the layout's third rectangle.
    ribbon->SetWidth(2, 2);
    ribbon->SetColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    return materials;
}
