/*
 * Builds a scene in which a square cloth hangs from two pinned corners above a ball. A grid mesh
 * is generated first, then the four game objects, then their physics components, and last the
 * cloth is tied to the mesh and to the pin colliders. The positions depend on each other: the
 * corners of the mesh, moved by the cloth's transform, have to fall inside the pin boxes.
 */
#include "Tools/DataBuilder/ClothSceneBuilder.h"
#include <vector>
#include "Runtime/Core/Vector2.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// Makes 9 x 9 = 81 vertices, since 8 cells need 9 lines each way, and 8 x 8 x 2 = 128 triangles,
// or 384 indices.
Mesh* AddClothMesh(DataFolderBuilder& builder, const std::string& fileName)
{
    Mesh* mesh = builder.Create<Mesh>(fileName);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetName("Cloth Square");
    constexpr int kCells = 8;
    constexpr float kSize = 4.0f;
    std::vector<Vector3f> p, n;
    std::vector<Vector2f> uv;
    std::vector<int32_t> tris;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
        {
            // Column 0 lands at -2, column 4 at 0 and column 8 at 2, so the square is centred on
            // its origin.
            p.emplace_back(kSize * (float(x) / kCells - 0.5f), 0.0f, kSize * (float(z) / kCells - 0.5f));
            n.emplace_back(0.0f, 1.0f, 0.0f);
            uv.emplace_back(float(x) / kCells, float(z) / kCells);
        }
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x)
        {
            // The corners of one cell; a row holds 9 vertices, so c lies one row further along z.
            // The first cell has a = 0, b = 1, c = 9 and d = 10, which gives triangles 0, 9, 1 and
            // 1, 9, 10. This winding has its cross product along +Y, in agreement with the
            // normals; swapping two indices would turn a face over.
            const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(p.data(), uint32_t(p.size()));
    mesh->SetNormals(n.data(), uint32_t(n.size()));
    mesh->SetUv(0, uv.data(), uint32_t(uv.size()));
    mesh->SetTriangles(tris.data(), uint32_t(tris.size()), 0);
    return mesh;
}

// Creates the component in the same file as its game object and attaches it after Reset. When the
// class cannot be made, the game object stays as it was.
template<class T>
T* AddComponentTo(DataFolderBuilder& builder, const std::string& fileName, Transform& t)
{
    T* component = builder.Create<T>(fileName);
    if (component == nullptr)
        return nullptr;
    component->Reset();
    t.GetGameObjectPtr()->AppendComponentNoNotify(*component);
    return component;
}
} // namespace

bool AddClothScene(DataFolderBuilder& builder, const std::string& fileName, Material* material)
{
    Mesh* mesh = AddClothMesh(builder, fileName);
    Transform* clothT = AddSceneGameObject(builder, fileName, "Cloth", nullptr);
    Transform* pinA = AddSceneGameObject(builder, fileName, "Pin A", nullptr);
    Transform* pinB = AddSceneGameObject(builder, fileName, "Pin B", nullptr);
    Transform* ballT = AddSceneGameObject(builder, fileName, "Ball", nullptr);
    if (mesh == nullptr || clothT == nullptr || pinA == nullptr || pinB == nullptr || ballT == nullptr)
        return false;
    clothT->SetLocalPosition(Vector3f(0, 3, 0));
    // The cloth's corner at local (-2, 0, -2) sits at (-2, 3, -2) in the scene, the centre of this
    // box, and the next pin holds the corner at x = 2. The opposite edge, at z = 2, hangs free. A
    // change to the mesh size or to the cloth's position has to be repeated here.
    pinA->SetLocalPosition(Vector3f(-2, 3, -2));
    pinB->SetLocalPosition(Vector3f(2, 3, -2));
    // With a radius of 1 the ball's top is at y = 2, one unit below the cloth.
    ballT->SetLocalPosition(Vector3f(0, 1, 0));
    auto* boxA = AddComponentTo<BoxCollider>(builder, fileName, *pinA);
    auto* boxB = AddComponentTo<BoxCollider>(builder, fileName, *pinB);
    auto* ball = AddComponentTo<SphereCollider>(builder, fileName, *ballT);
    auto* cloth = AddComponentTo<Tevlo::InteractiveCloth>(builder, fileName, *clothT);
    auto* renderer = AddComponentTo<ClothRenderer>(builder, fileName, *clothT);
    if (boxA == nullptr || boxB == nullptr || ball == nullptr || cloth == nullptr || renderer == nullptr)
        return false;
    boxA->SetSize(Vector3f(0.25f, 0.25f, 0.25f));
    boxB->SetSize(Vector3f(0.25f, 0.25f, 0.25f));
    ball->SetRadius(1.0f);
    cloth->SetMesh(PPtr<Mesh>(mesh));
    cloth->SetBendingStiffness(0.5f);
    cloth->SetDamping(0.05f);
    cloth->SetThickness(0.05f);
    Tevlo::ClothAttachment a;
    a.m_Collider = PPtr<Collider>(boxA);
    Tevlo::ClothAttachment b;
    b.m_Collider = PPtr<Collider>(boxB);
    b.m_Tearable = true;
    cloth->GetAttachedColliders() = {a, b};
    // The material is optional: without one the renderer keeps the slots it has after Reset, and
    // the scene still counts as built.
    if (material != nullptr)
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
    }
    return true;
}
