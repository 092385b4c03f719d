#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector3.h"

class DataFolderBuilder;
class Material;
class Mesh;
class MeshRenderer;
class Shader;

// The generated meshes of the default data, in "sharedassets0.assets":
// "Cube" (unit cube around the origin, 24 vertices with normals and uvs, one
// sub-mesh), "Sphere" (radius 0.5, 16 segments by 8 rings) and "Grid" (4 x 4
// quads over 0..1 in x and y, facing -z, two sub-meshes: the left and the
// right half). A nonzero `meshCompression` (1 to 3) writes the mesh in the
// compressed form at that level.
constexpr const char* kDefaultMeshFileName = "sharedassets0.assets";

Mesh* AddCubeMesh(DataFolderBuilder& builder, const std::string& fileName);
Mesh* AddSphereMesh(DataFolderBuilder& builder, const std::string& fileName, int segments, int rings);
Mesh* AddGridMesh(DataFolderBuilder& builder, const std::string& fileName, const char* name, int cellsX, int cellsY, bool splitHalves,
    int meshCompression = 0);
// The three meshes above; does nothing without the mesh class.
void AddDefaultMeshData(DataFolderBuilder& builder);

// A flat-colour shader ("Test/Flat Color", colour from _Color) and a
// material of it per colour.
Shader* AddFlatColorShader(DataFolderBuilder& builder, const std::string& fileName);
Material* AddFlatColorMaterial(DataFolderBuilder& builder, const std::string& fileName, Shader& shader, const char* name, const ColorRGBAf& color);

// A game object in the scene file with a mesh filter of `mesh` and a mesh
// renderer drawing `materials`; null without the renderer classes.
MeshRenderer* AddMeshRendererObject(DataFolderBuilder& builder, const std::string& fileName, const char* name, Mesh& mesh,
    const Vector3f& position, const Vector3f& scale, const std::vector<Material*>& materials);

// A scene of mesh renderers in the plane z = 0, for a view of 0..size in x
// and y:
// - two renderers of the two-sub-mesh "Grid" (written compressed at level
//   2, so drawing it proves the compressed read), scaled to 4 x 4 units at
//   (1, 1) and (1, 6), each with materials A (left half) and B (right half);
// - a static group: three renderers of one combined mesh whose sub-meshes
//   are the 2 x 2 squares at (6, 1), (9, 1) and (6, 4) in world space, each
//   renderer drawing its own sub-mesh with material C;
// - a dynamic group: four renderers of the 1 x 1 "Cell" quad at (12 + x,
//   1 + 2y) for x, y in {0, 1} with material D.
struct MeshSceneLayout
{
    struct Rect
    {
        int x, y, w, h;
        int material; // 0..3 for A..D
    };
    std::vector<Rect> rects;
};
MeshSceneLayout GetMeshSceneLayout();
// Writes the scene's game objects into the file; answers the four materials.
std::vector<Material*> AddMeshRendererScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf colors[4]);
