/*
 * Generates meshes from arithmetic and wires them, with flat-colour materials, into objects of a
 * data folder. Each mesh is built the same way: positions, normals and uvs are gathered in local
 * arrays, Fill hands them over, and the index lists follow, one per sub-mesh. The renderer scene
 * puts these pieces together and takes its static squares from GetMeshSceneLayout, while its grid
 * and dynamic objects repeat that layout's numbers by hand. The two must therefore be changed
 * together. Objects are made through the DataFolderBuilder, and a null from it makes the functions
 * give up early.
 */
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

#include <cmath>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
// Goes up to Object and back down so that the cast really checks the object's type at run time; a
// dynamic_cast from Mesh to Mesh would be accepted unchecked. A null answer covers both a failed
// creation and an object of another class.
Mesh* NewMesh(DataFolderBuilder& builder, const std::string& fileName, const char* name)
{
    Mesh* mesh = builder.Create<Mesh>(fileName);
    if (mesh == nullptr || dynamic_cast<Mesh*>(static_cast<Object*>(mesh)) == nullptr)
        return nullptr;
    mesh->SetName(name);
    return mesh;
}

// An empty normal or uv array leaves that channel unset. The arrays run in parallel: entry i of
// each belongs to vertex i, so a caller that passes normals or uvs needs one per position.
void Fill(Mesh& mesh, const std::vector<Vector3f>& p, const std::vector<Vector3f>& n, const std::vector<Vector2f>& uv)
{
    mesh.SetVertices(p.data(), uint32_t(p.size()));
    if (!n.empty())
        mesh.SetNormals(n.data(), uint32_t(n.size()));
    if (!uv.empty())
        mesh.SetUv(0, uv.data(), uint32_t(uv.size()));
}

// Two triangles of the quad (a, b, c, d) counter-clockwise seen from -z.
void Quad(std::vector<int32_t>& out, int a, int b, int c, int d) { out.insert(out.end(), {a, b, c, a, c, d}); }

// With culling and the depth test off, a surface shows from either side and whatever its depth, in
// exactly the material's _Color.
const char* const kFlatColorShader = R"shader(
Shader "Test/Flat Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend Off
      Color [_Color]
    }
  }
}
)shader";
} // namespace

// Each face gets four vertices of its own, because a corner shared by three faces would need three
// different normals. That makes 6 x 4 = 24 vertices and 36 indices.
Mesh* AddCubeMesh(DataFolderBuilder& builder, const std::string& fileName)
{
    Mesh* mesh = NewMesh(builder, fileName, "Cube");
    if (mesh == nullptr)
        return nullptr;
    std::vector<Vector3f> p, n;
    std::vector<Vector2f> uv;
    std::vector<int32_t> idx;
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int face = 0; face < 6; ++face)
    {
        // face / 2 picks the axis and the parity picks the sign: face 3 gives axis 1 negated, (0,
        // -1, 0).
        const Vector3f normal = axes[face / 2] * (face % 2 == 0 ? 1.0f : -1.0f);
        // u is the next axis in cyclic order and v completes the set, so both lie in the face. For
        // face 3, u is (0, 0, 1) and v is (-1, 0, 0).
        const Vector3f u = axes[(face / 2 + 1) % 3], v = Cross(normal, u);
        const int base = int(p.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            // The halving turns a cube of side 2 into the unit cube. On face 0 the corner (1, -1)
            // becomes (0.5, 0.5, -0.5), with uv (1, 0).
            p.push_back((normal + u * c[0] + v * c[1]) * 0.5f);
            n.push_back(normal);
            uv.emplace_back((c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f);
        }
        Quad(idx, base, base + 1, base + 2, base + 3);
    }
    Fill(*mesh, p, n, uv);
    mesh->SetTriangles(idx.data(), uint32_t(idx.size()), 0);
    return mesh;
}

// Builds rows of vertices from the top pole to the bottom one. Both counts are divisors and must
// be at least 1. With 16 segments and 8 rings there are 17 x 9 = 153 vertices and 256 triangles,
// of which those with two corners on a pole have no area.
Mesh* AddSphereMesh(DataFolderBuilder& builder, const std::string& fileName, int segments, int rings)
{
    Mesh* mesh = NewMesh(builder, fileName, "Sphere");
    if (mesh == nullptr)
        return nullptr;
    std::vector<Vector3f> p, n;
    std::vector<Vector2f> uv;
    std::vector<int32_t> idx;
    const float pi = 3.14159265358979f;
    // Both loops include their upper bound. The last column lies on the first one but carries u =
    // 1 instead of 0; without it the last segment would run the texture backwards to the start.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = pi * float(r) / float(rings), phi = 2 * pi * float(s) / float(segments);
            const Vector3f d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            p.push_back(d * 0.5f);
            n.push_back(d);
            uv.emplace_back(float(s) / float(segments), 1.0f - float(r) / float(rings));
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // A row holds segments + 1 vertices, so that is the step to the ring below. With 16
            // segments, r = 1 and s = 2 give a = 19, b = 20, c = 36 and d = 37.
            const int a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            Quad(idx, a, b, d, c);
        }
    Fill(*mesh, p, n, uv);
    mesh->SetTriangles(idx.data(), uint32_t(idx.size()), 0);
    return mesh;
}

// Lays cellsX by cellsY quads over the unit square, sharing vertices between neighbours. Both
// counts are divisors and must be at least 1. Splitting affects only the index lists; the two
// halves use the same vertices, including the column along the border.
Mesh* AddGridMesh(DataFolderBuilder& builder, const std::string& fileName, const char* name, int cellsX, int cellsY, bool splitHalves,
    int meshCompression)
{
    Mesh* mesh = NewMesh(builder, fileName, name);
    if (mesh == nullptr)
        return nullptr;
    std::vector<Vector3f> p, n;
    std::vector<Vector2f> uv;
    for (int y = 0; y <= cellsY; ++y)
        for (int x = 0; x <= cellsX; ++x)
        {
            p.emplace_back(float(x) / float(cellsX), float(y) / float(cellsY), 0.0f);
            n.emplace_back(0.0f, 0.0f, -1.0f);
            uv.emplace_back(float(x) / float(cellsX), float(y) / float(cellsY));
        }
    std::vector<int32_t> halves[2];
    for (int y = 0; y < cellsY; ++y)
        for (int x = 0; x < cellsX; ++x)
        {
            const int a = y * (cellsX + 1) + x;
            // The middle column of an odd width goes to the left half: of 5 columns, 0 to 2 are
            // left and 3 and 4 right. A split grid one cell wide would leave the right half empty.
            // In a 4 x 4 grid the cell x = 1, y = 0 uses corners 1, 2, 7 and 6.
            Quad(halves[splitHalves && x * 2 >= cellsX ? 1 : 0], a, a + 1, a + cellsX + 2, a + cellsX + 1);
        }
    Fill(*mesh, p, n, uv);
    // The count is set first, since the lists are then stored by sub-mesh index.
    mesh->SetSubMeshCount(splitHalves ? 2 : 1);
    for (int s = 0; s < (splitHalves ? 2 : 1); ++s)
        mesh->SetTriangles(halves[s].data(), uint32_t(halves[s].size()), s);
    mesh->SetMeshCompression(uint8_t(meshCompression));
    return mesh;
}

void AddDefaultMeshData(DataFolderBuilder& builder)
{
    // The cube doubles as the test for the mesh class: when it cannot be made, the other two are
    // not tried.
    if (AddCubeMesh(builder, kDefaultMeshFileName) == nullptr)
        return;
    AddSphereMesh(builder, kDefaultMeshFileName, 16, 8);
    AddGridMesh(builder, kDefaultMeshFileName, "Grid", 4, 4, true);
}

Shader* AddFlatColorShader(DataFolderBuilder& builder, const std::string& fileName)
{
    Shader* shader = builder.Create<Shader>(fileName);
    if (shader != nullptr)
        shader->SetScriptText(kFlatColorShader);
    return shader;
}

Material* AddFlatColorMaterial(DataFolderBuilder& builder, const std::string& fileName, Shader& shader, const char* name, const ColorRGBAf& color)
{
    Material* material = builder.Create<Material>(fileName);
    if (material == nullptr)
        return nullptr;
    // The shader is assigned before the colour because _Color is a property that the shader
    // declares.
    material->Reset();
    material->SetName(name);
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetShader(&shader);
    SetBuiltMaterialColor(*material, "_Color", color);
    return material;
}

// Gives the rectangles the scene should cover, 11 in all. The order matters: AddMeshRendererScene
// numbers the combined mesh's sub-meshes by the order of the material 2 entries.
MeshSceneLayout GetMeshSceneLayout()
{
    MeshSceneLayout layout;
    for (int y : {1, 6})
    {
        layout.rects.push_back({1, y, 2, 4, 0});
        layout.rects.push_back({3, y, 2, 4, 1});
    }
    layout.rects.push_back({6, 1, 2, 2, 2});
    layout.rects.push_back({9, 1, 2, 2, 2});
    layout.rects.push_back({6, 4, 2, 2, 2});
    for (int y : {0, 1})
        for (int x : {0, 1})
            layout.rects.push_back({12 + x, 1 + 2 * y, 1, 1, 3});
    return layout;
}

// Both components are created and checked before either is attached, so an object never ends up
// with only one of them. When that check fails the bare game object has already been added to the
// file. Entry i of the materials goes to slot i, after the slot count has been set.
MeshRenderer* AddMeshRendererObject(DataFolderBuilder& builder, const std::string& fileName, const char* name, Mesh& mesh,
    const Vector3f& position, const Vector3f& scale, const std::vector<Material*>& materials)
{
    Transform* t = AddSceneGameObject(builder, fileName, name, nullptr);
    if (t == nullptr)
        return nullptr;
    t->SetLocalPosition(position);
    t->SetLocalScale(scale);
    GameObject& go = *t->GetGameObjectPtr();
    auto* renderer = builder.Create<MeshRenderer>(fileName);
    auto* filter = builder.Create<MeshFilter>(fileName);
    if (renderer == nullptr || filter == nullptr)
        return nullptr;
    renderer->Reset();
    filter->Reset();
    go.AppendComponentNoNotify(*renderer);
    go.AppendComponentNoNotify(*filter);
    renderer->SetMaterialCount(int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i)
        renderer->SetMaterial(PPtr<Material>(materials[i]), int(i));
    filter->SetSharedMesh(PPtr<Mesh>(&mesh));
    return renderer;
}

std::vector<Material*> AddMeshRendererScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf colors[4])
{
    std::vector<Material*> materials;
    Shader* shader = AddFlatColorShader(builder, fileName);
    Mesh* grid = AddGridMesh(builder, fileName, "Grid", 4, 4, true, 2);
    Mesh* cell = AddGridMesh(builder, fileName, "Cell", 1, 1, false);
    Mesh* combined = NewMesh(builder, fileName, "Static Combined");
    // All four assets are checked before any material or game object is made; if one is missing
    // the answer is an empty list.
    if (shader == nullptr || grid == nullptr || cell == nullptr || combined == nullptr)
        return materials;
    const char* names[4] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        materials.push_back(AddFlatColorMaterial(builder, fileName, *shader, names[i], colors[i]));

    // The combined mesh holds its squares in world space, as static
    // batching leaves them; each renderer draws one sub-mesh of it.
    const MeshSceneLayout layout = GetMeshSceneLayout();
    std::vector<Vector3f> p, n;
    std::vector<Vector2f> uv;
    std::vector<std::vector<int32_t>> subs;
    for (const MeshSceneLayout::Rect& r : layout.rects)
    {
        if (r.material != 2)
            continue;
        // Indices count from the start of the shared vertex array, so the second square has base 4
        // and the triangles 4, 5, 6 and 4, 6, 7.
        const int base = int(p.size());
        p.insert(p.end(), {Vector3f(float(r.x), float(r.y), 0), Vector3f(float(r.x + r.w), float(r.y), 0),
                              Vector3f(float(r.x + r.w), float(r.y + r.h), 0), Vector3f(float(r.x), float(r.y + r.h), 0)});
        n.insert(n.end(), 4, Vector3f(0, 0, -1));
        uv.insert(uv.end(), {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)});
        subs.emplace_back();
        Quad(subs.back(), base, base + 1, base + 2, base + 3);
    }
    Fill(*combined, p, n, uv);
    combined->SetSubMeshCount(uint32_t(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s)
        combined->SetTriangles(subs[s].data(), uint32_t(subs[s].size()), int(s));

    // The grid spans 0 to 1, so the scale of 4 makes each half 2 x 4 units, matching the layout's
    // rectangles for materials 0 and 1.
    for (int y : {1, 6})
        AddMeshRendererObject(builder, fileName, "Grid Renderer", *grid, Vector3f(1, float(y), 0), Vector3f(4, 4, 1), {materials[0], materials[1]});
    // The transform stays at the identity because the vertices are already in world space; a
    // position here would move the square twice. Material slot 0 of renderer s is pointed at
    // sub-mesh s.
    for (size_t s = 0; s < subs.size(); ++s)
        if (MeshRenderer* r = AddMeshRendererObject(builder, fileName, "Static Renderer", *combined, Vector3f(0, 0, 0), Vector3f(1, 1, 1), {materials[2]}))
            r->SetSubsetIndex(0, int(s));
    for (int y : {0, 1})
        for (int x : {0, 1})
            AddMeshRendererObject(builder, fileName, "Dynamic Renderer", *cell, Vector3f(float(12 + x), float(1 + 2 * y), 0), Vector3f(1, 1, 1), {materials[3]});
    return materials;
}
